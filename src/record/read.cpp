// Reading fixed-column records: field conversions with their fast paths, and the record
// reader that walks a layout over a line.
#include "record/read.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "record/access.h"

namespace mirab65 {

namespace {

std::string columns(int first, int width) {
  return width <= 1 ? "column " + std::to_string(first) : "columns " + std::to_string(first) + "-" + std::to_string(first + width - 1);
}


[[noreturn]] void conversion_error(const Where& where, int first_column, std::string_view field, const char* what) {
  fail_at(where, columns(first_column, static_cast<int>(field.size())) + ": '" + printable(field) + "' " + what);
}

}  // namespace

namespace {

// Leading blanks, an optional sign, then at most nine digits that end the field.
inline bool plain_int(const char* p, size_t n, int32_t& out) {
  size_t i = 0;
  while (i + 8 <= n) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w != 0x2020202020202020ull) break;
    i += 8;
  }
  while (i < n && p[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (p[i] == '-' || p[i] == '+')) negative = p[i++] == '-';
  if (n - i > 9) return false;
  int32_t v = 0;
  for (; i < n; ++i) {
    unsigned d = static_cast<unsigned char>(p[i]) - unsigned{'0'};
    if (d > 9) return false;
    v = v * 10 + static_cast<int32_t>(d);
  }
  out = negative ? -v : v;
  return true;
}

// The same for a ten-column field, eight columns at a time: the first two columns blank, then
// blanks followed by digits in the other eight (a little-endian word holds the first column in
// its lowest byte).
inline bool plain_int10(const char* p, int32_t& out) {
  uint16_t head;
  std::memcpy(&head, p, 2);
  if (head != 0x2020) return false;
  uint64_t x;
  std::memcpy(&x, p + 2, 8);
  if (x == 0x3020202020202020ull) {  // "       0", the commonest count
    out = 0;
    return true;
  }
  const uint64_t t = x ^ 0x2020202020202020ull;  // zero bytes where x has blanks
  const uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
  const uint64_t blank = ~(((t & low7) + low7) | t | low7);  // 0x80 in each blank byte
  const uint64_t mask = (blank >> 7) * 0xFF;                  // 0xFF in each blank byte
  if (mask & (mask + 1)) return false;                       // blanks must come first
  const uint64_t y = x + (mask & 0x1010101010101010ull);     // leading blanks read as zeros
  if ((y & 0xF0F0F0F0F0F0F0F0ull) != 0x3030303030303030ull) return false;
  if (((y + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull) != 0x3030303030303030ull) return false;
  uint64_t v = y - 0x3030303030303030ull;
  v = (v * 10) + (v >> 8);  // pairs of digits
  v = (((v & 0x000000FF000000FFull) * 0x000F424000000064ull) + (((v >> 16) & 0x000000FF000000FFull) * 0x0000271000000001ull)) >> 32;
  out = static_cast<int32_t>(static_cast<uint32_t>(v));
  return true;
}

}  // namespace

bool read_plain_int_fields(std::string_view line, size_t first, int width, int count, int32_t* out) {
  if (width <= 0 || count < 0) return false;
  const size_t w = static_cast<size_t>(width);
  if (line.size() < first + w * static_cast<size_t>(count)) return false;
  const char* p = line.data() + first;
  if (width == 10 && std::endian::native == std::endian::little) {
    for (int k = 0; k < count; ++k, p += 10)
      if (!plain_int10(p, out[k])) return false;
    return true;
  }
  for (int k = 0; k < count; ++k, p += w)
    if (!plain_int(p, w, out[k])) return false;
  return true;
}

int32_t read_int_field(std::string_view field, const Where& where, int first_column) {
  if (int32_t v; plain_int(field.data(), field.size(), v)) return v;  // the usual field
  int64_t v = 0;
  bool negative = false, seen_sign = false, seen_digit = false;
  for (char c : field) {
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !seen_sign && !seen_digit) {
      seen_sign = true;
      negative = c == '-';
      continue;
    }
    if (c < '0' || c > '9') conversion_error(where, first_column, field, "is not a whole number");
    seen_digit = true;
    v = v * 10 + (c - '0');
    if (v > int64_t{1} << 32) conversion_error(where, first_column, field, "does not fit a 32-bit integer");
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
    conversion_error(where, first_column, field, "does not fit a 32-bit integer");
  return static_cast<int32_t>(v);
}

namespace {

// The usual real field: leading blanks, an optional sign, then nothing but digits with at most
// one point, no exponent, and a value of at most 2^24 units of its last decimal with at most 10
// decimals. Both the digits and the power of ten are then exact in single precision, so one
// single-precision division gives the nearest float, as the general conversion does. A blank
// field is 0. False for any other field (blanks after the number, for one), which the general
// conversion then reads.
bool quick_real(std::string_view field, int decimals, float& out) {
  static const float kPowers[11] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  const char* p = field.data();
  const size_t n = field.size();
  size_t i = 0;
  while (i < n && p[i] == ' ') ++i;
  if (i == n) {
    out = 0.0f;
    return true;
  }
  const bool negative = p[i] == '-';
  if (negative || p[i] == '+') ++i;
  // At most nine characters remain: at most nine digits, below 10^9, with no overflow on the way.
  if (n - i > 9) return false;
  uint32_t digits = 0;
  size_t point = n;  // where the point stands; n for none
  int count = 0;
  for (; i < n; ++i) {
    const unsigned d = static_cast<unsigned char>(p[i]) - unsigned{'0'};
    if (d <= 9) {
      digits = digits * 10 + d;
      ++count;
    } else if (p[i] == '.' && point == n) {
      point = i;
    } else {
      return false;
    }
  }
  if (count == 0 || digits > (1u << 24)) return false;  // a sign or a point alone, or too many units
  const int scale = point != n ? static_cast<int>(n - 1 - point) : decimals;
  if (scale < 0 || scale > 10) return false;
  const float v = static_cast<float>(digits) / kPowers[scale];
  out = negative ? -v : v;
  return true;
}

}  // namespace

bool read_plain_real_fields(std::string_view line, size_t first, int width, int decimals, int count, float* out) {
  if (width <= 0 || count < 0) return false;
  const size_t w = static_cast<size_t>(width);
  if (line.size() < first + w * static_cast<size_t>(count)) return false;
  for (int k = 0; k < count; ++k)
    if (!quick_real(line.substr(first + w * static_cast<size_t>(k), w), decimals, out[k])) return false;
  return true;
}

float read_real_field(std::string_view field, int decimals, const Where& where, int first_column) {
  if (float quick; quick_real(field, decimals, quick)) return quick;
  // Blanks are ignored wherever they stand.
  char buf[128];
  size_t n = 0;
  for (char c : field) {
    if (c == ' ') continue;
    if (n + 1 >= sizeof buf) conversion_error(where, first_column, field, "is too long for a number");
    buf[n++] = c;
  }
  size_t p = 0;
  bool negative = false;
  if (p < n && (buf[p] == '+' || buf[p] == '-')) negative = buf[p++] == '-';
  std::string digits;
  bool point = false;
  int fraction_digits = 0;
  while (p < n) {
    char c = buf[p];
    if (c >= '0' && c <= '9') {
      digits += c;
      if (point) ++fraction_digits;
      ++p;
    } else if (c == '.' && !point) {
      point = true;
      ++p;
    } else {
      break;
    }
  }
  long exponent = 0;
  if (p < n) {
    // Exponent: E or D followed by a signed integer, or a sign followed by digits.
    char c = buf[p];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') ++p;
    else if (c != '+' && c != '-') conversion_error(where, first_column, field, "is not a number");
    bool exp_negative = false;
    if (p < n && (buf[p] == '+' || buf[p] == '-')) exp_negative = buf[p++] == '-';
    if (p >= n) conversion_error(where, first_column, field, "is not a number");
    while (p < n) {
      if (buf[p] < '0' || buf[p] > '9') conversion_error(where, first_column, field, "is not a number");
      if (exponent < 100000) exponent = exponent * 10 + (buf[p] - '0');
      ++p;
    }
    if (exp_negative) exponent = -exponent;
    if (digits.empty()) conversion_error(where, first_column, field, "is not a number");
  }
  if (digits.empty()) return 0.0f;  // blank field, or a sign or point alone
  // Without a written point the digits are an integer scaled by 10^-d.
  long scale = exponent - (point ? fraction_digits : decimals);
  std::string text = digits + "e" + std::to_string(scale);
  float v = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large, or too small even for a subnormal: the position of the first significant
    // digit tells which (the value is at least 1 when that digit stands left of the point).
    size_t first = digits.find_first_not_of('0');
    long magnitude = first == std::string::npos ? 0 : static_cast<long>(digits.size() - first) + scale;
    if (magnitude > 0) conversion_error(where, first_column, field, "is too large for a single-precision real");
    v = 0.0f;
  } else if (res.ec != std::errc()) {
    conversion_error(where, first_column, field, "is not a number");
  }
  if (std::isinf(v)) conversion_error(where, first_column, field, "is too large for a single-precision real");
  if (v != 0.0f && std::fabs(v) < std::numeric_limits<float>::min()) v = 0.0f;
  return negative ? -v : v;
}

