// The parts of STP60, the condensing of the reference-zone file, private to input/: the first
// read of the file (stp60_first_read.cpp), the assembly order and the second read
// (stp60_assembly.cpp), and the step itself with its work file (stp60.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "base/table.h"
#include "input/reference_counts.h"
#include "input/reference_read.h"
#include "model/strat_tables.h"
#include "model/work_files.h"
#include "record/input_file.h"
#include "record/read.h"

namespace mirab65::reference_file {

inline constexpr int kMaxReference = 4000;   // valid reference numbers are 0-4000
inline constexpr int kIgnoredAbove = 9000;   // records numbered above this are not part of the table
inline constexpr long kMaxCountedRecords = 99999;
inline constexpr int kCounts = 176;

// Where count k (1-176) of a record goes: children class, worker cell, person cell; cell 0 for
// the positions that hold no count.
struct CountCell {
  int children = 0, worker = 0, person = 0;
};

std::array<CountCell, kCounts + 1> count_cells();

struct ReferenceRecord {
  int number;
  long line;  // its line in the file
};

// A field that did not convert in a part of a record that only the assembly scan reads: the run
// ends when the scan reaches the record, and not at all if it never does.
struct Unread {
  long line;
  Diagnostic fault;  // what the record reader found, with its file and line
};

// The 56 household counts of one reference number being summed, in one row of floats:
// CNTW(1..12, c) at 13c + 1.., CNTP(1..16, c) at 26 + 17c + 1.. for children class c.
struct Sums {
  static int w_at(int c, int j) { return 13 * c + j; }
  static int p_at(int c, int j) { return 26 + 17 * c + j; }
  float w(int c, int j) const { return v[w_at(c, j)]; }
  float p(int c, int j) const { return v[p_at(c, j)]; }
  float v[60];
};
// Sums start at zero (zeroed memory for the table of all reference numbers).
using SumsTable = std::vector<Sums, ZeroedAllocator<Sums>>;

// Where each count of a record is added among the floats of `Sums`: its worker cell and its
// person cell. A count that holds no cell goes to v[0], which no sum uses, twice.
struct CountPlace {
  uint16_t worker;  // offset of CNTW(worker, children) in Sums
  uint16_t person;  // offset of CNTP(person, children) in Sums
};
using CountPlaces = std::array<CountPlace, kCounts>;

CountPlaces count_places(const std::array<CountCell, kCounts + 1>& cells);

// Adds the counts of one record to its cells, in column order, each to its worker cell and then
// its person cell. Only the counts that are not 0 are given: a 0 changes no sum (the sums are
// never -0).
void add_record(const CountPlaces& places, const uint8_t* field, const int32_t* value, int n, Sums& sums);
void add_record(const CountPlaces& places, const NonZeroCounts& counts, Sums& sums);

// The counts of a record through the record reader, which names any error (there are then no
// counts).
bool read_counts_in_full(std::string_view line, const InputFile& in, Record& rec, NonZeroCounts& counts,
                         std::optional<Diagnostic>& error);

// The counts of a record: the usual right-aligned numbers directly, anything else in full.
bool read_counts(std::string_view line, const InputFile& in, Record& rec, NonZeroCounts& counts,
                 std::optional<Diagnostic>& error);

// What the first read of the file finds: every record's reference number, and for every
// reference number the sums of its records' counts in file order. NUMREC counts the records of
// each number within the first 99999 records; the counting reads nothing but their numbers.
struct FirstRead {
  Table<int, 1> NUMREC{"NUMREC", {{{0, kMaxReference}}}};
  int MAXREC = 0;
  std::vector<ReferenceRecord> records;
  std::vector<Unread> unread;  // in line order
  SumsTable in_file_order = SumsTable(kMaxReference + 1);
};

// The first read: every record's number and the sums of each number in file order; what the
// checker asks of each line goes to `kept` where it is given.
void first_read(InputFile& in, const CountPlaces& places, FirstRead& f, ReferenceRead* kept);

// Assembly order. Reference numbers are taken in increasing order; the records of a number are
// added in the order a cyclic scan of the file meets them, starting after the last record taken
// for the previous number. The single-precision sums depend on that order. Where it is the file
// order of all the number's records (always so in a file sorted by reference number) the sums of
// the first read stand; the other numbers are summed again from a second read.
//
// The records of reference number r are positions[start[r]] up to positions[start[r + 1]] in file
// order; those it takes are order[start[r]] onwards, NUMREC(r) of them (never more than it has).
struct Assembly {
  std::vector<size_t> start;   // by reference number, and one past the last
  std::vector<size_t> order;   // positions in f.records, in the order taken
  std::vector<char> again;     // by reference number: 1 when summed again
  bool second_read = false;

  std::span<const size_t> taken(const FirstRead& f, int IREF) const {
    return {order.data() + start[static_cast<size_t>(IREF)], static_cast<size_t>(f.NUMREC(IREF))};
  }
};

Assembly assembly_order(const FirstRead& f);

// The sums of the reference numbers summed again, in assembly order, from a second read of the
// file.
SumsTable second_read(InputFile& in, const CountPlaces& places, const FirstRead& f, const Assembly& a);

// The scan in assembly order, and one STP60.TEM record per reference number with households, in
// increasing order. The scan reads every line from where it stands up to the record it takes,
// going round from the end of the file to its start (the lines before its position it has read
// already); a field there that did not convert ends the run.
void write_seeds(const FirstRead& f, const Assembly& a, const SumsTable& in_scan_order,
                 std::vector<WorkFiles::Seed>& seeds);

}  // namespace mirab65::reference_file
