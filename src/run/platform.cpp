// File tests, deletion, the local clock and the floating-point mode, for Linux and Windows.
#include "platform.h"

#include <cstring>
#include <ctime>
#include <system_error>

#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__)
#include <xmmintrin.h>
#define MIRAB65_HAVE_SSE 1
#endif

namespace mirab65::platform {

std::FILE* open_file(const std::filesystem::path& file, const char* mode) {
#if defined(_WIN32)
  // The narrow fopen takes the name in the local code page; the path's own wide name is exact.
  std::wstring wide_mode(mode, mode + std::strlen(mode));
  return _wfopen(file.c_str(), wide_mode.c_str());
#else
  return std::fopen(file.c_str(), mode);
#endif
}

bool file_exists(const std::filesystem::path& dir, const std::string& name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(dir / name, ec);
}

void remove_file(const std::filesystem::path& dir, const std::string& name) {
  std::error_code ec;
  std::filesystem::remove(dir / name, ec);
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

void enable_flush_to_zero() {
#ifdef MIRAB65_HAVE_SSE
  // FTZ (bit 15): subnormal results become zero; DAZ (bit 6): subnormal inputs are taken as zero.
  _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
}

}  // namespace mirab65::platform
