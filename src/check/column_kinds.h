// What the checks of records know of a column, shared by the checks of one record (records.cpp)
// and of a file's lines together (shape.cpp).
#pragma once

#include <cstddef>
#include <string_view>

#include "record/layout.h"

namespace mirab65::check::columns {

inline bool digit(char c) { return c >= '0' && c <= '9'; }

constexpr size_t kBlock = 32;  // the columns a file's shape takes at a time

// The kinds of a column (RecordColumns::kinds_), each a bit, and what each looks for there.
constexpr unsigned char kBlankAfter = 1;      // inside a numeric field after its first column: a blank after a character
constexpr unsigned char kDigitUnread = 2;     // no field reads it (the column after the record too): a digit
constexpr unsigned char kOddInteger = 4;      // an integer field of fewer than 10 columns: neither digit nor blank
constexpr unsigned char kOddReal = 8;         // a real field of fewer than 10 columns: neither digit, blank nor point
constexpr unsigned char kDigitFirst = 16;     // the first column of an integer field that follows one: a digit
constexpr unsigned char kPointElsewhere = 32;  // a real field of fewer than 10 columns, not where its layout writes the point: a point

// The text of columns [first, first + width) of the line, short where the line is.
inline std::string_view columns_of(std::string_view line, int first, int width) {
  if (static_cast<size_t>(first) >= line.size()) return {};
  return line.substr(static_cast<size_t>(first), static_cast<size_t>(width));
}

inline const char* kind_text(Layout::Kind k) {
  return k == Layout::Kind::Int ? "a whole number" : k == Layout::Kind::Real ? "a number" : "a text";
}

// The line taken into a file's shape, in one pass over `blocks` blocks of kBlock columns: 1 added
// to `counts` where a column is not blank and to `digits` where it holds a digit, and the bits of `kinds` (see RecordColumns) whose
// columns hold what the bit looks for, over all columns. `p[-1]` is a blank before the line. Whole
// blocks of a width known here, so that the compiler takes a block at a time with no column left
// over.
unsigned shape_columns(const unsigned char* __restrict p, const unsigned char* __restrict kinds,
                       unsigned char* __restrict counts, unsigned char* __restrict digits, size_t blocks);

}  // namespace mirab65::check::columns
