// The record reader and writer of every fixed-column file, and free-form lines.
#include "fixedio.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>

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
  for (const auto& it : items_)
    if (is_value(it.kind)) ++values_;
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

int32_t read_int_field(std::string_view field, const Where& where, int first_column) {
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

float read_real_field(std::string_view field, int decimals, const Where& where, int first_column) {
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

void parse_record(const Layout& layout, const std::vector<std::string_view>& lines, Record& out, const Where& where) {
  out.kinds_.clear();
  out.slot_.clear();
  out.ints_.clear();
  out.reals_.clear();
  size_t texts = 0;
  size_t line_index = 0;
  std::string_view line = lines.empty() ? std::string_view() : lines[0];
  int col = 0;  // 0-based column of the next field
  Where here = where;
  for (const auto& it : layout.items()) {
    switch (it.kind) {
      case Layout::Kind::Slash:
        ++line_index;
        ++here.line;
        line = line_index < lines.size() ? lines[line_index] : std::string_view();
        col = 0;
        break;
      case Layout::Kind::Skip:
      case Layout::Kind::Literal:
        col += it.width;
        break;
      case Layout::Kind::Int:
      case Layout::Kind::Real:
      case Layout::Kind::Text: {
        std::string_view field;
        if (static_cast<size_t>(col) < line.size()) field = line.substr(col, it.width);
        // A field cut short by the end of the line reads as if padded with blanks, and a
        // diagnostic names its full columns.
        std::string padded;
        if (!field.empty() && field.size() < static_cast<size_t>(it.width)) {
          padded.assign(field);
          padded.resize(it.width, ' ');
          field = padded;
        }
        out.kinds_.push_back(it.kind);
        if (it.kind == Layout::Kind::Int) {
          out.slot_.push_back(static_cast<uint32_t>(out.ints_.size()));
          out.ints_.push_back(read_int_field(field, here, col + 1));
        } else if (it.kind == Layout::Kind::Real) {
          out.slot_.push_back(static_cast<uint32_t>(out.reals_.size()));
          out.reals_.push_back(read_real_field(field, it.decimals, here, col + 1));
        } else {
          out.slot_.push_back(static_cast<uint32_t>(texts));
          if (out.texts_.size() <= texts) out.texts_.emplace_back();
          std::string& t = out.texts_[texts++];
          t.assign(field);
          t.resize(it.width, ' ');  // a short line reads as if padded with blanks
        }
        col += it.width;
        break;
      }
    }
  }
}

InputFile::InputFile(const std::filesystem::path& dir, const std::string& name) : name_(name), buffer_(1 << 16) {
  file_ = std::fopen((dir / name).string().c_str(), "rb");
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

bool InputFile::read(const Layout& layout, Record& out) {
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

std::string format_int(int64_t v, int width) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  int len = static_cast<int>(res.ptr - buf);
  if (len > width) return std::string(width, '*');
  return std::string(width - len, ' ') + std::string(buf, len);
}

std::string format_real(double v, int width, int decimals) {
  // Infinity and not-a-number fit no field.
  if (!std::isfinite(v)) return std::string(width, '*');
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (res.ec != std::errc()) return std::string(width, '*');
  std::string s(buf, res.ptr);
  if (decimals == 0) s += '.';
  if (static_cast<int>(s.size()) > width) {
    // The zero before the point of a value below 1 is left out when there is no room for it.
    size_t zero = (s[0] == '-') ? 1 : 0;
    if (s.size() > zero + 1 && s[zero] == '0' && s[zero + 1] == '.') s.erase(zero, 1);
  }
  if (static_cast<int>(s.size()) > width) return std::string(width, '*');
  return std::string(width - s.size(), ' ') + s;
}

namespace {

[[noreturn]] void wrong_value(const Layout& layout, size_t index) {
  throw std::logic_error("layout '" + layout.notation() + "': value " + std::to_string(index + 1) + " does not match its field");
}

template <typename Values>
std::vector<std::string> format_values(const Layout& layout, const Values& values) {
  std::vector<std::string> lines;
  std::string cur;
  int pending = 0;  // blanks of skips, written only when a character follows them
  size_t vi = 0;
  auto flush = [&] {
    cur.append(pending, ' ');
    pending = 0;
  };
  auto it_value = values.begin();
  for (const auto& it : layout.items()) {
    if (is_value(it.kind)) {
      if (vi == values.size()) break;  // the line ends before the first field without a value
      const Value& v = *it_value++;
      flush();
      switch (it.kind) {
        case Layout::Kind::Int:
          if (v.kind() != Value::Kind::Int) wrong_value(layout, vi);
          cur += format_int(v.int_value(), it.width);
          break;
        case Layout::Kind::Real:
          if (v.kind() != Value::Kind::Real) wrong_value(layout, vi);
          cur += format_real(v.real_value(), it.width, it.decimals);
          break;
        default: {
          if (v.kind() != Value::Kind::Text) wrong_value(layout, vi);
          std::string_view t = v.text();
          if (static_cast<size_t>(it.width) > t.size()) {
            cur.append(it.width - t.size(), ' ');
            cur += t;
          } else {
            cur += t.substr(0, it.width);
          }
        }
      }
      ++vi;
    } else if (it.kind == Layout::Kind::Skip) {
      pending += it.width;
    } else if (it.kind == Layout::Kind::Literal) {
      flush();
      cur += it.literal;
    } else {  // slash
      lines.push_back(std::move(cur));
      cur.clear();
      pending = 0;
    }
  }
  if (vi != values.size())
    throw std::logic_error("layout '" + layout.notation() + "' has fewer fields than the " + std::to_string(values.size()) + " values given");
  lines.push_back(std::move(cur));
  return lines;
}

}  // namespace

std::vector<std::string> format_record(const Layout& layout, std::initializer_list<Value> values) {
  return format_values(layout, values);
}

std::vector<std::string> format_record(const Layout& layout, const std::vector<Value>& values) {
  return format_values(layout, values);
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
  for (const auto& l : format_record(layout, values)) line(l);
}

void LineSink::write(const Layout& layout, const std::vector<Value>& values) {
  for (const auto& l : format_record(layout, values)) line(l);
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

OutputFile::OutputFile(const std::filesystem::path& dir, const std::string& name) : name_(name) {
  file_ = std::fopen((dir / name).string().c_str(), "wb");
  if (!file_) throw Diagnostic(name + ": cannot create the file in " + dir.string());
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 16);
}

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
}

void OutputFile::line(std::string_view text) {
  if (!file_) throw std::logic_error(name_ + ": written after it was closed");
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fwrite("\r\n", 1, 2, file_);
}

void OutputFile::close() {
  if (!file_) return;
  bool bad = std::ferror(file_) != 0;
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
