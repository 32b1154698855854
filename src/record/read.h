// Reading fixed-column records: the values one read operation takes from its line(s), and the
// conversions of integer and real fields, with fast paths for the fields programs write.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "record/layout.h"

namespace mirab65 {

// The values one read operation took from its line(s), in layout order.
class Record {
 public:
  int32_t i(size_t n) const;
  float f(size_t n) const;
  // Text field as read (w characters, a short line padded with blanks).
  std::string_view a(size_t n) const;
  // Text field stored into a text of length len: the rightmost len characters when the field
  // is at least that wide, otherwise the field followed by blanks.
  std::string a(size_t n, size_t len) const;
  size_t size() const { return kinds_.size(); }

 private:
  friend struct RecordAccess;
  uint64_t layout_id_ = 0;  // the layout whose fields kinds_ and slot_ describe
  std::vector<Layout::Kind> kinds_;
  std::vector<int32_t> ints_;
  std::vector<float> reals_;
  std::vector<std::string> texts_;
  std::vector<uint32_t> slot_;  // index into ints_/reals_/texts_
};

// Reads the fields of `layout` from the given lines (one line, plus one per '/').
void parse_record(const Layout& layout, const std::vector<std::string_view>& lines, Record& out,
                  const Where& where);
void parse_record(const Layout& layout, std::string_view line, Record& out, const Where& where);

// The text of a field for a message: printable characters as they are, others as \xNN.
std::string printable(std::string_view field);

// Field conversions of the record reader, usable on their own.
int32_t read_int_field(std::string_view field, const Where& where, int first_column);
float read_real_field(std::string_view field, int decimals, const Where& where, int first_column);

// Reads `count` consecutive integer fields of `width` columns from 0-based column `first` of
// `line` into `out` when each holds what programs write there: a right-aligned number of at most
// nine digits, or blanks. False when it cannot tell quickly (a short line, a sign, a blank among
// the digits, a wrong character): the caller then reads the record with parse_record, which
// takes every field by the general rules and names any error.
bool read_plain_int_fields(std::string_view line, size_t first, int width, int count, int32_t* out);
// The same for real fields of `width` columns with `decimals` implied decimals: true when every
// field holds blanks, an optional sign and digits with at most one point (what programs write),
// read exactly as the record reader reads them.
bool read_plain_real_fields(std::string_view line, size_t first, int width, int decimals, int count, float* out);

}  // namespace mirab65
