// Record layouts in the model's own notation: I6, F4.1, A25, 3X, 'text', /, repeat counts
// (12I3) and groups (2(I6,12I3)). A layout is parsed once; the reader and the writer walk its
// items.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirab65 {

class Layout {
 public:
  enum class Kind { Int, Real, Text, Skip, Literal, Slash };
  struct Item {
    Kind kind;
    int width = 0;     // Iw, Fw.d, Aw: w; nX: n
    int decimals = 0;  // Fw.d: d
    std::string literal = {};
  };
  // Int, Real and Text items take a value; the others only place the columns.
  static bool is_value(Kind k) { return k == Kind::Int || k == Kind::Real || k == Kind::Text; }

  // Parses the notation once; repeat counts are expanded. A malformed notation is a
  // programming error (std::logic_error).
  explicit Layout(std::string_view notation);

  const std::vector<Item>& items() const { return items_; }
  int value_count() const { return values_; }
  const std::string& notation() const { return notation_; }
  // Number of '/' items: the extra lines a read operation consumes.
  int slash_count() const { return slashes_; }

 private:
  friend struct RecordAccess;
  std::string notation_;
  std::vector<Item> items_;
  int values_ = 0;
  int slashes_ = 0;
  // What a record read with this layout holds: the kind of each value field, its place among the
  // fields of its kind, and how many fields of each kind there are. `id_` tells a record whether
  // it last held a record of this layout.
  uint64_t id_ = 0;
  std::vector<Kind> value_kinds_;
  std::vector<uint32_t> value_slots_;
  size_t ints_ = 0, reals_ = 0, texts_ = 0;

  // The layout compiled once for the record reader and writer: each value field with its line,
  // its 0-based column in that line (as the reader places it) and its place in the text of a
  // write (where skips at the end of a line are not written).
  struct Field {
    Kind kind;
    int width;
    int decimals;
    uint32_t slot;    // among the fields of its kind
    uint32_t line;    // 0 for the first line, one more after each '/'
    uint32_t column;  // 0-based column in its line
    size_t offset;    // where it starts in the text of a write
  };
  std::vector<Field> fields_;
  // A write of every value with its fields blank: literals and the blanks of skips, the lines one
  // after another, line n ending at line_ends_[n] (the last line's end is not listed).
  std::string blank_text_;
  std::vector<size_t> line_ends_;
  // A write of the first n values (n = 0 .. value count) ends at written_end_[n], after
  // written_lines_[n] of the line ends: a line ends before its first field without a value, and
  // skips are written only where something follows them.
  std::vector<size_t> written_end_;
  std::vector<size_t> written_lines_;
  // For each line, the column after its last value field: a line at least this long holds every
  // field whole.
  std::vector<size_t> line_reach_;
};

}  // namespace mirab65
