// Writing fixed-column records: integer and real fields (rounded as printf rounds them, with
// asterisks where a value does not fit), and whole write operations formatted by a layout.
#include "record/write.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "record/access.h"

namespace mirab65 {

namespace {

// Writes `len` characters right-aligned in a field of `width` columns (len <= width) at dst.
inline char* put_right(char* dst, const char* text, size_t len, size_t width) {
  size_t pad = width - len;
  for (size_t i = 0; i < pad; ++i) dst[i] = ' ';
  for (size_t i = 0; i < len; ++i) dst[pad + i] = text[i];
  return dst + width;
}

// Numeric fields are written into columns that are blank already: the digits from the right, the
// blanks in front of them left as they are.

inline char* stars(char* dst, size_t width) {
  for (size_t i = 0; i < width; ++i) dst[i] = '*';
  return dst + width;
}

constexpr uint64_t kPowersOfTen[20] = {1u,
                                       10u,
                                       100u,
                                       1000u,
                                       10000u,
                                       100000u,
                                       1000000u,
                                       10000000u,
                                       100000000u,
                                       1000000000u,
                                       10000000000u,
                                       100000000000u,
                                       1000000000000u,
                                       10000000000000u,
                                       100000000000000u,
                                       1000000000000000u,
                                       10000000000000000u,
                                       100000000000000000u,
                                       1000000000000000000u,
                                       10000000000000000000u};

// The number of decimal digits of u (1 for 0).
inline size_t digit_count(uint64_t u) {
  // 1233/4096 is just above log10(2): the estimate is the count or one more.
  // u | 1 has as many digits as u (no power of ten above 1 is odd).
  const uint64_t v = u | 1;
  const auto guess = static_cast<size_t>((std::bit_width(v) * 1233) >> 12);
  return guess + (v >= kPowersOfTen[guess] ? 1 : 0);
}

// Two digits at a time.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The decimal digits of u, ending just before `end`; returns where they start.
inline char* put_digits(char* end, uint64_t u) {
  while (u >= 100) {
    const auto r = static_cast<size_t>(u % 100);
    u /= 100;
    end -= 2;
    std::memcpy(end, &kPairs[2 * r], 2);
  }
  if (u >= 10) {
    end -= 2;
    std::memcpy(end, &kPairs[2 * u], 2);
  } else {
    *--end = static_cast<char>('0' + u);
  }
  return end;
}

// An Iw field into the `width` blank columns at dst.
inline char* put_int(char* dst, int64_t v, size_t width) {
  if (static_cast<uint64_t>(v) < 10 && width > 0) {  // a single digit, the commonest value
    dst[width - 1] = static_cast<char>('0' + v);
    return dst + width;
  }
  const bool negative = v < 0;
  const uint64_t u = negative ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  const size_t len = digit_count(u) + (negative ? 1 : 0);
  if (len > width) return stars(dst, width);
  char* p = put_digits(dst + width, u);
  if (negative) p[-1] = '-';
  return dst + width;
}

}  // namespace

void append_int(std::string& out, int64_t v, int width) {
  const size_t w = static_cast<size_t>(std::max(width, 0));
  const size_t old = out.size();
  out.resize(old + w, ' ');
  put_int(out.data() + old, v, w);
}

std::string format_int(int64_t v, int width) {
  std::string s;
  append_int(s, v, width);
  return s;
}

namespace {

// A value that a float holds (at most 24 significant bits) in units of its last decimal, rounded
// half to even as printf's "%.*f" rounds it: exact for at most nine decimals while the scaled
// value fits 64 bits. False for any other value.
bool float_units_wide(double v, int decimals, uint64_t& units, bool& negative) {
  static const uint64_t kPowers[10] = {1,      10,      100,      1000,      10000,
                                       100000, 1000000, 10000000, 100000000, 1000000000};
  if (decimals < 0 || decimals > 9) return false;
  const float f = static_cast<float>(v);
  if (static_cast<double>(f) != v) return false;  // not a float, or NaN
  uint32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  if (biased == 0xFF) return false;  // infinite
  uint64_t mantissa = bits & 0x7FFFFF;
  int exponent;  // value = mantissa * 2^exponent
  if (biased == 0) {
    exponent = -149;
  } else {
    mantissa |= 0x800000;
    exponent = biased - 150;
  }
  negative = (bits >> 31) != 0;
  const uint64_t scaled = mantissa * kPowers[decimals];  // below 2^54
  if (exponent >= 0) {
    if (exponent > 9 || scaled > (uint64_t{1} << 53)) return false;
    units = scaled << exponent;
  } else if (exponent <= -64) {
    units = 0;  // below half a unit
  } else {
    const int shift = -exponent;
    const uint64_t q = scaled >> shift;
    const uint64_t r = scaled & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    units = q + ((r > half || (r == half && (q & 1))) ? 1 : 0);
  }
  return true;
}

// As float_units_wide, in double arithmetic: a float's 24 significant bits times 10^d (at most
// 5^9 times a power of two, 21 more bits) is exact in a double, and below 2^52 adding and taking
// away 2^52 rounds it to a whole number half to even. Larger values take the wide form.
inline bool float_units(double v, int decimals, uint64_t& units, bool& negative) {
  static constexpr double kScale[10] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  if (static_cast<unsigned>(decimals) > 9u) return false;
  if (static_cast<double>(static_cast<float>(v)) != v) return false;  // not a float, or NaN
  const double scaled = std::fabs(v) * kScale[decimals];
  constexpr double kTwo52 = 4503599627370496.0;
  if (!(scaled < kTwo52)) return float_units_wide(v, decimals, units, negative);
  negative = std::signbit(v);
  units = static_cast<uint64_t>((scaled + kTwo52) - kTwo52);
  return true;
}

char* put_real_general(char* dst, double v, size_t width, int decimals);

// An Fw.d field into the `width` blank columns at dst.
char* put_real(char* dst, double v, size_t width, int decimals) {
  uint64_t units;
  bool negative;
  if (float_units(v, decimals, units, negative)) {
    const uint64_t scale = kPowersOfTen[decimals];
    uint64_t whole = units / scale;
    uint64_t fraction = units - whole * scale;
    const auto d = static_cast<size_t>(decimals);
    size_t len = digit_count(whole) + 1 + d + (negative ? 1 : 0);
    // The zero before the point is left out when there is no room for it.
    const bool zero_left_out = len > width && whole == 0;
    if (zero_left_out) --len;
    if (len > width) return stars(dst, width);
    // Made from the right: the decimals, the point, the whole part, the sign.
    char* p = dst + width;
    size_t k = d;
    if (k == 2) {  // the commonest: below 100, a pair of digits as it is
      p -= 2;
      std::memcpy(p, &kPairs[2 * fraction], 2);
      k = 0;
    }
    for (; k >= 2; k -= 2) {
      const auto r = static_cast<size_t>(fraction % 100);
      fraction /= 100;
      p -= 2;
      std::memcpy(p, &kPairs[2 * r], 2);
    }
    if (k == 1) *--p = static_cast<char>('0' + fraction);
    *--p = '.';
    if (!zero_left_out) p = put_digits(p, whole);
    if (negative) p[-1] = '-';
    return dst + width;
  }
  return put_real_general(dst, v, width, decimals);
}

// An Fw.d field of a value that is no float, or too large for units of 64 bits, by the general
// conversion; kept apart so that the usual field needs no room for its text.
[[gnu::noinline]] char* put_real_general(char* dst, double v, size_t width, int decimals) {
  // Infinity and not-a-number fit no field.
  if (!std::isfinite(v)) return stars(dst, width);
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf - 1, v, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return stars(dst, width);
  size_t len = static_cast<size_t>(res.ptr - buf);
  if (decimals == 0) buf[len++] = '.';
  if (len > width) {
    // The zero before the point of a value below 1 is left out when there is no room for it.
    size_t zero = (buf[0] == '-') ? 1 : 0;
    if (len > zero + 1 && buf[zero] == '0' && buf[zero + 1] == '.') {
      std::memmove(buf + zero, buf + zero + 1, len - zero - 1);
      --len;
    }
  }
  if (len > width) return stars(dst, width);
  return put_right(dst, buf, len, width);
}

}  // namespace

void append_real(std::string& out, double v, int width, int decimals) {
  const size_t w = static_cast<size_t>(std::max(width, 0));
  const size_t old = out.size();
  out.resize(old + w, ' ');
  put_real(out.data() + old, v, w, decimals);
}

namespace {

constexpr uint64_t kUnits[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
constexpr float kFloatPowers[10] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f};

// The units (exclusive) below which an Fw.d field of a value with this sign reads back through the
// reader's quick conversion; 0 when none does. Columns for digits: all but the point and the sign.
// The field shows at least one digit before the point, which goes when there is no room for it.
// The quick conversion takes at most nine characters after the sign (eight digits and the point)
// and at most 2^24 units.
uint64_t read_back_limit(int width, int decimals, bool negative) {
  const int room = width - 1 - (negative ? 1 : 0);
  uint64_t limit = 0;
  if (decimals < 0 || decimals > 9) return 0;
  if (room >= decimals + 1 && decimals + 1 <= 8) limit = kUnits[std::min(room, 8)];
  else if (room == decimals && decimals > 0 && decimals <= 8) limit = kUnits[decimals];
  return std::min(limit, (uint64_t{1} << 24) + 1);
}

}  // namespace

bool real_field_read_back(float v, int width, int decimals, float& out) {
  uint64_t units;
  bool negative;
  if (!float_units(static_cast<double>(v), decimals, units, negative)) return false;
  if (units >= read_back_limit(width, decimals, negative)) return false;
  const float f = static_cast<float>(units) / kFloatPowers[decimals];
  out = negative ? -f : f;
  return true;
}

bool real_fields_read_back(std::span<const float> v, int width, int decimals, float* out) {
  if (decimals < 0 || decimals > 9) return false;
  // The limits are below 2^25, so the units are compared and converted as doubles, where they
  // are whole numbers: the same arithmetic as float_units, with the field's bounds worked out once.
  const double positive_limit = static_cast<double>(read_back_limit(width, decimals, false));
  const double negative_limit = static_cast<double>(read_back_limit(width, decimals, true));
  const double wider_limit = std::max(positive_limit, negative_limit);  // keeps units below 2^52
  const double scale = static_cast<double>(kUnits[decimals]);
  const float power = kFloatPowers[decimals];
  constexpr double kTwo52 = 4503599627370496.0;
  for (size_t n = 0; n < v.size(); ++n) {
    const double x = static_cast<double>(v[n]);
    const bool negative = std::signbit(x);
    const double scaled = std::fabs(x) * scale;  // exact, as in float_units
    if (!(scaled < wider_limit)) return false;  // also NaN and infinity
    const double units = (scaled + kTwo52) - kTwo52;
    if (!(units < (negative ? negative_limit : positive_limit))) return false;
    const float f = static_cast<float>(units) / power;
    out[n] = negative ? -f : f;
  }
  return true;
}

std::string format_real(double v, int width, int decimals) {
  std::string s;
  append_real(s, v, width, decimals);
  return s;
}

namespace {

[[noreturn]] void wrong_value(const Layout& layout, size_t index) {
  throw std::logic_error("layout '" + layout.notation() + "': value " + std::to_string(index + 1) + " does not match its field");
}

}  // namespace

// The writer walks the layout's compiled form: the text of its literals and skips copied whole,
// each value written into its blank columns.
void RecordAccess::format(const Layout& layout, std::span<const Value> values, std::string& buf, std::vector<size_t>& ends) {
  const size_t n = values.size();
  if (n > layout.fields_.size())
    throw std::logic_error("layout '" + layout.notation() + "' has fewer fields than the " + std::to_string(n) + " values given");
  const size_t len = layout.written_end_[n];
  if (buf.size() < len) buf.resize(std::max(2 * buf.size(), len + 256));
  char* text = buf.data();
  std::memcpy(text, layout.blank_text_.data(), len);
  for (size_t k = 0; k < n; ++k) {
    const Layout::Field& f = layout.fields_[k];
    const Value& v = values[k];
    char* p = text + f.offset;
    const auto w = static_cast<size_t>(f.width);
    switch (f.kind) {
      case Layout::Kind::Int:
        if (v.kind() != Value::Kind::Int) wrong_value(layout, k);
        put_int(p, v.int_value(), w);
        break;
      case Layout::Kind::Real:
        if (v.kind() != Value::Kind::Real) wrong_value(layout, k);
        put_real(p, v.real_value(), w, f.decimals);
        break;
      default: {
        if (v.kind() != Value::Kind::Text) wrong_value(layout, k);
        const std::string_view t = v.text();
        if (w > t.size()) {
          put_right(p, t.data(), t.size(), w);
        } else {
          std::memcpy(p, t.data(), w);
        }
      }
    }
  }
  const size_t lines = layout.written_lines_[n];
  ends.assign(layout.line_ends_.begin(), layout.line_ends_.begin() + static_cast<std::ptrdiff_t>(lines));
  ends.push_back(len);
}

void format_values(const Layout& layout, std::span<const Value> values, std::string& buf, std::vector<size_t>& ends) {
  RecordAccess::format(layout, values, buf, ends);
}

namespace {

std::vector<std::string> format_lines(const Layout& layout, std::span<const Value> values) {
  std::string buf;
  std::vector<size_t> ends;
  format_values(layout, values, buf, ends);
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end : ends) {
    lines.emplace_back(buf, start, end - start);
    start = end;
  }
  return lines;
}

}  // namespace

std::vector<std::string> format_record(const Layout& layout, std::initializer_list<Value> values) {
  return format_lines(layout, std::span<const Value>(values.begin(), values.size()));
}

std::vector<std::string> format_record(const Layout& layout, const std::vector<Value>& values) {
  return format_lines(layout, values);
}

}  // namespace mirab65
