// READRATE on a state: what each record type stores, the production record's worker, person,
// airport and hotel/motel forms, the D record's curve family, what is reset and what carries
// over between alternatives, and the diagnostics.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

#include "model/state.h"
#include "stratify/stratify.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65 {
namespace {

using testing::TempDir;
using testing::num;

// P record: purpose, children class, autos in 2-19, column 20 blank, rates from column 21.
std::string P(int p, int k, int a, const std::string& rates = " 1.100 2.200 3.300 4.400 5.500", char type = 'P') {
  // Each subscript takes a six-column field after the type letter, so the literal blank lands in
  // column 20 and the first rate fills columns 21-26. A shorter rate string leaves the remaining
  // fields of the record empty.
  return std::string(1, type) + num(p, 6) + num(k, 6) + num(a, 6) + " " + rates + "\n";
}
// A or O record: purpose in 2-7, area type in 8-10, column 11 blank, seven rates from 12.
std::string AO(char type, int p, int t, const std::string& rates = " 0.100 0.200 0.300 0.400 0.500 0.600 0.700") {
  return std::string(1, type) + num(p, 6) + num(t, 3) + " " + rates + "\n";
}
// V record: children class in 2-6, three averages from 7.
std::string V(int k, const std::string& averages = " 1.50000 1.25000 2.75000", char type = 'V') {
  // The averages are eight columns wide, so they lie in columns 7-14, 15-22 and 23-30.
  return std::string(1, type) + num(k, 5) + averages + "\n";
}
// D record: the one-column fields 6, 10, 14 and 18, then four coefficients from 19.
std::string D(const char fields[4], const std::string& coefficients = "  1.000000  2.000000  3.000000  4.000000",
              char type = 'D') {
  // The four characters are placed one by one between runs of blanks, which keeps each in its own
  // column. The array parameter is really a pointer, so a caller has to pass at least four
  // characters, with blanks standing for unfilled columns.
  return std::string(1, type) + "    " + fields[0] + "   " + fields[1] + "   " + fields[2] + "   " + fields[3] +
         coefficients + "\n";
}

using Index = std::array<int, 3>;

// Every element of a three-subscript table equals `others` except the ones listed.
void expect_table(const Table<float, 3>& t, const std::map<Index, float>& set, float others = 0.0f) {
  // The loops take their limits from the table itself, so every cell it holds is compared,
  // including those that no record in the test addresses.
  for (int i = t.bounds(0).lo; i <= t.bounds(0).hi; ++i)
    for (int j = t.bounds(1).lo; j <= t.bounds(1).hi; ++j)
      for (int k = t.bounds(2).lo; k <= t.bounds(2).hi; ++k) {
        auto it = set.find({i, j, k});
        // The comparison is exact. An expected literal such as 1.1f is the float nearest to 1.1,
        // so the value read has to be rounded to that same float.
        EXPECT_EQ(t(i, j, k), it == set.end() ? others : it->second) << t.name() << "(" << i << "," << j << "," << k << ")";
      }
}

void expect_table(const Table<float, 1>& t, const std::map<int, float>& set, float others = 0.0f) {
  for (int i = t.bounds(0).lo; i <= t.bounds(0).hi; ++i) {
    auto it = set.find(i);
    EXPECT_EQ(t(i), it == set.end() ? others : it->second) << t.name() << "(" << i << ")";
  }
}

// Fixture that keeps one state over all reads of a test. Calling read() twice therefore behaves
// like two alternatives in one run, which is what the carry-over tests rely on.
class ReadRate : public ::testing::Test {
 protected:
  TempDir dir;
  std::ostringstream console;
  // Has to be declared after the directory and the console stream, because members are constructed
  // in order of declaration and the state takes both.
  State s{dir.path(), console};
  // A reference into the state, not a copy, so it shows the tables as the latest READRATE left
  // them.
  RateTables& r = s.rates;

  ReadRate() { s.files.FGRATEB = "GRATEBXY.SYN"; }

  void read(const std::string& file) {
    dir.put("GRATEBXY.SYN", file);
    READRATE(s);
  }

  // Returns the message of the diagnostic that reading the file raises. Without one it records a
  // failure and returns an empty string, so a caller's search in the result fails as well.
  std::string diagnostic(const std::string& file) {
    dir.put("GRATEBXY.SYN", file);
    try {
      READRATE(s);
    } catch (const Diagnostic& d) {
      return d.what();
    }
    ADD_FAILURE() << "no diagnostic for " << file;
    return "";
  }

