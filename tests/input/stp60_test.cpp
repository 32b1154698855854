// STP60 on a state: the reference number rule, where each household count goes, the order of
// the records and of the single-precision sums, STP60.TEM byte for byte, and the stops.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "input/input.h"
#include "record/read.h"
#include "model/state.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65 {
namespace {

using testing::TempDir;
using testing::num;

// A reference-zone record: columns 26-30 as given, then the 176 counts, count k in columns
// 21 + 10k to 30 + 10k; the counts not given are 0.
std::string record(const std::string& columns26to30, const std::map<int, long>& counts) {
  std::string s = std::string(25, ' ') + columns26to30;
  for (int k = 1; k <= 176; ++k) {
    auto it = counts.find(k);
    s += num(it == counts.end() ? 0 : it->second, 10);
  }
  return s + "\n";
}
std::string record(int number, const std::map<int, long>& counts) { return record(num(number, 5), counts); }

// An STP60.TEM record: the reference number, then TEM(1-56), the values given as printed.
std::string tem(int number, const std::map<int, std::string>& values) {
  std::string s = num(number, 5);
  for (int k = 1; k <= 56; ++k) {
    auto it = values.find(k);
    s += it == values.end() ? "  0.00" : it->second;
  }
  return s + "\r\n";
}

class Stp60 : public ::testing::Test {
 protected:
  TempDir dir;
  std::ostringstream console;
  State s{dir.path(), console};
  Where place;  // the file and line the last diagnostic carries

  Stp60() { s.files.FSTP60 = "STP60XY.SYN "; }

  std::string run(const std::string& file) {
    dir.put("STP60XY.SYN", file);
    STP60(s);
    write_held_seeds(s);  // the file as a stop after this step leaves it
    return dir.get("STP60.TEM");
  }

  std::string diagnostic(const std::string& file) {
    dir.put("STP60XY.SYN", file);
    try {
      STP60(s);
    } catch (const Diagnostic& d) {
      place = {d.file(), d.line()};
      return d.what();
    }
    ADD_FAILURE() << "no diagnostic";
    return "";
  }
};

// ---------------------------------------------------------------------------------------------
// Reference numbers

TEST_F(Stp60, ReferenceNumberComesFromColumns27To30WhenColumn30HoldsADigit) {
  struct Case {
    const char* columns;  // 26-30
    int number;
  };
  const Case cases[] = {
      {"    7", 7},     // blank 26-29, digit in 30
      {"  12X", 12},    // letter in 30: columns 26-29
      {"   12", 12},
      {"1234 ", 1234},  // blank 30: columns 26-29
      {"12345", 2345},  // column 26 is not read when column 30 holds a digit
      {"3999.", 3999},
      {" 4000", 4000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(record(c.columns, {{104, 5}})), tem(c.number, {{5, "100.00"}, {30, "100.00"}})) << c.columns;
  }
}

TEST_F(Stp60, RecordsNumberedAbove9000AreIgnored) {
  std::string file = record(9001, {{86, 7}}) + record(2, {{104, 1}}) + record(9999, {{104, 5}, {86, 3}}) +
                     record("99999", {{86, 1}});
  EXPECT_EQ(run(file), tem(2, {{5, "100.00"}, {30, "100.00"}}));
}

TEST_F(Stp60, NumbersFrom4001To9000AndNegativeNumbersEndTheRunNamingNUMREC) {
  for (const char* columns : {" 4001", " 9000", "   -1", "  -15", "-12 X"}) {
    std::string d = diagnostic(record(1, {{86, 1}}) + record(columns, {{86, 1}}));
    EXPECT_NE(d.find("table NUMREC "), std::string::npos) << columns << ": " << d;
  }
}

// ---------------------------------------------------------------------------------------------
// Cells

TEST_F(Stp60, EachCountGoesToOneWorkerCellAndOnePersonCellOfItsChildrenClass) {
  // Position in the record, then the TEM index of its worker cell and of its person cell
  // (without children: worker cell j is TEM(j), person cell j TEM(24 + j); with children:
  // TEM(12 + j) and TEM(40 + j)).
  struct Case {
    int position, worker, person;
  };
  const Case cases[] = {
      {5, 13, 42},    // with children, 2 persons, 0 autos, 0 workers
      {19, 24, 54},   // with children, 2 persons, 3+ autos, 2 workers
      {22, 13, 43},   // with children, 3 persons, 0 autos, 0 workers
      {40, 24, 55},   // with children, 3 persons, 3+ autos, 3+ workers
      {46, 15, 44},   // with children, 4 persons, 0 autos, 3+ workers
      {67, 15, 44},   // with children, 5+ persons, 0 autos, 3+ workers
      {82, 24, 56},   // with children, 5+ persons, 3+ autos, 3+ workers
      {86, 1, 25},    // without children, 1 person, 0 autos, 0 workers
      {96, 11, 37},   // without children, 1 person, 3+ autos, 1 worker
      {104, 5, 30},   // without children, 2 persons, 1 auto, 1 worker
      {128, 9, 35},   // without children, 3 persons, 2 autos, 2 workers
      {149, 9, 36},   // without children, 4 persons, 2 autos, 2 workers
      {160, 3, 28},   // without children, 5+ persons, 0 autos, 2 workers
      {176, 12, 40},  // without children, 5+ persons, 3+ autos, 3+ workers
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(record(3, {{c.position, 12}})), tem(3, {{c.worker, "100.00"}, {c.person, "100.00"}}))
        << "position " << c.position;
  }
}

