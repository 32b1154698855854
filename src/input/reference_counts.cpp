// Reading the household counts of a reference-zone record. Most counts are 0, written
// "         0", and most of the others have one or two digits; both are taken without the
// general field reader, and anything longer goes through the record reader's plain-number path.
#include "input/reference_counts.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "record/read.h"

namespace mirab65 {

namespace reference_text {

constexpr size_t kFirst = 30;  // the counts start in column 31
constexpr size_t kWidth = 10 * size_t{NonZeroCounts::kFields};

inline uint64_t word8(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

// Eight blanks as one 8-byte word.
inline uint64_t blanks8() { return word8("        "); }

// One ten-column field f that does not read as "         0": the short counts directly, any
// other through the record reader's plain-number path. False where the field is not a plain
// number. Whether f's first eight columns are blank is given by the caller, who knows it already.
inline bool field_value(const char* f, bool blank_head, int32_t& v) {
  if (blank_head) {  // eight blanks, then at most two digits: the usual count
    const unsigned tens = static_cast<unsigned char>(f[8]) - unsigned{'0'};
    const unsigned ones = static_cast<unsigned char>(f[9]) - unsigned{'0'};
    if (ones <= 9 && f[8] == ' ') {
      v = static_cast<int32_t>(ones);
      return true;
    }
    if (ones <= 9 && tens <= 9) {
      v = static_cast<int32_t>(10 * tens + ones);
      return true;
    }
  }
  return read_plain_int_fields(std::string_view(f, 10), 0, 10, 1, &v);
}

inline void keep(NonZeroCounts& out, size_t field, int32_t v) {
  if (v == 0) return;
  out.field[out.n] = static_cast<uint8_t>(field);
  out.value[out.n] = v;
  ++out.n;
}

}  // namespace reference_text

// Four fields fill 40 columns, five 8-byte words: a group of four whose words are those of four
// zeros is passed over without reading its fields; in other groups each field is read.
bool read_plain_reference_counts_portable(std::string_view line, NonZeroCounts& out) {
  using namespace reference_text;
  constexpr size_t kGroup = 4, kGroupWidth = 10 * kGroup;
  static_assert(NonZeroCounts::kFields % kGroup == 0);
  struct ZeroGroup {
    uint64_t w[5];
  };
  static const ZeroGroup z = [] {
    char text[kGroupWidth];
    for (size_t k = 0; k < kGroupWidth; ++k) text[k] = k % 10 == 9 ? '0' : ' ';
    return ZeroGroup{{word8(text), word8(text + 8), word8(text + 16), word8(text + 24), word8(text + 32)}};
  }();
  out.n = 0;
  if (line.size() < kFirst + kWidth) return false;
  const char* p = line.data() + kFirst;
  const uint64_t blank = blanks8();
  for (size_t g = 0; g < NonZeroCounts::kFields / kGroup; ++g, p += kGroupWidth) {
    const uint64_t differ = (word8(p) ^ z.w[0]) | (word8(p + 8) ^ z.w[1]) | (word8(p + 16) ^ z.w[2]) |
                            (word8(p + 24) ^ z.w[3]) | (word8(p + 32) ^ z.w[4]);
    if (differ == 0) continue;
    for (size_t k = 0; k < kGroup; ++k) {
      const char* f = p + 10 * k;
      int32_t v;
      if (!field_value(f, word8(f) == blank, v)) return false;
      keep(out, g * kGroup + k, v);
    }
  }
  return true;
}

#if defined(__SSE2__)
// Eighty columns (eight fields, five 16-byte blocks) are compared at once with the text of zero
// counts, giving one bit per column that differs: bits 0-63 in `low`, 64-79 in `high`. A group
// where none differs holds eight zeros. Otherwise, where no field differs in its first eight
// columns, each field is a zero or a count of one or two digits, which differs in its last column
// or the one before it: those fields are read, found from those bits. A group where some field
// differs in its first eight columns has its fields read one by one.
bool read_plain_reference_counts_sse2(std::string_view line, NonZeroCounts& out) {
  using namespace reference_text;
  constexpr size_t kGroups = kWidth / 80;  // 22
  static_assert(kWidth % 80 == 0);
  alignas(16) static const char zeros[80] = {
#define MIRAB65_ZERO10 ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', '0'
      MIRAB65_ZERO10, MIRAB65_ZERO10, MIRAB65_ZERO10, MIRAB65_ZERO10,
      MIRAB65_ZERO10, MIRAB65_ZERO10, MIRAB65_ZERO10, MIRAB65_ZERO10,
#undef MIRAB65_ZERO10
  };
  // The last columns of the fields and the columns before them: fields 0-5 in `low`, fields 6
  // and 7 in `high` (field 6 begins in bits 60-63 of `low`).
  constexpr uint64_t kLastLow = 0x0802008020080200ull, kTensLow = kLastLow >> 1;
  constexpr uint64_t kLastHigh = 0x8020, kTensHigh = kLastHigh >> 1;
  constexpr uint64_t kHeadLow = ~(kLastLow | kTensLow), kHeadHigh = 0xFFFF & ~(kLastHigh | kTensHigh);
  // The field of each column of a group.
  static constexpr auto kFieldOf = [] {
    std::array<uint8_t, 80> f{};
    for (unsigned c = 0; c < 80; ++c) f[c] = static_cast<uint8_t>(c / 10);
    return f;
  }();
  int n = 0;
  out.n = 0;
  if (line.size() < kFirst + kWidth) return false;
  const char* p = line.data() + kFirst;
  const __m128i z0 = _mm_load_si128(reinterpret_cast<const __m128i*>(zeros));
  const __m128i z1 = _mm_load_si128(reinterpret_cast<const __m128i*>(zeros + 16));
  const __m128i z2 = _mm_load_si128(reinterpret_cast<const __m128i*>(zeros + 32));
  const __m128i z3 = _mm_load_si128(reinterpret_cast<const __m128i*>(zeros + 48));
  const __m128i z4 = _mm_load_si128(reinterpret_cast<const __m128i*>(zeros + 64));
  auto same = [](const char* at, __m128i z) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), z);
  };
  auto differ = [](__m128i eq) { return static_cast<uint64_t>(_mm_movemask_epi8(eq) ^ 0xFFFF); };
  for (size_t g = 0; g < kGroups; ++g, p += 80) {
    const __m128i e0 = same(p, z0), e1 = same(p + 16, z1), e2 = same(p + 32, z2), e3 = same(p + 48, z3),
                  e4 = same(p + 64, z4);
    const __m128i all = _mm_and_si128(_mm_and_si128(_mm_and_si128(e0, e1), _mm_and_si128(e2, e3)), e4);
    if (_mm_movemask_epi8(all) == 0xFFFF) continue;  // eight zeros
    const uint64_t low = differ(e0) | differ(e1) << 16 | differ(e2) << 32 | differ(e3) << 48;
    const uint64_t high = differ(e4);
    const unsigned first = static_cast<unsigned>(8 * g);
    int32_t v;
    if ((low & kHeadLow) | (high & kHeadHigh)) {
      for (unsigned j = 0; j < 8; ++j) {
        const char* f = p + 10 * j;
        if (!field_value(f, word8(f) == blanks8(), v)) return false;
        if (v != 0) {
          out.field[n] = static_cast<uint8_t>(first + j);
          out.value[n++] = v;
        }
      }
      continue;
    }
    // One bit per field to read, in its last column c (counted from the group's first column);
    // the field's first eight columns are blank.
    auto take = [&](uint64_t bits, unsigned from) {
      for (; bits != 0; bits &= bits - 1) {
        const unsigned c = from + static_cast<unsigned>(std::countr_zero(bits));
        if (!field_value(p + c - 9, true, v)) return false;
        out.field[n] = static_cast<uint8_t>(first + kFieldOf[c]);
        out.value[n] = v;
        n += v != 0;
      }
      return true;
    };
    if (!take((low & kLastLow) | (low & kTensLow) << 1, 0)) return false;
    if (!take((high & kLastHigh) | (high & kTensHigh) << 1, 64)) return false;
  }
  out.n = n;
  return true;
}
#endif

bool read_plain_reference_counts(std::string_view line, NonZeroCounts& out) {
#if defined(__SSE2__)
  return read_plain_reference_counts_sse2(line, out);
#else
  return read_plain_reference_counts_portable(line, out);
#endif
}

}  // namespace mirab65