// ---------------------------------------------------------------------------------------------
// The record reader

int32_t Record::i(size_t n) const {
  if (n >= kinds_.size() || kinds_[n] != Layout::Kind::Int) throw std::logic_error("record field " + std::to_string(n) + " is not an integer field");
  return ints_[slot_[n]];
}

float Record::f(size_t n) const {
  if (n >= kinds_.size() || kinds_[n] != Layout::Kind::Real) throw std::logic_error("record field " + std::to_string(n) + " is not a real field");
  return reals_[slot_[n]];
}

std::string_view Record::a(size_t n) const {
  if (n >= kinds_.size() || kinds_[n] != Layout::Kind::Text) throw std::logic_error("record field " + std::to_string(n) + " is not a text field");
  return texts_[slot_[n]];
}

std::string Record::a(size_t n, size_t len) const {
  std::string_view field = a(n);
  if (field.size() >= len) return std::string(field.substr(field.size() - len));
  return std::string(field) + std::string(len - field.size(), ' ');
}

// The reader walks the layout's compiled form: each value field with its line and columns.
void RecordAccess::parse(const Layout& layout, const std::string_view* lines, size_t count, Record& out, const Where& where) {
  if (out.layout_id_ != layout.id_) {
    // A record of another layout: take over this layout's fields.
    out.layout_id_ = 0;
    out.kinds_ = layout.value_kinds_;
    out.slot_ = layout.value_slots_;
    out.ints_.assign(layout.ints_, 0);
    out.reals_.assign(layout.reals_, 0.0f);
    out.texts_.resize(layout.texts_);
  }
  out.layout_id_ = 0;  // set again once every field has been read
  uint32_t line_index = 0;
  std::string_view line = count == 0 ? std::string_view() : lines[0];
  Where shifted;  // where a field after a '/' stands
  const Where* here = &where;
  std::string padded;
  for (const Layout::Field& f : layout.fields_) {
    if (f.line != line_index) {
      line_index = f.line;
      shifted = where;
      shifted.line += static_cast<long>(line_index);
      here = &shifted;
      line = line_index < count ? lines[line_index] : std::string_view();
    }
    const auto width = static_cast<size_t>(f.width);
    std::string_view text;
    if (f.column < line.size()) text = line.substr(f.column, width);
    // A field cut short by the end of the line reads as if padded with blanks, and a diagnostic
    // names its full columns.
    if (!text.empty() && text.size() < width) {
      padded.assign(text);
      padded.resize(width, ' ');
      text = padded;
    }
    const int first_column = static_cast<int>(f.column) + 1;
    // The usual fields are converted here; the others by the general conversions, which name
    // any error.
    if (f.kind == Layout::Kind::Int) {
      if (!plain_int(text.data(), text.size(), out.ints_[f.slot]))
        out.ints_[f.slot] = read_int_field(text, *here, first_column);
    } else if (f.kind == Layout::Kind::Real) {
      if (!quick_real(text, f.decimals, out.reals_[f.slot]))
        out.reals_[f.slot] = read_real_field(text, f.decimals, *here, first_column);
    } else {
      std::string& t = out.texts_[f.slot];
      t.assign(text);
      t.resize(width, ' ');  // a short line reads as if padded with blanks
    }
  }
  out.layout_id_ = layout.id_;
}

void parse_record(const Layout& layout, const std::vector<std::string_view>& lines, Record& out, const Where& where) {
  RecordAccess::parse(layout, lines.data(), lines.size(), out, where);
}

void parse_record(const Layout& layout, std::string_view line, Record& out, const Where& where) {
  RecordAccess::parse(layout, &line, 1, out, where);
}

std::string printable(std::string_view field) {
  std::string out;
  for (unsigned char c : field) {
    if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace mirab65
