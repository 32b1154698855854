// The record reader and writer of every fixed-column file, and free-form lines.
#include "fixedio.h"

#include <atomic>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

#include "platform.h"

namespace mirab65 {

// ---------------------------------------------------------------------------------------------
// Layout notation

namespace {

class LayoutParser {
 public:
  explicit LayoutParser(std::string_view s) : s_(s) {}

  std::vector<Layout::Item> parse() {
    auto items = list();
    skip_blanks();
    if (pos_ != s_.size()) fail("unexpected character");
    return items;
  }

 private:
  std::vector<Layout::Item> list() {
    std::vector<Layout::Item> out;
    for (;;) {
      skip_blanks();
      if (pos_ >= s_.size() || s_[pos_] == ')') break;
      auto part = item();
      out.insert(out.end(), part.begin(), part.end());
      skip_blanks();
      if (pos_ < s_.size() && s_[pos_] == ',') {
        ++pos_;
        continue;
      }
      // A slash also separates items without a comma.
      if (pos_ < s_.size() && s_[pos_] == '/') continue;
      if (!out.empty() && out.back().kind == Layout::Kind::Slash) continue;
      break;
    }
    return out;
  }

  std::vector<Layout::Item> item() {
    skip_blanks();
    if (pos_ >= s_.size()) fail("item expected");
    char c = s_[pos_];
    if (c == '/') {
      ++pos_;
      return {Layout::Item{Layout::Kind::Slash}};
    }
    if (c == '\'') return {literal()};
    int count = 1;
    bool has_count = false;
    if (std::isdigit(static_cast<unsigned char>(c))) {
      count = number();
      has_count = true;
      skip_blanks();
    }
    if (pos_ >= s_.size()) fail("descriptor expected");
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(s_[pos_])));
    std::vector<Layout::Item> one;
    if (c == '(') {
      ++pos_;
      one = list();
      skip_blanks();
      if (pos_ >= s_.size() || s_[pos_] != ')') fail("')' expected");
      ++pos_;
    } else if (c == 'X') {
      ++pos_;
      // nX is one skip of n columns.
      return {Layout::Item{Layout::Kind::Skip, has_count ? count : 1}};
    } else if (c == 'I' || c == 'A') {
      ++pos_;
      int w = number();
      one = {Layout::Item{c == 'I' ? Layout::Kind::Int : Layout::Kind::Text, w}};
    } else if (c == 'F') {
      ++pos_;
      int w = number();
      skip_blanks();
      if (pos_ >= s_.size() || s_[pos_] != '.') fail("'.' expected in F descriptor");
      ++pos_;
      int d = number();
      one = {Layout::Item{Layout::Kind::Real, w, d}};
    } else {
      fail("unknown descriptor");
    }
    std::vector<Layout::Item> out;
    for (int k = 0; k < count; ++k) out.insert(out.end(), one.begin(), one.end());
    return out;
  }

  Layout::Item literal() {
    ++pos_;  // opening quote
    std::string text;
    for (;;) {
      if (pos_ >= s_.size()) fail("unterminated literal");
      char c = s_[pos_++];
      if (c == '\'') {
        if (pos_ < s_.size() && s_[pos_] == '\'') {
          text += '\'';
          ++pos_;
          continue;
        }
        break;
      }
      text += c;
    }
    Layout::Item it{Layout::Kind::Literal, static_cast<int>(text.size())};
    it.literal = std::move(text);
    return it;
  }

  int number() {
    skip_blanks();
    if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_]))) fail("number expected");
    int v = 0;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) v = v * 10 + (s_[pos_++] - '0');
    return v;
  }

  void skip_blanks() {
    while (pos_ < s_.size() && s_[pos_] == ' ') ++pos_;
  }

  [[noreturn]] void fail(const char* what) {
    throw std::logic_error("layout '" + std::string(s_) + "' at position " + std::to_string(pos_) + ": " + what);
  }

  std::string_view s_;
  size_t pos_ = 0;
};