TEST_F(Stp60, CountsInPositionsThatHoldNoCellAreNotAdded) {
  const int unused[] = {1,   2,   3,   4,   8,   12,  16,  20,  21,  26,  31,  36,  41,  42,  47,  52,
                        57,  62,  63,  68,  73,  78,  83,  84,  85,  88,  91,  94,  97,  98,  102, 106,
                        110, 114, 115, 120, 125, 130, 135, 136, 141, 146, 151, 156, 157, 162, 167, 172};
  std::string file;
  int number = 1;
  for (int k : unused) file += record(number++, {{k, 25}});
  std::map<int, long> all;
  for (int k : unused) all[k] = 1000;
  all[104] = 1;
  all[86] = 3;
  file += record(number, all);
  EXPECT_EQ(run(file), tem(number, {{1, " 75.00"}, {5, " 25.00"}, {25, " 75.00"}, {30, " 25.00"}}));
}

TEST_F(Stp60, PercentagesAreRoundedToTwoDecimals) {
  EXPECT_EQ(run(record(1, {{86, 1}, {104, 2}}) + record(2, {{86, 1}, {104, 1}, {176, 1}})),
            tem(1, {{1, " 33.33"}, {5, " 66.67"}, {25, " 33.33"}, {30, " 66.67"}}) +
                tem(2, {{1, " 33.33"}, {5, " 33.33"}, {12, " 33.33"}, {25, " 33.33"}, {30, " 33.33"}, {40, " 33.33"}}));
}

// The percentages STP60 keeps for the stratification are, bit for bit, what a read of the
// written records gives: two decimals rounded half to even from the exact single-precision value
// (1/8 = 12.5% of 1/100 and the like), signs kept (-0.00 reads as -0). A percentage whose field
// shows asterisks leaves nothing held: the file is written at once, and its read names the field.
TEST_F(Stp60, PercentagesHeldForTheStratificationAreThoseTheWrittenFileReadsBackAs) {
  std::string file;
  int number = 1;
  for (long a : {1L, 3L, 7L, -1L, 40000L})
    for (long b : {1L, 2L, 6L, 7L, 9L, 11L, 799L, 8000L})
      file += record(number++, {{86, a}, {87, b}, {104, b}, {105, -a}, {119, a + b}, {176, b}});
  const std::string written = run(file);
  ASSERT_TRUE(s.work.seeds_held);
  size_t line = 0, start = 0;
  for (const WorkFiles::Seed& seed : s.work.seeds) {
    const size_t end = written.find('\n', start);
    ASSERT_NE(end, std::string::npos);
    const std::string_view text(written.data() + start, end - 1 - start);
    float read[56];
    ASSERT_TRUE(read_plain_real_fields(text, 5, 6, 2, 56, read)) << text;
    for (size_t n = 0; n < 56; ++n) EXPECT_EQ(std::bit_cast<uint32_t>(seed.read[n]), std::bit_cast<uint32_t>(read[n])) << "record " << line << " field " << n;
    start = end + 1;
    ++line;
  }
  EXPECT_EQ(start, written.size());
  EXPECT_GT(line, 30u);

  // -100.00 needs seven columns.
  const std::string stars = run(record(1, {{86, 1}, {87, -2}}));
  EXPECT_FALSE(s.work.seeds_held);
  EXPECT_NE(stars.find("******"), std::string::npos) << stars;
}

