// Fixed-column records: layouts in the model's own notation (I6, F4.1, A25, 3X, 'text', /,
// 12I3, 2(I6,12I3)), the one record reader and record writer built on them, free-form lines,
// and the two ways a run ends early (a fatal stop and a run-time diagnostic).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace mirab65 {

// A fatal stop: the message lines have already been written to the console; the run ends.
struct FatalStop {};

// A run-time diagnostic (missing file, conversion error, read past the end, subscript out of
// range): the run ends and the text goes to standard error.
class Diagnostic : public std::runtime_error {
 public:
  // `placed`: the text already says where the fault is (a file and line, or a file). A subscript
  // out of range or an overflowing value does not; the reader or zone loop that meets it adds it.
  explicit Diagnostic(const std::string& what, bool placed = true) : std::runtime_error(what), placed_(placed) {}
  bool placed() const { return placed_; }

 private:
  bool placed_;
};

// Runs `body`; a diagnostic raised in it that does not say where yet is said to concern the
// place that `place()` names (made only then, so the common path costs nothing).
template <typename Body, typename Place>
void placing(Place&& place, Body&& body) {
  try {
    body();
  } catch (const Diagnostic& d) {
    if (d.placed()) throw;
    throw Diagnostic(place() + ": " + d.what());
  }
}

// ---------------------------------------------------------------------------------------------
// Layouts

class Layout {
 public:
  enum class Kind { Int, Real, Text, Skip, Literal, Slash };
  struct Item {
    Kind kind;
    int width = 0;     // Iw, Fw.d, Aw: w; nX: n
    int decimals = 0;  // Fw.d: d
    std::string literal = {};
  };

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
};

// ---------------------------------------------------------------------------------------------
// Reading

// Where a record came from, for diagnostics.
struct Where {
  std::string file;
  long line = 0;
};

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

// A text file read line by line. A line ends at LF; a CR just before the LF is dropped.
class InputFile {
 public:
  // Opens an existing file; a missing file is a diagnostic naming it.
  InputFile(const std::filesystem::path& dir, const std::string& name);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Next line as text; false at the end of the file.
  bool next_line(std::string& line);
  // The same without a copy: the view stays valid until the next read from this file.
  bool next_line(std::string_view& line);
  // One read operation: false when the file has no further line.
  bool read(const Layout& layout, Record& out);
  // A read where the end of the file is an error: diagnostic "read past the end".
  void read_required(const Layout& layout, Record& out);
  std::string read_line_required();
  // Starts reading again from the first line.
  void rewind();
  void close();

  const std::string& name() const { return name_; }
  long line_number() const { return line_; }
  Where where() const { return Where{name_, line_}; }
  // "FILE:LINE" of the line read last.
  std::string place() const { return name_ + ":" + std::to_string(line_); }
  // Runs `body` on the record read last: a subscript out of range or an overflow met there is
  // reported at that record.
  template <typename Body>
  void for_record(Body&& body) const {
    placing([this] { return place(); }, body);
  }
  [[noreturn]] void past_end() const;

 private:
  bool fill();
  std::string name_;
  std::FILE* file_ = nullptr;
  std::vector<char> buffer_;
  std::string spill_;  // a line that runs over the end of the buffer
  size_t pos_ = 0, end_ = 0;
  bool eof_ = false;
  long line_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Writing

// One value of a layout write.
class Value {
 public:
  enum class Kind { Int, Real, Text };
  Value(int v) : kind_(Kind::Int), i_(v) {}
  Value(long v) : kind_(Kind::Int), i_(v) {}
  Value(long long v) : kind_(Kind::Int), i_(v) {}
  Value(float v) : kind_(Kind::Real), r_(v) {}
  Value(double v) : kind_(Kind::Real), r_(v) {}
  Value(const char* s) : kind_(Kind::Text), s_(s) {}
  Value(std::string_view s) : kind_(Kind::Text), s_(s) {}
  Value(const std::string& s) : kind_(Kind::Text), s_(s) {}
  Kind kind() const { return kind_; }
  int64_t int_value() const { return i_; }
  double real_value() const { return r_; }
  std::string_view text() const { return s_; }

 private:
  Kind kind_;
  int64_t i_ = 0;
  double r_ = 0;
  std::string_view s_;
};

// Formats one write operation: the lines it makes, without line ends.
std::vector<std::string> format_record(const Layout& layout, std::initializer_list<Value> values);
std::vector<std::string> format_record(const Layout& layout, const std::vector<Value>& values);

// Single fields of the record writer; the append forms add the field to a line.
std::string format_int(int64_t v, int width);
std::string format_real(double v, int width, int decimals);
void append_int(std::string& out, int64_t v, int width);
void append_real(std::string& out, double v, int width, int decimals);

// One item of a free-form line.
class Item {
 public:
  Item(const char* s) : text_(s) {}
  Item(std::string_view s) : text_(s) {}
  Item(const std::string& s) : text_(s) {}
  // A 32-bit integer: right-aligned in 12 columns.
  Item(int v) : text_(format_int(v, 12)) {}
  Item(long v) : text_(format_int(v, 12)) {}
  Item(long long v) : text_(format_int(v, 12)) {}
  // A single-precision real: right-aligned in 15 columns.
  Item(float v);
  const std::string& text() const { return text_; }

 private:
  friend Item byte_item(int64_t v);
  friend Item short_item(int64_t v);
  struct Raw {};
  Item(Raw, std::string s) : text_(std::move(s)) {}
  std::string text_;
};
// Integers that the model holds as 8-bit (5 columns) and 16-bit (7 columns) values.
Item byte_item(int64_t v);
Item short_item(int64_t v);

using FreeLine = std::vector<Item>;
std::string format_free(const FreeLine& items);

// A destination of lines: the console (LF line ends) or an output file (CR LF).
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void line(std::string_view text) = 0;

  void write(const Layout& layout, std::initializer_list<Value> values);
  void write(const Layout& layout, const std::vector<Value>& values);
  // A free-form line; no items gives an empty line.
  void say(const FreeLine& items = {});
  void blank(int n = 1) {
    for (int k = 0; k < n; ++k) line("");
  }
  // Writes the message lines and ends the run with a fatal stop.
  [[noreturn]] void stop(std::initializer_list<FreeLine> lines);

 private:
  std::string scratch_;  // the line being formatted
};

class Console : public LineSink {
 public:
  explicit Console(std::ostream& os) : os_(os) {}
  void line(std::string_view text) override;
  void flush();

 private:
  std::ostream& os_;
};

// An output file; replaces any file of the same name. Lines end with CR LF.
class OutputFile : public LineSink {
 public:
  OutputFile(const std::filesystem::path& dir, const std::string& name);
  ~OutputFile() override;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void line(std::string_view text) override;
  void close();
  const std::string& name() const { return name_; }

 private:
  void flush_buffer();
  std::string name_;
  std::FILE* file_ = nullptr;
  std::string buffer_;  // lines not yet handed to the file
  bool failed_ = false;
};

// Text helpers.
std::string pad(std::string_view s, size_t len);        // blank-padded or cut to len
std::string_view trim_right(std::string_view s);         // without trailing blanks

}  // namespace mirab65