bool is_value(Layout::Kind k) {
  return k == Layout::Kind::Int || k == Layout::Kind::Real || k == Layout::Kind::Text;
}

}  // namespace

Layout::Layout(std::string_view notation) : notation_(notation), items_(LayoutParser(notation).parse()) {
  static std::atomic<uint64_t> next_id{1};
  id_ = next_id++;
  for (const auto& it : items_) {
    if (it.kind == Kind::Slash) ++slashes_;
    if (!is_value(it.kind)) continue;
    ++values_;
    value_kinds_.push_back(it.kind);
    size_t& count = it.kind == Kind::Int ? ints_ : it.kind == Kind::Real ? reals_ : texts_;
    value_slots_.push_back(static_cast<uint32_t>(count++));
  }
}

// ---------------------------------------------------------------------------------------------
// Field conversion

namespace {

std::string columns(int first, int width) {
  return width <= 1 ? "column " + std::to_string(first) : "columns " + std::to_string(first) + "-" + std::to_string(first + width - 1);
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

[[noreturn]] void conversion_error(const Where& where, int first_column, std::string_view field, const char* what) {
  throw Diagnostic(where.file + ":" + std::to_string(where.line) + ": " +
                   columns(first_column, static_cast<int>(field.size())) + ": '" + printable(field) + "' " + what);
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
// Reading records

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

struct RecordAccess {
  // Reads the fields of `layout` from lines[0..count).
  static void parse(const Layout& layout, const std::string_view* lines, size_t count, Record& out, const Where& where) {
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
    size_t line_index = 0;
    std::string_view line = count == 0 ? std::string_view() : lines[0];
    int col = 0;  // 0-based column of the next field
    size_t field = 0;
    Where shifted;  // where a field after a '/' stands
    const Where* here = &where;
    std::string padded;
    for (const auto& it : layout.items_) {
      switch (it.kind) {
        case Layout::Kind::Slash:
          ++line_index;
          shifted = where;
          shifted.line += static_cast<long>(line_index);
          here = &shifted;
          line = line_index < count ? lines[line_index] : std::string_view();
          col = 0;
          break;
        case Layout::Kind::Skip:
        case Layout::Kind::Literal:
          col += it.width;
          break;
        case Layout::Kind::Int:
        case Layout::Kind::Real:
        case Layout::Kind::Text: {
          std::string_view text;
          if (static_cast<size_t>(col) < line.size()) text = line.substr(static_cast<size_t>(col), static_cast<size_t>(it.width));
          // A field cut short by the end of the line reads as if padded with blanks, and a
          // diagnostic names its full columns.
          if (!text.empty() && text.size() < static_cast<size_t>(it.width)) {
            padded.assign(text);
            padded.resize(static_cast<size_t>(it.width), ' ');
            text = padded;
          }
          const uint32_t slot = layout.value_slots_[field++];
          if (it.kind == Layout::Kind::Int) {
            out.ints_[slot] = read_int_field(text, *here, col + 1);
          } else if (it.kind == Layout::Kind::Real) {
            out.reals_[slot] = read_real_field(text, it.decimals, *here, col + 1);
          } else {
            std::string& t = out.texts_[slot];
            t.assign(text);
            t.resize(static_cast<size_t>(it.width), ' ');  // a short line reads as if padded with blanks
          }
          col += it.width;
          break;
        }
      }
    }
    out.layout_id_ = layout.id_;
  }
};

void parse_record(const Layout& layout, const std::vector<std::string_view>& lines, Record& out, const Where& where) {
  RecordAccess::parse(layout, lines.data(), lines.size(), out, where);
}

void parse_record(const Layout& layout, std::string_view line, Record& out, const Where& where) {
  RecordAccess::parse(layout, &line, 1, out, where);
}

InputFile::InputFile(const std::filesystem::path& dir, const std::string& name) : name_(name), buffer_(1 << 16) {
  file_ = platform::open_file(dir, name, "rb");
  if (!file_) throw Diagnostic(name + ": file not found (it must exist in " + dir.string() + ")");
}

InputFile::~InputFile() {
  if (file_) std::fclose(file_);
}

bool InputFile::fill() {
  if (eof_) return false;
  end_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  pos_ = 0;
  if (end_ == 0) {
    if (std::ferror(file_)) throw Diagnostic(name_ + ": read error after line " + std::to_string(line_));
    eof_ = true;
    return false;
  }
  return true;
}

bool InputFile::next_line(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (pos_ >= end_ && !fill()) break;
    any = true;
    const char* start = buffer_.data() + pos_;
    const char* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
    if (nl) {
      line.append(start, static_cast<size_t>(nl - start));
      pos_ = static_cast<size_t>(nl - buffer_.data()) + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      ++line_;
      return true;
    }
    line.append(start, static_cast<size_t>(buffer_.data() + end_ - start));
    pos_ = end_;
  }
  if (!any) return false;
  // The last line of a file that does not end with a line end.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ++line_;
  return true;
}

bool InputFile::next_line(std::string_view& line) {
  if (pos_ >= end_ && !fill()) return false;
  const char* start = buffer_.data() + pos_;
  const char* nl = static_cast<const char*>(std::memchr(start, '\n', end_ - pos_));
  if (!nl) {
    // The line runs over the end of the buffer: assembled in a string of its own.
    if (!next_line(spill_)) return false;
    line = spill_;
    return true;
  }
  size_t len = static_cast<size_t>(nl - start);
  pos_ += len + 1;
  if (len > 0 && start[len - 1] == '\r') --len;
  ++line_;
  line = std::string_view(start, len);
  return true;
}

bool InputFile::read(const Layout& layout, Record& out) {
  if (layout.slash_count() == 0) {
    std::string_view line;
    if (!next_line(line)) return false;
    parse_record(layout, line, out, where());
    return true;
  }
  std::vector<std::string> texts(1);
  if (!next_line(texts[0])) return false;
  Where start = where();
  for (const auto& it : layout.items()) {
    if (it.kind == Layout::Kind::Slash) {
      texts.emplace_back();
      if (!next_line(texts.back())) return false;
    }
  }
  std::vector<std::string_view> views(texts.begin(), texts.end());
  parse_record(layout, views, out, start);
  return true;
}

void InputFile::read_required(const Layout& layout, Record& out) {
  if (!read(layout, out)) past_end();
}

std::string InputFile::read_line_required() {
  std::string line;
  if (!next_line(line)) past_end();
  return line;
}

void InputFile::past_end() const {
  throw Diagnostic(name_ + ":" + std::to_string(line_ + 1) + ": read past the end of the file (it has " +
                   std::to_string(line_) + " lines)");
}

void InputFile::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void InputFile::rewind() {
  std::rewind(file_);
  std::clearerr(file_);
  pos_ = end_ = 0;
  eof_ = false;
  line_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Writing records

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

std::string format_real(double v, int width, int decimals) {
  std::string s;
  append_real(s, v, width, decimals);
  return s;
}

namespace {

[[noreturn]] void wrong_value(const Layout& layout, size_t index) {
  throw std::logic_error("layout '" + layout.notation() + "': value " + std::to_string(index + 1) + " does not match its field");
}

// Formats one write operation in `buf`, handing each finished line to `emit`. The buffer is
// kept at its full size and the line length counted apart, so that fields are written straight
// into it.
template <typename Values, typename Emit>
void format_values(const Layout& layout, const Values& values, std::string& buf, Emit emit) {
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
  auto it_value = values.begin();
  for (const auto& it : layout.items()) {
    if (is_value(it.kind)) {
      if (vi == values.size()) break;  // the line ends before the first field without a value
      const Value& v = *it_value++;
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
    } else {  // slash
      emit(std::string_view(buf.data(), len));
      len = 0;
      pending = 0;
    }
  }
  if (vi != values.size())
    throw std::logic_error("layout '" + layout.notation() + "' has fewer fields than the " + std::to_string(values.size()) + " values given");
  emit(std::string_view(buf.data(), len));
}

template <typename Values>
std::vector<std::string> format_lines(const Layout& layout, const Values& values) {
  std::vector<std::string> lines;
  std::string cur;
  format_values(layout, values, cur, [&](std::string_view l) { lines.emplace_back(l); });
  return lines;
}

}  // namespace

std::vector<std::string> format_record(const Layout& layout, std::initializer_list<Value> values) {
  return format_lines(layout, values);
}

std::vector<std::string> format_record(const Layout& layout, const std::vector<Value>& values) {
  return format_lines(layout, values);
}

// ---------------------------------------------------------------------------------------------
// Free-form lines

Item::Item(float v) {
  double x = v;
  double ax = std::fabs(x);
  char buf[64];
  std::to_chars_result res;
  if (ax >= 0.1 && ax < 1e7) {
    int k = ax < 1 ? 0 : static_cast<int>(std::to_string(static_cast<long long>(ax)).size());
    res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 7 - k);
  } else {
    res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 6);
  }
  std::string s(buf, res.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  text_ = s.size() < 15 ? std::string(15 - s.size(), ' ') + s : s;
}

Item byte_item(int64_t v) {
  std::string s = std::to_string(v);
  return Item(Item::Raw{}, s.size() < 5 ? std::string(5 - s.size(), ' ') + s : s);
}

Item short_item(int64_t v) {
  std::string s = std::to_string(v);
  return Item(Item::Raw{}, s.size() < 7 ? std::string(7 - s.size(), ' ') + s : s);
}

std::string format_free(const FreeLine& items) {
  if (items.empty()) return std::string();
  std::string s = " ";
  for (const auto& it : items) s += it.text();
  return s;
}

void LineSink::write(const Layout& layout, std::initializer_list<Value> values) {
  format_values(layout, values, scratch_, [&](std::string_view l) { line(l); });
}

void LineSink::write(const Layout& layout, const std::vector<Value>& values) {
  format_values(layout, values, scratch_, [&](std::string_view l) { line(l); });
}

void LineSink::say(const FreeLine& items) { line(format_free(items)); }

void LineSink::stop(std::initializer_list<FreeLine> lines) {
  for (const auto& l : lines) say(l);
  throw FatalStop{};
}

void Console::line(std::string_view text) {
  os_ << text << '\n';
}

void Console::flush() { os_.flush(); }

namespace {
constexpr size_t kOutputBuffer = size_t{1} << 16;
}

OutputFile::OutputFile(const std::filesystem::path& dir, const std::string& name) : name_(name) {
  file_ = platform::open_file(dir, name, "wb");
  if (!file_) throw Diagnostic(name + ": cannot create the file in " + dir.string());
  // Lines are gathered here and handed to the file in large pieces.
  std::setvbuf(file_, nullptr, _IONBF, 0);
  buffer_.reserve(kOutputBuffer);
}

OutputFile::~OutputFile() {
  if (!file_) return;
  flush_buffer();
  std::fclose(file_);
}

void OutputFile::flush_buffer() {
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
  buffer_.clear();
}

void OutputFile::line(std::string_view text) {
  if (!file_) throw std::logic_error(name_ + ": written after it was closed");
  buffer_.append(text);
  buffer_.append("\r\n", 2);
  if (buffer_.size() >= kOutputBuffer) flush_buffer();
}

void OutputFile::close() {
  if (!file_) return;
  flush_buffer();
  bool bad = failed_ || std::ferror(file_) != 0;
  bad |= std::fclose(file_) != 0;
  file_ = nullptr;
  if (bad) throw Diagnostic(name_ + ": the file could not be written completely");
}

std::string pad(std::string_view s, size_t len) {
  std::string out(s.substr(0, std::min(s.size(), len)));
  out.resize(len, ' ');
  return out;
}

std::string_view trim_right(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

}  // namespace mirab65
