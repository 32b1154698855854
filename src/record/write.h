// Writing fixed-column records: the values of one write operation formatted by a layout, and
// single integer and real fields.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record/layout.h"

namespace mirab65 {

// One value of a layout write: a kind and the one value of that kind (made in the caller's
// hot loops, so it holds no more than it needs).
class Value {
 public:
  enum class Kind { Int, Real, Text };
  Value(int v) : kind_(Kind::Int), i_(v) {}
  Value(long v) : kind_(Kind::Int), i_(v) {}
  Value(long long v) : kind_(Kind::Int), i_(v) {}
  Value(float v) : kind_(Kind::Real), r_(v) {}
  Value(double v) : kind_(Kind::Real), r_(v) {}
  Value(const char* s) : Value(std::string_view(s)) {}
  Value(std::string_view s) : kind_(Kind::Text), s_{s.data(), s.size()} {}
  Value(const std::string& s) : Value(std::string_view(s)) {}
  Kind kind() const { return kind_; }
  int64_t int_value() const { return kind_ == Kind::Int ? i_ : 0; }
  double real_value() const { return kind_ == Kind::Real ? r_ : 0.0; }
  std::string_view text() const { return kind_ == Kind::Text ? std::string_view(s_.data, s_.size) : std::string_view(); }

 private:
  struct Text {
    const char* data;
    size_t size;
  };
  Kind kind_;
  union {
    int64_t i_;
    double r_;
    Text s_;
  };
};

// Formats one write operation into `buf` (kept at its size, so its contents past the last line
// are scratch): the lines it makes one after another, line n ending at `ends[n]`, without line
// ends. A value of the wrong kind, or more values than fields, is a programming error.
void format_values(const Layout& layout, std::span<const Value> values, std::string& buf, std::vector<size_t>& ends);

// The lines of one write operation, without line ends.
std::vector<std::string> format_record(const Layout& layout, std::initializer_list<Value> values);
std::vector<std::string> format_record(const Layout& layout, const std::vector<Value>& values);

// Single fields of the record writer; the append forms add the field to a line.
std::string format_int(int64_t v, int width);
std::string format_real(double v, int width, int decimals);
void append_int(std::string& out, int64_t v, int width);
void append_real(std::string& out, double v, int width, int decimals);

// The value that the record reader takes from the Fw.d field the writer makes of the
// single-precision value v, without making the text: v rounded to `decimals` decimals (half to
// even) in single precision, with its sign (-0.00 reads as -0). False when the field would hold
// anything but a plain number that the reader's quick conversion takes (asterisks, say).
bool real_field_read_back(float v, int width, int decimals, float& out);

// real_field_read_back for every value of v into out (as many), with the field's bounds worked out
// once; false when any value's field would not read back as a plain number (out then partly set).
bool real_fields_read_back(std::span<const float> v, int width, int decimals, float* out);

}  // namespace mirab65
