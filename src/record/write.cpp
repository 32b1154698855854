// Writing fixed-column records: integer and real fields (rounded as printf rounds them, with
// asterisks where a value does not fit), and whole write operations formatted by a layout.
#include "record/write.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace mirab65 {

namespace {

// Writes `len` characters right-aligned in a field of `width` columns (len <= width) at dst.
inline char* put_right(char* dst, const char* text, size_t len, size_t width) {
  size_t pad = width - len;
  for (size_t i = 0; i < pad; ++i) dst[i] = ' ';
  for (size_t i = 0; i < len; ++i) dst[pad + i] = text[i];
  return dst + width;
}

// Numeric fields are made in a small buffer, right-aligned at its middle with blanks in front,
// and copied whole: the destination must have room for kSlack bytes past the start of a field
// of up to kSlack columns (the bytes past the field are scratch).
constexpr size_t kSlack = 32;

struct FieldBuffer {
  char text[2 * kSlack];
  FieldBuffer() { std::memset(text, ' ', sizeof text); }
  char* right() { return text + kSlack; }
};

// Copies the field of `width` columns that ends at the buffer's middle; `len` characters of it
// are written (len <= width).
inline char* put_field(char* dst, FieldBuffer& b, size_t len, size_t width) {
  if (width <= kSlack) {
    std::memcpy(dst, b.right() - width, kSlack);
    return dst + width;
  }
  return put_right(dst, b.right() - len, len, width);
}

inline char* stars(char* dst, size_t width) {
  for (size_t i = 0; i < width; ++i) dst[i] = '*';
  return dst + width;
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

// An Iw field at dst: exactly `width` characters (with room for kSlack more).
char* put_int(char* dst, int64_t v, size_t width) {
  FieldBuffer b;
  const uint64_t u = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  char* p = put_digits(b.right(), u);
  if (v < 0) *--p = '-';
  const size_t len = static_cast<size_t>(b.right() - p);
  if (len > width) return stars(dst, width);
  return put_field(dst, b, len, width);
}

}  // namespace

void append_int(std::string& out, int64_t v, int width) {
  const size_t w = static_cast<size_t>(std::max(width, 0));
  const size_t old = out.size();
  out.resize(old + w + kSlack);
  put_int(out.data() + old, v, w);
  out.resize(old + w);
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
bool float_units(double v, int decimals, uint64_t& units, bool& negative) {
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

// An Fw.d field at dst: exactly `width` characters (with room for kSlack more).
char* put_real(char* dst, double v, size_t width, int decimals) {
  uint64_t units;
  bool negative;
  if (float_units(v, decimals, units, negative)) {
    // Made from the right: the decimals, the point, the whole part, the sign.
    FieldBuffer b;
    char* p = b.right();
    uint64_t u = units;
    int k = decimals;
    for (; k >= 2; k -= 2) {
      const auto r = static_cast<size_t>(u % 100);
      u /= 100;
      p -= 2;
      std::memcpy(p, &kPairs[2 * r], 2);
    }
    if (k == 1) {
      *--p = static_cast<char>('0' + u % 10);
      u /= 10;
    }
    *--p = '.';
    const bool below_one = u == 0;
    p = put_digits(p, u);
    if (negative) *--p = '-';
    size_t len = static_cast<size_t>(b.right() - p);
    if (len > width && below_one) {
      // The zero before the point is left out when there is no room for it.
      if (negative) p[1] = '-';
      p[0] = ' ';
      --len;
    }
    if (len > width) return stars(dst, width);
    return put_field(dst, b, len, width);
  }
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
  out.resize(old + w + kSlack);
  put_real(out.data() + old, v, w, decimals);
  out.resize(old + w);
}

bool real_field_read_back(float v, int width, int decimals, float& out) {
  static const uint64_t kUnits[10] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  static const float kPowers[10] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f};
  uint64_t units;
  bool negative;
  if (!float_units(static_cast<double>(v), decimals, units, negative)) return false;
  // Columns for digits: all but the point and the sign. The field shows at least one digit before
  // the point, which goes when there is no room for it. The reader's quick conversion takes at
  // most nine characters after the sign (eight digits and the point) and at most 2^24 units.
  const int room = width - 1 - (negative ? 1 : 0);
  uint64_t limit;
  if (room >= decimals + 1 && decimals + 1 <= 8) limit = kUnits[std::min(room, 8)];
  else if (room == decimals && decimals > 0 && decimals <= 8) limit = kUnits[decimals];
  else return false;
  if (units >= limit || units > (uint64_t{1} << 24)) return false;
  const float f = static_cast<float>(units) / kPowers[decimals];
  out = negative ? -f : f;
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

void format_values(const Layout& layout, std::span<const Value> values, std::string& buf, std::vector<size_t>& ends) {
  ends.clear();
  // The buffer is kept at its full size and the length counted apart, so that fields are written
  // straight into it.
  size_t len = 0;
  // Room for `n` more characters.
  auto room = [&](size_t n) -> char* {
    if (buf.size() < len + n) buf.resize(std::max(2 * buf.size(), len + n + 256));
    return buf.data() + len;
  };
  int pending = 0;  // blanks of skips, written only when a character follows them
  size_t vi = 0;
  auto flush = [&] {
    if (pending == 0) return;
    char* p = room(static_cast<size_t>(pending));
    for (int i = 0; i < pending; ++i) p[i] = ' ';
    len += static_cast<size_t>(pending);
    pending = 0;
  };
  for (const auto& it : layout.items()) {
    if (Layout::is_value(it.kind)) {
      if (vi == values.size()) break;  // the line ends before the first field without a value
      const Value& v = values[vi];
      flush();
      const size_t w = static_cast<size_t>(std::max(it.width, 0));
      switch (it.kind) {
        case Layout::Kind::Int:
          if (v.kind() != Value::Kind::Int) wrong_value(layout, vi);
          put_int(room(w + kSlack), v.int_value(), w);
          len += w;
          break;
        case Layout::Kind::Real:
          if (v.kind() != Value::Kind::Real) wrong_value(layout, vi);
          put_real(room(w + kSlack), v.real_value(), w, it.decimals);
          len += w;
          break;
        default: {
          if (v.kind() != Value::Kind::Text) wrong_value(layout, vi);
          std::string_view t = v.text();
          char* p = room(w);
          if (w > t.size()) {
            put_right(p, t.data(), t.size(), w);
          } else {
            std::memcpy(p, t.data(), w);
          }
          len += w;
        }
      }
      ++vi;
    } else if (it.kind == Layout::Kind::Skip) {
      pending += it.width;
    } else if (it.kind == Layout::Kind::Literal) {
      flush();
      std::memcpy(room(it.literal.size()), it.literal.data(), it.literal.size());
      len += it.literal.size();
    } else {  // slash: the next line starts
      ends.push_back(len);
      pending = 0;
    }
  }
  if (vi != values.size())
    throw std::logic_error("layout '" + layout.notation() + "' has fewer fields than the " + std::to_string(values.size()) + " values given");
  ends.push_back(len);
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