TEST_F(Stp60, ZoneWithChildrenOnlyHasEmptyGroupsWithoutChildrenAndNoOnePersonCells) {
  // One household in every position that holds a with-children cell (5-82).
  std::map<int, long> counts;
  const int starts[] = {4, 21, 42, 63}, groups[] = {4, 5, 5, 5};
  for (int b = 0; b < 4; ++b)
    for (int a = 0; a <= 3; ++a)
      for (int w = 0; w <= groups[b] - 2; ++w) counts[starts[b] + 1 + a * groups[b] + w] = 1;
  ASSERT_EQ(counts.size(), 60u);
  // Worker cells per auto class: 4, 4 and 7 of the 60 households; person cells: 0, 3, 4 and 8.
  std::map<int, std::string> expected;
  for (int a = 0; a <= 3; ++a) {
    expected[13 + 3 * a] = "  6.67";
    expected[14 + 3 * a] = "  6.67";
    expected[15 + 3 * a] = " 11.67";
    expected[41 + 4 * a] = "  0.00";
    expected[42 + 4 * a] = "  5.00";
    expected[43 + 4 * a] = "  6.67";
    expected[44 + 4 * a] = " 13.33";
  }
  EXPECT_EQ(run(record(8, counts)), tem(8, expected));
}

// ---------------------------------------------------------------------------------------------
// Records

TEST_F(Stp60, RecordsOfAReferenceZoneAreGatheredWhateverTheirOrder) {
  std::string file = record(3, {{86, 1}}) + record(1, {{176, 4}}) + record(3, {{104, 3}}) + record(2, {{5, 9}});
  const std::string expected = tem(1, {{12, "100.00"}, {40, "100.00"}}) + tem(2, {{13, "100.00"}, {42, "100.00"}}) +
                               tem(3, {{1, " 25.00"}, {5, " 75.00"}, {25, " 25.00"}, {30, " 75.00"}});
  EXPECT_EQ(run(file), expected);
  // Reference number 0 is written only when it has records, and first.
  EXPECT_EQ(run(file + record(0, {{86, 2}})), tem(0, {{1, "100.00"}, {25, "100.00"}}) + expected);
}

TEST_F(Stp60, ReferenceZonesWithoutRecordsOrHouseholdsWriteNoRecord) {
  EXPECT_EQ(run(record(2, {{104, 1}}) + record(0, {{86, 1}})),
            tem(0, {{1, "100.00"}, {25, "100.00"}}) + tem(2, {{5, "100.00"}, {30, "100.00"}}));
  EXPECT_EQ(run(record(1, {}) + record(3, {{176, 2}}) + record(2, {}) + record(2, {})),
            tem(3, {{12, "100.00"}, {40, "100.00"}}));
}

TEST_F(Stp60, EmptyFileGivesAnEmptyWorkFile) {
  EXPECT_EQ(run(""), "");
  EXPECT_TRUE(dir.has("STP60.TEM"));
  EXPECT_EQ(run(record(9500, {{86, 1}})), "");
}

TEST_F(Stp60, MissingFileStopsNamingIt) {
  EXPECT_THROW(STP60(s), FatalStop);
  EXPECT_EQ(console.str(), " FILESTP60XY.SYN NOT PRESENT\n ABNORMAL STOP\n");
}

TEST_F(Stp60, ConversionErrorsNameTheFileLineAndColumns) {
  std::string bad_count = record(2, {{104, 1}});
  bad_count.replace(21 + 10 * 5 - 1, 10, "      1.5 ");  // count 5, columns 71-80
  std::string d = diagnostic(record(1, {{86, 1}}) + bad_count);
  EXPECT_NE(d.find("STP60XY.SYN:2: columns 71-80"), std::string::npos) << d;

  d = diagnostic(record("  1x3", {{86, 1}}));
  EXPECT_NE(d.find("STP60XY.SYN:1: columns 27-30"), std::string::npos) << d;
}

// Counts in every form a field may take, each in a run of zeros and beside other counts: the
// seeds are those of the same values written as plain right-aligned numbers.
TEST_F(Stp60, CountsOfEveryFormReadAsTheirValues) {
  const char* const forms[] = {"         0", "         7", "        42", "       123", "  12345678", " 123456789",
                               "        -5", "        +3", "5         ", "    1 2   ", "          ", "0000000009",
                               "       0 0", "       -12"};
  // Positions of cells (see the block table): in a group of four zeros, at the start and the end
  // of the record, and beside one another.
  const int places[] = {5, 6, 23, 88, 100, 176};
  std::string odd, plain;
  int line = 0;
  for (const char* form : forms) {
    for (int place : places) {
      ++line;
      std::string r = record(line, {{86, 3}, {125, 1}});
      r.replace(20 + 10 * place, 10, form);
      std::map<int, long> values{{86, 3}, {125, 1}};
      values[place] = read_int_field(form, Where{"form", 0}, 1);
      odd += r;
      plain += record(line, values);
    }
  }
  const std::string from_plain = run(plain);
  EXPECT_EQ(run(odd), from_plain);
  EXPECT_NE(from_plain, "");
}