  // The production and hotel/motel tables are all zero.
  void expect_no_production_rates() {
    expect_table(r.PRATEW, {});
    expect_table(r.PRATEP, {});
    for (auto* t : {&r.HMBRAT, &r.HMLRAT, &r.HMMRAT, &r.HOTRAT}) expect_table(*t, {});
  }
};

// ---------------------------------------------------------------------------------------------
// Reset and carry-over

TEST_F(ReadRate, RateTablesAreResetCurvesAveragesAndAirportRateCarryOver) {
  // The three curve records go to different families: class 0 vehicle curve 1 (blank class), class
  // 1 worker curve 2 and class 0 person curve 3.
  std::string full = P(1, 0, 0) + P(2, 1, 3) + P(3, 0, 5) + P(9, 0, 0, " 0.125") + AO('A', 4, 2) + AO('O', 7, 0) +
                     V(0) + V(1, " 2.00000 1.50000 4.00000") + D(" 1  ") + D("1 2 ") + D("0  3");
  read(full);
  // These two checks make sure that the first read stored something. Otherwise the zeros and the
  // carried-over values tested below would prove nothing.
  ASSERT_EQ(r.ENPRAT, 0.125f);
  ASSERT_EQ(r.HOTRAT(3), 5.5f);
  // Anything but a known record type is passed over: comments, blank lines, other letters.
  read("C ONLY COMMENTS\nc and lower case\n\n   \nX     1     0     0  9.999\nZ garbage 12x\n");
  expect_no_production_rates();
  expect_table(r.ARATE, {});
  expect_table(r.ORATE, {});
  EXPECT_EQ(r.ENPRAT, 0.125f);
  // The second file had no curve or average records, so these are still the values of the first
  // read.
  expect_table(r.VEHCV, {{{0, 1, 1}, 1.0f}, {{0, 1, 2}, 2.0f}, {{0, 1, 3}, 3.0f}, {{0, 1, 4}, 4.0f}});
  expect_table(r.WRKCV, {{{1, 2, 1}, 1.0f}, {{1, 2, 2}, 2.0f}, {{1, 2, 3}, 3.0f}, {{1, 2, 4}, 4.0f}});
  expect_table(r.PERCV, {{{0, 3, 1}, 1.0f}, {{0, 3, 2}, 2.0f}, {{0, 3, 3}, 3.0f}, {{0, 3, 4}, 4.0f}});
  expect_table(r.AVGV, {{0, 1.5f}, {1, 2.0f}});
  expect_table(r.AVGW, {{0, 1.25f}, {1, 1.5f}});
  expect_table(r.AVGP, {{0, 2.75f}, {1, 4.0f}});
}

TEST_F(ReadRate, ResetCoversTheWholeRangeOfEveryRateTable) {
  // Filling each table beforehand makes a reset that stops short of the last subscript show up as
  // a leftover 7.
  for (auto* t : {&r.PRATEW, &r.PRATEP, &r.ARATE, &r.ORATE}) t->fill(7.0f);
  for (auto* t : {&r.HMBRAT, &r.HMLRAT, &r.HMMRAT, &r.HOTRAT}) t->fill(7.0f);
  read("C\n");
  expect_no_production_rates();
  expect_table(r.ARATE, {});
  expect_table(r.ORATE, {});
}

// ---------------------------------------------------------------------------------------------
// Production records

TEST_F(ReadRate, WorkerPurposeRecordSetsThreeWorkerCellsOfItsAutoClass) {
  // A value no record in the test sets, so the check further down shows that worker records leave
  // the enplanement rate alone.
  r.ENPRAT = 9.0f;
  read(P(1, 1, 2, " 1.100 2.200 3.300 4.400 5.500", 'p'));
  // A worker record starts at cell 3 * autos + 1: 2 autos give cells 7, 8 and 9. The fourth and
  // fifth rates, 4.4 and 5.5, are stored nowhere.
  expect_table(r.PRATEW, {{{1, 7, 1}, 1.1f}, {{1, 8, 1}, 2.2f}, {{1, 9, 1}, 3.3f}});
  expect_table(r.PRATEP, {});
  for (auto* t : {&r.HMBRAT, &r.HMLRAT, &r.HMMRAT, &r.HOTRAT}) expect_table(*t, {});
  EXPECT_EQ(r.ENPRAT, 9.0f);

  read(P(7, 0, 0) + P(7, 0, 3, " 0.500 0.600 0.700"));
  // 0 autos give cells 1-3 and 3 autos cells 10-12. The cells of purpose 1 from the first read are
  // zero again because each read resets the table.
  expect_table(r.PRATEW, {{{7, 1, 0}, 1.1f}, {{7, 2, 0}, 2.2f}, {{7, 3, 0}, 3.3f},
                          {{7, 10, 0}, 0.5f}, {{7, 11, 0}, 0.6f}, {{7, 12, 0}, 0.7f}});
}

TEST_F(ReadRate, PersonPurposeRecordSetsFourPersonCellsOfItsAutoClass) {
  read(P(2, 1, 2));
  // A person record starts at cell 4 * autos + 1: 2 autos give cells 9-12. The fifth rate, 5.5, is
  // not stored.
  expect_table(r.PRATEP, {{{2, 9, 1}, 1.1f}, {{2, 10, 1}, 2.2f}, {{2, 11, 1}, 3.3f}, {{2, 12, 1}, 4.4f}});
  expect_table(r.PRATEW, {});

  read(P(12, 0, 0) + P(8, 1, 3));
  expect_table(r.PRATEP, {{{12, 1, 0}, 1.1f}, {{12, 2, 0}, 2.2f}, {{12, 3, 0}, 3.3f}, {{12, 4, 0}, 4.4f},
                          {{8, 13, 1}, 1.1f}, {{8, 14, 1}, 2.2f}, {{8, 15, 1}, 3.3f}, {{8, 16, 1}, 4.4f}});
}

TEST_F(ReadRate, AirportPurposeRecordSetsOnlyTheEnplanementRate) {
  struct Case {
    int k, a;
  };
  // The children class and autos are not used (and so cannot be out of range).
  for (const Case& c : {Case{0, 0}, Case{1, 4}, Case{7, 2}, Case{-1, -3}}) {
    // READRATE does not reset this rate, so it is cleared here. Otherwise a case that stored
    // nothing would pass on the value of the case before.
    r.ENPRAT = 0;
    read(P(9, c.k, c.a, " 0.250 2.200 3.300 4.400 5.500"));
    EXPECT_EQ(r.ENPRAT, 0.25f) << c.k << " " << c.a;
    expect_no_production_rates();
  }
}

TEST_F(ReadRate, RecordWithAHotelMotelMarkerSetsTheFourHotelMotelRatesOfItsPurpose) {
  struct Case {
    int p, k, a;
  };
  // Worker purposes from 7 autos on, the others from 5 autos on; the children class is not used.
  for (const Case& c : {Case{1, 0, 7}, Case{7, 4, 9}, Case{3, 1, 5}, Case{9, 0, 5}, Case{12, -2, 40}}) {
    // Purpose 9 with 5 autos is among the cases. The marker takes precedence over the airport form
    // there, so this value has to survive.
    r.ENPRAT = 3.0f;
    read(P(c.p, c.k, c.a));
    expect_table(r.HMBRAT, {{c.p, 1.1f}});
    expect_table(r.HMLRAT, {{c.p, 2.2f}});
    expect_table(r.HMMRAT, {{c.p, 3.3f}});
    // The fourth rate, 4.4, is skipped: the hotel table takes the fifth field.
    expect_table(r.HOTRAT, {{c.p, 5.5f}});
    expect_table(r.PRATEW, {});
    expect_table(r.PRATEP, {});
    EXPECT_EQ(r.ENPRAT, 3.0f) << c.p;
  }
}

TEST_F(ReadRate, RatesWithoutAPointHaveImpliedDecimals) {
  // Without a point, production and attraction rates have three implied decimals (1250 is 1.25),
  // averages five (150000 is 1.5) and curve coefficients six (1500000 is 1.5). A written point or
  // exponent overrides this: 12.5 stays 12.5 and 1.5E1 is 15.
  read(P(2, 0, 0, "  1250  -125 12.5  1.5E1     ") + AO('A', 1, 1, "   500     1  1.25") + V(0, "  150000    5000 2.5    ") +
       D(" 0  ", "   1500000      -025         5  1.5     "));
  expect_table(r.PRATEP, {{{2, 1, 0}, 1.25f}, {{2, 2, 0}, -0.125f}, {{2, 3, 0}, 12.5f}, {{2, 4, 0}, 15.0f}});
  expect_table(r.ARATE, {{{1, 1, 1}, 0.5f}, {{1, 2, 1}, 0.001f}, {{1, 3, 1}, 1.25f}});
  EXPECT_EQ(r.AVGV(0), 1.5f);
  EXPECT_EQ(r.AVGW(0), 0.05f);
  EXPECT_EQ(r.AVGP(0), 2.5f);
  expect_table(r.VEHCV, {{{0, 0, 1}, 1.5f}, {{0, 0, 2}, -0.000025f}, {{0, 0, 3}, 0.000005f}, {{0, 0, 4}, 1.5f}});
}

TEST_F(ReadRate, WholeRecordIsConvertedUnusedFieldsIncluded) {
  std::string d = diagnostic("C\n" + P(1, 0, 0, " 1.100 2.200 3.300 4.400 5.5x0"));
  EXPECT_NE(d.find("GRATEBXY.SYN:2: columns 45-50"), std::string::npos) << d;
  // Columns that no field covers are not read.
  read(std::string("A     3  2X 0.100\n") + "P     2     0     0Q 0.500\n");
  // The X stands in column 11 and the Q in column 20, the columns between the subscripts and the
  // rates.
  EXPECT_EQ(r.ARATE(3, 1, 2), 0.1f);
  EXPECT_EQ(r.PRATEP(2, 1, 0), 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Attraction, origin, average and curve records

TEST_F(ReadRate, AttractionAndOriginRecordsSetTheSevenVariablesOfAPurposeAndAreaType) {
  // The last record gives one rate only. Its other six variables read as zero, so the expected map
  // holds a single cell for purpose 1.
  read(AO('A', 12, 0) + AO('o', 8, 5, " 1.000 2.000 3.000 4.000 5.000 6.000 7.000") + AO('a', 1, 3, " 9.000"));
  const float tenths[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f};
  const float wholes[] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f};
  std::map<Index, float> a{{{1, 1, 3}, 9.0f}}, o;
  for (int v = 1; v <= 7; ++v) {
    // The variable is the middle subscript, between purpose and area type.
    a[{12, v, 0}] = tenths[v - 1];
    o[{8, v, 5}] = wholes[v - 1];
  }
  expect_table(r.ARATE, a);
  expect_table(r.ORATE, o);
}

TEST_F(ReadRate, AveragesOfBothChildrenClasses) {
  // Class 1 comes before class 0 here, so the record's own class decides the cell and not the
  // order in the file.
  read(V(1, " 2.00000 1.50000 4.00000", 'v') + V(0));
  expect_table(r.AVGV, {{0, 1.5f}, {1, 2.0f}});
  expect_table(r.AVGW, {{0, 1.25f}, {1, 1.5f}});
  expect_table(r.AVGP, {{0, 2.75f}, {1, 4.0f}});
}

TEST_F(ReadRate, CurveFamilyIsChosenByTheFilledColumns) {
  struct Case {
    const char* fields;  // columns 6, 10, 14, 18
    char type;
    Table<float, 3> RateTables::*family;
    int k, curve;
  };
  const Case cases[] = {
      {" 2  ", 'D', &RateTables::VEHCV, 0, 2},  // blank class is 0
      {"1   ", 'd', &RateTables::VEHCV, 1, 0},  // all curve columns blank: vehicle curve 0
      {"134 ", 'D', &RateTables::WRKCV, 1, 4},
      {"1  0", 'D', &RateTables::PERCV, 1, 0},  // person curve 0 is accepted
      {"0  4", 'D', &RateTables::PERCV, 0, 4},
      {"0123", 'D', &RateTables::WRKCV, 0, 2},  // columns 14 and 18 both filled: workers
  };
  for (const Case& c : cases) {
    // Curves carry over between reads of one state, so each case needs a new one. With a shared
    // state the curves of earlier cases would still be there.
    State fresh(dir.path(), console);
    fresh.files = s.files;
    dir.put("GRATEBXY.SYN", D(c.fields, "  1.000000  2.000000  3.000000  4.000000", c.type));
    READRATE(fresh);
    // All three families are compared. The chosen one has exactly four cells set and the other two
    // none, so a curve stored in the wrong family, or in two, fails.
    for (auto family : {&RateTables::VEHCV, &RateTables::WRKCV, &RateTables::PERCV}) {
      std::map<Index, float> set;
      if (family == c.family)
        for (int n = 1; n <= 4; ++n) set[{c.k, c.curve, n}] = static_cast<float>(n);
      expect_table(fresh.rates.*family, set);
    }
  }
}

TEST_F(ReadRate, CurveFieldHoldingASignOrALetterIsAConversionError) {
  struct Case {
    const char* fields;
    const char* column;
  };
  for (const Case& c : {Case{"-0  ", "column 6"}, Case{" +  ", "column 10"}, Case{"  x ", "column 14"},
                        Case{"   .", "column 18"}}) {
    // None of these characters is a digit, so a sign or a point alone does not count as zero in a
    // one-column field.
    std::string d = diagnostic("C\n" + D(c.fields));
    EXPECT_NE(d.find("GRATEBXY.SYN:2: " + std::string(c.column)), std::string::npos) << c.fields << ": " << d;
  }
}

TEST_F(ReadRate, LaterRecordOverwritesAnEarlierOne) {
  // The second record of each pair is shorter or has zeros. It replaces every value of the first,
  // and fields missing at its end are stored as zero instead of leaving the earlier value.
  read(AO('A', 5, 4) + AO('A', 5, 4, " 1.000") + P(2, 0, 1) + P(2, 0, 1, " 0.000 0.000 0.000 9.000") + V(1) +
       V(1, " 3.00000") + D("1   ") + D("1   ", "  5.000000"));
  EXPECT_EQ(r.ARATE(5, 1, 4), 1.0f);
  EXPECT_EQ(r.ARATE(5, 2, 4), 0.0f);
  EXPECT_EQ(r.PRATEP(2, 5, 0), 0.0f);
  EXPECT_EQ(r.PRATEP(2, 8, 0), 9.0f);
  EXPECT_EQ(r.AVGV(1), 3.0f);
  EXPECT_EQ(r.AVGW(1), 0.0f);
  EXPECT_EQ(r.VEHCV(1, 0, 1), 5.0f);
  EXPECT_EQ(r.VEHCV(1, 0, 2), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// Subscripts

TEST_F(ReadRate, IndexOutsideItsTableEndsTheRunNamingTheTable) {
  struct Case {
    std::string line;
    const char* table;
  };
  // The table named is the first one the record would be stored in: AVGV for averages, HMBRAT for
  // the hotel/motel form. Autos of 4 fit neither production table, since 3 * 4 + 1 = 13 exceeds
  // the 12 worker cells and 4 * 4 + 1 = 17 the 16 person cells. P(1, 0, 6) still names PRATEW,
  // because worker purposes take the hotel/motel form from 7 on.
  const Case cases[] = {
      {AO('A', 0, 1), "ARATE"},
      {AO('A', 13, 1), "ARATE"},
      {AO('A', 1, 6), "ARATE"},
      {AO('A', 1, -1), "ARATE"},
      {AO('A', 1, 256), "ARATE"},  // the area type is held whole, not wrapped to 0
      {AO('O', 13, 1), "ORATE"},
      {AO('O', 7, 6), "ORATE"},
      {V(2), "AVGV"},
      {V(-1), "AVGV"},
      {D("2   "), "VEHCV"},
      {D(" 5  "), "VEHCV"},
      {D("  5 "), "WRKCV"},
      {D("2 1 "), "WRKCV"},
      {D("   5"), "PERCV"},
      {D("9  1"), "PERCV"},
      {P(1, 0, -1), "PRATEW"},
      {P(1, 0, 4), "PRATEW"},
      {P(1, 0, 6), "PRATEW"},
      {P(7, 0, 4), "PRATEW"},
      {P(1, 2, 0), "PRATEW"},
      {P(7, -1, 1), "PRATEW"},
      {P(0, 0, 0), "PRATEP"},
      {"P           0     0  1.000\n", "PRATEP"},  // blank purpose reads 0
      {P(13, 0, 1), "PRATEP"},
      {P(2, 0, 4), "PRATEP"},
      {P(3, 0, -1), "PRATEP"},
      {P(2, 2, 0), "PRATEP"},
      {P(6, -1, 3), "PRATEP"},
      {P(13, 0, 5), "HMBRAT"},
      {P(0, 0, 5), "HMBRAT"},
      {P(-7, 0, 7), "HMBRAT"},
  };
  for (const Case& c : cases) {
    std::string d = diagnostic("C\n" + c.line);
    // The blank after the name makes the whole table name match, not just the beginning of a
    // longer one.
    EXPECT_NE(d.find("table " + std::string(c.table) + " "), std::string::npos) << c.line << d;
  }
}

TEST_F(ReadRate, MissingFileIsADiagnosticNamingIt) {
  try {
    READRATE(s);
    ADD_FAILURE() << "no diagnostic";
  } catch (const Diagnostic& d) {
    EXPECT_NE(std::string(d.what()).find("GRATEBXY.SYN"), std::string::npos) << d.what();
  }
  // The message travels in the exception only; nothing is printed on the way.
  EXPECT_EQ(console.str(), "");
}

}  // namespace
}  // namespace mirab65
