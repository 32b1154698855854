// The command line, file access, the local clock and the floating-point mode, for Linux and
// Windows.
#include "platform/platform.h"

#include <cstdio>
#include <ctime>
#include <system_error>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#endif

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#define MIRAB65_HAVE_GLIBC_HEAP 1
#include <atomic>
#if !defined(MIRAB65_THREAD_SANITIZER) && !defined(__SANITIZE_ADDRESS__)
#if defined(__has_feature)
#if !__has_feature(address_sanitizer)
#define MIRAB65_HAVE_FRESH_REGION 1
#endif
#else
#define MIRAB65_HAVE_FRESH_REGION 1
#endif
#endif
#endif

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <xmmintrin.h>
#define MIRAB65_HAVE_SSE 1
#endif

namespace mirab65::platform {

namespace {

#if defined(_WIN32)
std::string utf8(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, out.data(), n, nullptr, nullptr);
  out.pop_back();  // the terminating null
  return out;
}
#endif

std::filesystem::path in_dir(const std::filesystem::path& dir, const std::string& name) { return dir / path_of(name); }

}  // namespace

std::filesystem::path path_of(const std::string& name) {
#if defined(_WIN32)
  // A narrow string would be taken in the local code page; the name is UTF-8.
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
#else
  return std::filesystem::path(name);
#endif
}

std::vector<std::string> arguments(int argc, char** argv) {
#if defined(_WIN32)
  // argv holds the arguments in the local code page, with '?' for letters outside it.
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (wide) {
    std::vector<std::string> args;
    for (int i = 1; i < n; ++i) args.push_back(utf8(wide[i]));
    LocalFree(wide);
    return args;
  }
#endif
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

std::FILE* open_file(const std::filesystem::path& dir, const std::string& name, const char* mode) {
  std::filesystem::path file = in_dir(dir, name);
#if defined(_WIN32)
  // The narrow fopen takes the path in the local code page; the path's own wide name is exact.
  std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(file.c_str(), wide_mode.c_str());
#else
  return std::fopen(file.c_str(), mode);
#endif
}

bool file_exists(const std::filesystem::path& dir, const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(in_dir(dir, name), ec);
}

void remove_file(const std::filesystem::path& dir, const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(in_dir(dir, name), ec);
}

LocalTime local_time() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
#if defined(_WIN32)
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  return LocalTime{tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900};
}

namespace {
// Days from 1970-01-01 to the date (proleptic Gregorian calendar).
long long days_from_civil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}
long long seconds_of(const std::tm& tm) {
  return days_from_civil(tm.tm_year + 1900LL, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday)) *
             86400 +
         tm.tm_hour * 3600LL + tm.tm_min * 60LL + tm.tm_sec;
}
}  // namespace

std::string iso8601_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{}, utc{};
#if defined(_WIN32)
  localtime_s(&local, &now);
  gmtime_s(&utc, &now);
#else
  localtime_r(&now, &local);
  gmtime_r(&now, &utc);
#endif
  // The offset is the local clock's reading less the UTC clock's, in whole minutes.
  const long long offset = (seconds_of(local) - seconds_of(utc)) / 60;
  const long long minutes = offset < 0 ? -offset : offset;
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02lld:%02lld", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, offset < 0 ? '-' : '+', minutes / 60,
                minutes % 60);
  return text;
}

void plain_line_feeds_on_stdout() {
#if defined(_WIN32)
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

void enable_flush_to_zero() {
#ifdef MIRAB65_HAVE_SSE
  // FTZ (bit 15): subnormal results become zero; DAZ (bit 6): subnormal inputs are taken as zero.
  _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
}

unsigned floating_point_mode() {
#ifdef MIRAB65_HAVE_SSE
  return _mm_getcsr();
#else
  return 0;
#endif
}

void restore_floating_point_mode(unsigned mode) {
#ifdef MIRAB65_HAVE_SSE
  _mm_setcsr(mode);
#else
  (void)mode;
#endif
}

#if defined(MIRAB65_HAVE_GLIBC_HEAP)
namespace {
constexpr size_t kPad = size_t{32} << 20;  // the heap grows by this much at a time
}  // namespace
#endif

void keep_freed_memory() {
#if defined(MIRAB65_HAVE_GLIBC_HEAP)
  // Blocks up to the pad from the heap, and the heap handed back only past twice the pad.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kPad));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kPad));
  mallopt(M_TOP_PAD, static_cast<int>(kPad));
#endif
}

void prepare_memory() {
#if defined(MIRAB65_HAVE_GLIBC_HEAP)
  constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
  // Every block in the one heap, none of it handed back between the steps, and the threads'
  // blocks there too.
  keep_freed_memory();
  mallopt(M_ARENA_MAX, 1);
  // A block larger than the heap's free end makes it grow by the pad now; the grown part is
  // marked for large pages, which the kernel then gives it as it is first touched.
  void* probe = std::malloc(size_t{1} << 20);
  if (!probe) return;
  // Only where the block stands at the heap's end, just below the pad (an allocator other than
  // the C library's, a sanitizer's say, keeps its blocks elsewhere).
  const auto block = reinterpret_cast<uintptr_t>(probe);
  const auto top = reinterpret_cast<uintptr_t>(sbrk(0));
  if (block < top && top - block <= kPad + (uintptr_t{4} << 20)) {
    const uintptr_t start = (block + kLargePage - 1) & ~(kLargePage - 1);
    const uintptr_t end = top & ~(kLargePage - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
  }
  std::free(probe);
#endif
}

#if defined(MIRAB65_HAVE_FRESH_REGION)
namespace {

constexpr uintptr_t kRegionPage = 4096;
constexpr size_t kRegionSize = size_t{128} << 20;  // address space only, until touched

// The region, reserved at the first block: its start, and the offset of the next free byte.
struct FreshRegion {
  char* start = nullptr;
  std::atomic<size_t> used{0};

  FreshRegion() {
    constexpr uintptr_t kLargePage = uintptr_t{2} << 20;
    void* p = mmap(nullptr, kRegionSize + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return;
    start = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + kLargePage - 1) & ~(kLargePage - 1));
    madvise(start, kRegionSize, MADV_HUGEPAGE);
  }
  bool holds(const void* p) const {
    const auto* c = static_cast<const char*>(p);
    return start != nullptr && c >= start && c < start + kRegionSize;
  }
};

FreshRegion& fresh_region() {
  static FreshRegion region;
  return region;
}

size_t whole_pages(size_t bytes) { return (bytes + kRegionPage - 1) & ~(kRegionPage - 1); }

}  // namespace

// Blocks are taken from the front and never handed out twice: each is fresh, so zero.
void* fresh_zeroed_block(size_t bytes) {
  FreshRegion& region = fresh_region();
  if (!region.start || bytes == 0 || bytes > kRegionSize) return nullptr;
  const size_t size = whole_pages(bytes);
  const size_t at = region.used.fetch_add(size);
  if (at + size > kRegionSize) return nullptr;
  return region.start + at;
}

// The block's pages go back to the system (its addresses are not used again).
bool release_fresh_block(void* p, size_t bytes) {
  FreshRegion& region = fresh_region();
  if (!region.holds(p)) return false;
  madvise(p, whole_pages(bytes), MADV_DONTNEED);
  return true;
}
#else
void* fresh_zeroed_block(size_t) { return nullptr; }
bool release_fresh_block(void*, size_t) { return false; }
#endif

}  // namespace mirab65::platform