// The counting pass reads only reference numbers; counts are converted when the assembly scan
// reads their record, and a record that the scan never reaches is never converted.
TEST_F(Stp60, CountsAreConvertedOnlyWhereTheScanReadsThem) {
  std::string bad = record(9999, {{104, 1}});
  bad.replace(21 + 10 * 5 - 1, 10, "     TOTAL");
  // Sorted: the scan stops after reference zone 2 and never reads the trailing record.
  EXPECT_EQ(run(record(1, {{86, 1}}) + record(2, {{104, 1}}) + bad),
            tem(1, {{1, "100.00"}, {25, "100.00"}}) + tem(2, {{5, "100.00"}, {30, "100.00"}}));
  // Between two needed records the scan reads it; the diagnostic carries the record's file and
  // line as the reader gave them.
  std::string d = diagnostic(record(1, {{86, 1}}) + bad + record(2, {{104, 1}}));
  EXPECT_NE(d.find("STP60XY.SYN:2: columns 71-80"), std::string::npos) << d;
  EXPECT_EQ(place.text(), "STP60XY.SYN:2");
  // Unsorted: the scan for zone 2 runs on past zone 1 to the end of the file and reads it.
  d = diagnostic(record(2, {{104, 1}}) + record(1, {{86, 1}}) + bad);
  EXPECT_NE(d.find("STP60XY.SYN:3: columns 71-80"), std::string::npos) << d;
  EXPECT_EQ(place.text(), "STP60XY.SYN:3");
  // A reference number that does not convert is found by the counting pass, before any count.
  std::string bad_count = record(1, {{86, 1}});
  bad_count.replace(21 + 10 * 5 - 1, 10, "         x");
  d = diagnostic(bad_count + record(2, {{104, 1}}) + record("  1x3", {{86, 1}}));
  EXPECT_NE(d.find("STP60XY.SYN:3: columns 27-30"), std::string::npos) << d;
}

// ---------------------------------------------------------------------------------------------
// The order of the sums

// The reference zone assembly written out literally: count the records of each number in a
// first pass of at most 99999 records, then take the numbers in increasing order, scanning the
// file onward from where the previous number's last record was found and starting again from
// the first record at the end of the file, adding each record's counts in single precision as
// the scan meets it.
struct RefRecord {
  int number;
  std::map<int, long> counts;
};

struct CellOf {
  int children = -1, worker = 0, person = 0;
};

std::array<CellOf, 177> cells_by_position() {
  struct Block {
    int children, persons, start, group;
  };
  const Block blocks[] = {{1, 2, 4, 4},  {1, 3, 21, 5},  {1, 4, 42, 5},  {1, 5, 63, 5}, {0, 1, 85, 3},
                          {0, 2, 98, 4}, {0, 3, 115, 5}, {0, 4, 136, 5}, {0, 5, 157, 5}};
  std::array<CellOf, 177> cells{};
  for (const Block& b : blocks)
    for (int a = 0; a <= 3; ++a)
      for (int w = 0; w <= b.group - 2; ++w)
        cells[b.start + 1 + a * b.group + w] = {b.children, 3 * a + (w < 2 ? w : 2) + 1, 4 * a + (b.persons < 4 ? b.persons : 4)};
  return cells;
}

struct Sums {
  float w[13][2] = {};
  float p[17][2] = {};
  void add(const RefRecord& r) {
    static const auto cells = cells_by_position();
    for (const auto& [k, n] : r.counts) {
      const CellOf& c = cells[k];
      if (c.children < 0) continue;
      w[c.worker][c.children] += static_cast<float>(n);
      p[c.person][c.children] += static_cast<float>(n);
    }
  }
  std::string line(int number) const {
    float total[4] = {};
    for (int c = 0; c <= 1; ++c) {
      for (int j = 1; j <= 12; ++j) total[c] += w[j][c];
      for (int j = 1; j <= 16; ++j) total[2 + c] += p[j][c];
    }
    for (float& t : total)
      if (t == 0.0f) t = 1.0f;
    std::vector<float> values;
    for (int c = 0; c <= 1; ++c)
      for (int j = 1; j <= 12; ++j) values.push_back(w[j][c] * 100.0f / total[c]);
    for (int c = 0; c <= 1; ++c)
      for (int j = 1; j <= 16; ++j) values.push_back(p[j][c] * 100.0f / total[2 + c]);
    float sum = 0;
    std::string s = num(number, 5);
    for (float v : values) {
      sum += v;
      char b[32];
      std::snprintf(b, sizeof b, "%6.2f", static_cast<double>(v));
      s += b;
    }
    return sum > 0.0f ? s + "\r\n" : "";
  }
};

