// Checks of single records against the layouts that read them: what the reading rules do with a
// tab, with characters in columns no field reads, with text beyond the record, with a field that
// will not convert and with integer fields that run into each other.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/findings.h"
#include "base/errors.h"
#include "record/layout.h"
#include "record/read.h"

namespace mirab65::check {

// The columns of a record as one or more layouts read it (a file that two steps read, each with
// its own layout, is read in the columns of both).
class RecordColumns {
 public:
  // `typed`: column 1 holds the record's type, which the reader looks at before the layout.
  RecordColumns(std::initializer_list<const Layout*> layouts, std::string description, bool typed = false);

  // The checks of the record on `line` of `where` that need no conversion and no other line:
  // tabs, blanks between the digits of one number, integer fields that run into each other.
  // `line` is the line as read; the record is its first `width()` columns. (What stands in the
  // columns no field reads is judged against the file's other lines: FileShape.)
  void check(Findings& out, const Where& where, std::string_view line) const;
  // Whether every numeric field of the record converts, by the quick readings of the record reader
  // where they can tell and by its general rules otherwise. Where a field does not, one finding
  // per such field says the run will stop there, and the result is false.
  bool converts(Findings& out, const Where& where, std::string_view line) const;
  // Reads the record with each of its layouts, into `rec` with the first. Where a field does not
  // convert, one finding per such field says the run will stop there, and the result is false.
  bool parse(Findings& out, const Where& where, std::string_view line, Record& rec) const;

  size_t width() const { return read_.size(); }

 private:
  friend class FileShape;
  struct Field {
    const Layout* layout;
    Layout::Kind kind;
    int first, width, decimals;  // 0-based first column
  };
  // check() on a line without a tab; `may_split`: some numeric field of it holds a blank after a
  // character (without one, no number has a blank inside); `may_run`: an integer field that
  // follows another begins with a digit (without one, no two run into each other).
  void check_fields(Findings& out, const Where& where, std::string_view line, bool may_split, bool may_run) const;
  // The integer fields of the line that run into each other, but for the pairs of `adjacent_`
  // whose `full` is 1 (none where it is null).
  void check_runs(Findings& out, const Where& where, std::string_view line, const std::vector<char>* full) const;
  // Whether the two fields of pair `pair` of `adjacent_` are both full of digits in `line`; of any pair.
  bool run_together(std::string_view line, size_t pair) const;
  bool any_run_together(std::string_view line) const;
  // converts() where `plain` tells whether every column of the fields of fewer than ten columns
  // holds a digit or a blank, or in a real field a point, and `points` whether a real field of
  // fewer than ten columns may hold more than one point (false: each holds at most one).
  bool converts(Findings& out, const Where& where, std::string_view line, bool plain, bool points) const;
  void report_conversions(Findings& out, const Where& where, std::string_view line) const;
  // A message for each numeric field that will not convert.
  std::vector<std::string> conversion_errors(const Where& where, std::string_view line) const;

  std::string description_;  // what the record is, for the messages ("household record")
  std::vector<const Layout*> layouts_;
  std::vector<char> read_;   // by column: 1 when some field reads it
  std::vector<int> field_at_;  // by column: the numeric field (index into fields_) that reads it; -1 for none
  std::vector<unsigned char> keep_;     // by column: 3 inside a numeric field after its first column, else 0
  std::vector<unsigned char> numeric_;  // by column: 3 in a numeric field, else 0
  // By column, in whole blocks of columns that take in the column after the record: the bits of
  // what the column is, for the look at a whole line at once (see records.cpp).
  std::vector<unsigned char> kinds_;
  std::vector<Field> fields_;
  std::vector<std::pair<size_t, size_t>> skipped_;  // runs of columns no field reads: [first, end)
  std::vector<std::pair<size_t, size_t>> adjacent_;  // integer fields that touch: indexes into fields_
  // By column: 1 in an integer / a real field of fewer than 10 columns.
  std::vector<unsigned char> integer_, real_;
  std::vector<size_t> reals_;                        // those real fields
  std::vector<size_t> other_numeric_;                // the other numeric fields: wider ones
  bool ends_in_text_ = false;  // the last field is a text: a longer line only makes it longer
};

// The lines of one kind of record of one file, judged against each other: what the lines of a file
// carry in the columns that no field reads (a code, a label, a name, the commas of a spreadsheet),
// on every line or on some, is that file's convention. A line with a digit in such a column is
// taken for shifted only where reading it shifted by a few columns, from some field on, fits the
// file's profile of its columns (how many of its lines hold a blank, a digit or another character there) clearly better than the
// line as it stands, at more than one field. Apart from a shift: a number that runs on into a
// column that nearly none of the file's lines fill, or a field left blank where they fill it with
// a digit beside it in such a column.
class FileShape {
 public:
  explicit FileShape(const RecordColumns& columns);
  // The record's own checks (RecordColumns::check), and the line taken into the file's shape.
  void check(Findings& out, const Where& where, std::string_view line);
  // check(), then RecordColumns::converts for the same line, in one look at its columns.
  bool check_converts(Findings& out, const Where& where, std::string_view line);
  // The lines that stand apart from the file's shape, once all are read.
  void finish(Findings& out) const;

 private:
  // check(); `seen` the bits of the look at its columns. False for a line with a tab, which is
  // not looked at.
  bool take(Findings& out, const Where& where, std::string_view line, unsigned* seen);
  // By column: the log of the share of the file's lines with a blank, a digit, another character there.
  using Profile = std::vector<std::array<double, 3>>;
  // Where `line` reads clearly better shifted against the file's profile: the finding's words, or "".
  std::string shifted(std::string_view line, const Profile& profile) const;
  // A digit beside a field in a column that nearly none of the file's lines fill: the finding's
  // kind and words, or empty.
  std::pair<std::string, std::string> beside(std::string_view line) const;
  // Lines with a non-blank in `column`.
  long filled(size_t column) const { return filled_[column] + recent_[column]; }
  // Lines with a digit in `column`.
  long digits(size_t column) const { return digits_[column] + recent_digits_[column]; }
  const RecordColumns& columns_;
  long lines_ = 0;
  // By column of the record and the first after it: lines with a non-blank there, counted a line
  // at a time in `recent_` and taken into `filled_` before `recent_` can overflow. (A field is
  // taken as filled where its last column is: numbers stand right-aligned.)
  std::vector<long> filled_;
  std::vector<unsigned char> recent_;
  std::vector<long> digits_;  // likewise the lines with a digit there
  std::vector<unsigned char> recent_digits_;
  int pending_ = 0;  // the lines counted in `recent_`
  std::vector<unsigned char> text_;  // the line in hand: a blank, the record and the column after it, blanks
  struct Suspect {
    Where where;
    std::string line;
  };
  // Lines with a digit in a column no field reads, or a blank after a character inside a number:
  // the lines that a shifted reading may fit better, judged once the profile is complete.
  std::vector<Suspect> suspects_;
  // Lines with a digit in the first column of an integer field that follows another: two numbers
  // that may run into each other, judged once it is known whether the file's lines fill the first
  // of them full width (a sector code of three digits before a zone number of four is the file's
  // way, not a slip).
  std::vector<Suspect> runs_;
};

// "column 7" or "columns 7-12" (1-based).
std::string columns_text(int first, int width);

}  // namespace mirab65::check