std::string literal_scan(const std::vector<RefRecord>& file) {
  std::map<int, int> numrec;
  int maxrec = 0;
  for (size_t r = 0; r < file.size() && r < 99999; ++r) {
    if (file[r].number > 9000) continue;
    ++numrec[file[r].number];
    maxrec = std::max(maxrec, file[r].number);
  }
  std::string out;
  Sums sums;
  size_t next = 0;
  for (int iref = 0;;) {
    if (numrec[iref] == 0) {
      out += sums.line(iref);
      sums = Sums{};
      if (++iref > maxrec) break;
      continue;
    }
    if (next == file.size()) next = 0;
    const RefRecord& r = file[next++];
    if (r.number != iref) continue;
    --numrec[iref];
    sums.add(r);
  }
  return out;
}

// The same table with each reference zone's records added in file order.
std::string file_order(const std::vector<RefRecord>& file) {
  std::map<int, Sums> sums;
  for (const RefRecord& r : file)
    if (r.number <= 9000) sums[r.number].add(r);
  std::string out;
  for (const auto& [number, s] : sums) out += s.line(number);
  return out;
}

std::string text(const std::vector<RefRecord>& file) {
  std::string s;
  for (const RefRecord& r : file) s += record(r.number, r.counts);
  return s;
}

TEST_F(Stp60, UnsortedFileSumsInScanOrder) {
  // Large counts that cancel and small ones that a large partial sum swallows: each reference
  // zone's single-precision cell sums depend on the order in which its records are added.
  const long big = 536870912;  // 2^29: a float sum near it moves in steps of 64
  std::mt19937 rng(20240613);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  int differs = 0;
  for (int trial = 0; trial < 6; ++trial) {
    std::vector<RefRecord> file;
    for (int number = 0; number <= 9; ++number) {
      if (number == 4) continue;  // a reference number without records
      file.push_back({number, {{86, big}, {82, 16777216 + 2 * pick(50) + 1}}});
      file.push_back({number, {{86, -big}, {104, 1 + pick(60)}}});
      int more = 1 + pick(4);
      for (int m = 0; m < more; ++m)
        file.push_back({number, {{86, 1 + pick(40)}, {104, 1 + pick(40)}, {82, 16777216 + 2 * pick(50) + 1},
                                 {5, 1 + pick(9)}, {67, 16777216 + pick(1000)}}});
    }
    file.push_back({9500, {{86, 7}}});
    for (size_t i = file.size() - 1; i > 0; --i) std::swap(file[i], file[static_cast<size_t>(pick(static_cast<int>(i + 1)))]);
    const std::string expected = literal_scan(file);
    EXPECT_EQ(run(text(file)), expected) << "trial " << trial;
    if (expected != file_order(file)) ++differs;
  }
  // The files are such that adding in file order instead of scan order shows in the output.
  EXPECT_GE(differs, 3);
}

TEST_F(Stp60, OnlyTheFirst99999RecordsAreCounted) {
  // Reference zone 3 is counted once, in record 1; the scan for it starts after record 2 and
  // takes record 100000. Records after the 99999th are not counted, so zone 5 gets no record
  // and number 4500 is no error.
  std::vector<RefRecord> file{{3, {{86, 1}}}, {2, {{104, 1}}}};
  std::string text_file = record(3, {{86, 1}}) + record(2, {{104, 1}});
  const std::string filler = std::string(25, ' ') + " 9999\n";
  for (int r = 3; r <= 99999; ++r) {
    text_file += filler;
    file.push_back({9999, {}});
  }
  text_file += record(3, {{176, 1}}) + record(4500, {{86, 1}}) + record(5, {{5, 1}});
  file.push_back({3, {{176, 1}}});
  file.push_back({4500, {{86, 1}}});
  file.push_back({5, {{5, 1}}});
  const std::string expected = tem(2, {{5, "100.00"}, {30, "100.00"}}) + tem(3, {{12, "100.00"}, {40, "100.00"}});
  ASSERT_EQ(literal_scan(file), expected);
  EXPECT_EQ(run(text_file), expected);
}

}  // namespace
}  // namespace mirab65
