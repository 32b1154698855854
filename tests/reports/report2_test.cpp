// The statistics page that ends an alternative's report: the two household tables (cells with
// their fraction dropped, totals of the dropped cells), the region totals and ratios, and the
// closing of the report file.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "reports/reports.h"
#include "model/state.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65 {
namespace {

using testing::TempDir;
using testing::blanks;
using testing::crlf_lines;

// A statistics line: every label ends with 11 blanks and is right-aligned in 60 columns, so its
// text ends in column 49; the value stands in columns 61-69.
std::string stat(const std::string& text, const std::string& value9) {
  // A label may have at most 49 characters: text.size() is unsigned, so a longer one would wrap
  // the subtraction round to a huge count. The 16 characters of TOTAL POPULATION get 33 blanks in
  // front, and the whole line is 33 + 16 + 11 + 9 = 69 long.
  return blanks(49 - text.size()) + text + blanks(11) + value9;
}

// One report in a directory of its own. The order of the members matters: the state is built from
// dir and con, and report_file from dir, so both must be declared after them; destruction then
// runs the other way and the directory goes last.
struct ReportCase {
  TempDir dir;
  std::ostringstream con;
  std::unique_ptr<State> state = std::make_unique<State>(dir.path(), con);
  State& s = *state;

  // The same name is read back by page() and, padded with blanks to 12 characters, stored in FGEN
  // by the constructor.
  OutputFile report_file{dir.path(), "GENXY.OUT"};

  ReportCase() {
    s.files.FGEN = "GENXY.OUT   ";
    // A line already in the file shows that REPORT2 goes on writing where the file stands. It
    // comes back as the first expected line, with a blank in front, and shifts the page's own
    // lines by one.
    report_file.say({"EARLIER PAGES"});
  }
  // The page, written after the earlier pages; the file is then closed.
  void report2() {
    REPORT2(s, report_file);
    // page() and value() read the file by name, not through report_file, so it is closed before
    // either is called and no text is left waiting in a buffer.
    report_file.close();
  }
  std::vector<std::string> page() const { return crlf_lines(dir.get("GENXY.OUT")); }
  // The value columns of the statistics line whose label is `text`.
  std::string value(const std::string& text) const {
    // Only lines of the full 69 columns are looked at, and only the columns the label itself would
    // fill are compared. A label that is also the end of a longer one therefore matches both, and
    // the first such line on the page wins.
    for (const auto& l : page())
      if (l.size() == 69 && l.substr(49 - text.size(), text.size()) == text) return l.substr(60);
    // A label that is not found gives a text no value can equal, so the comparison in the test
    // fails and names the label.
    return "<no line " + text + ">";
  }
};

TEST(REPORT2, StatisticsPageLineByLine) {
  ReportCase c;
  State& s = c.s;
  PassValues& r = s.pass_values;
  StratValues& h = s.strat_values;
  PassTables& t = s.pass;
  // Households without (0) and with (1) children by worker cell 3a + w + 1.
  const float hhw0[12] = {10.9f, 5.9f, 0.5f, 20.2f, 30.7f, 1.0f, 0, 0, 0, 3.99f, 4.01f, 100};
  const float hhw1[12] = {1, 2, 3, 4.5f, 5.5f, 6.5f, 7, 8, 9, 0.1f, 0.9f, 1.9f};
  // Cell 4 is a = 1, w = 0, so hhw1[3] = 4.5 opens the second row of the right-hand table. That
  // row shows 4, 5, 6 and a total of 15; adding before dropping the fractions would give 16.5 and
  // show 16.
  for (int k = 1; k <= 12; ++k) {
    h.HHW(k, 0) = hhw0[k - 1];
    h.HHW(k, 1) = hhw1[k - 1];
  }
  // By person cell 4a + p.
  const float hhp0[16] = {1.5f, 2.5f, 3.5f, 4.5f, 10, 20, 30, 40, 0.99f, 0, 0, 0, 1000.7f, 0, 0, 1};
  const float hhp1[16] = {0, 0, 0, 0, 5, 5, 5, 5, 2.2f, 3.3f, 4.4f, 5.5f, 0, 0, 0, 7.7f};
  // Cell 9 is a = 2, p = 1. With children, that row holds 2.2, 3.3, 4.4 and 5.5 and totals 14,
  // where the undropped sum of 15.4 would show 15.
  for (int k = 1; k <= 16; ++k) {
    h.HHP(k, 0) = hhp0[k - 1];
    h.HHP(k, 1) = hhp1[k - 1];
  }
  r.TOTPOP = 250003;
  // The fraction tells the two uses apart: the dwelling unit line drops it and shows 100000, while
  // the ratios divide by the full value.
  r.TOTHH = 100000.75f;
  r.TOTEMP = 7410;
  r.TOTSER = 2000;  // the service employment as read, not TESER
  r.TOTENR1 = 700;
  r.TOTENR2 = 12000;
  s.school_values.SCHENR = 4500;
  t.TP0C = 120000;
  t.TPWC = 130003;
  t.THH0C = 60000;
  t.THHWC = 40000;
  // No total is set here for vehicles or workers, so the page must add the two classes itself:
  // 90000 + 80000 = 170000 and 70000 + 50001 = 120001.
  t.TV0C = 90000;
  t.TVWC = 80000;
  t.TW0C = 70000;
  t.TWWC = 50001;
  t.TEIND = 2000;
  t.TECOM = 3000;
  // Chosen to differ from TOTSER. The service employment line shows this 2410, but the ratio
  // divides 2000 by 7410 for 0.27; with 2410 it would read 0.33.
  t.TESER = 2410;
  t.THM = 345;
  s.school.TROLL(1) = 2000;
  s.school.TROLL(2) = 1500;
  s.school.TROLL(3) = 1000;
  // Element 0 is filler, so that the index is the purpose number from 1 to 12.
  const int ITOTP[13] = {0, 1000, 2001, 3000, 400, 500, 6000, 700, 800, 90, 100, 110, 120};
  // Purposes 1 to 6 add up to the home-based 13320; purposes 7 to 12 add 1944 more, which makes
  // 15264.
  const double TOTAI[13] = {0, 1100, 2100, 3100, 410, 510, 6100, 710, 810, 91, 101, 111, 121};
  for (int k = 1; k <= 12; ++k) {
    s.bal.ITOTP(k) = ITOTP[k];
    s.bal.TOTAI(k) = TOTAI[k];
  }

  c.report2();

  const std::vector<std::string> expected = {
      " EARLIER PAGES",
      "",
      "",
      blanks(9) + "TRIP GENERATION STATISTICS",
      "",
      "",
      "",
      "",
      blanks(14) + "DUS WITHOUT CHILDREN DUS WITH CHILDREN",
      blanks(23) + "WORKERS  WORKERS",
      blanks(15) + "0      1      2+   TOT 0      1      2+   TOT ",
      "",
      // A10,4I7,11X,4I7: cells with the fraction dropped, then their sum.
      "  0  AUTOS     10      5      0     15" + blanks(11) + "      1      2      3      6",
      "",
      "  1  AUTOS     20     30      1     51" + blanks(11) + "      4      5      6     15",
      "",
      "  2  AUTOS      0      0      0      0" + blanks(11) + "      7      8      9     24",
      "",
      "  3+ AUTOS      3      4    100    107" + blanks(11) + "      0      0      1      1",
      "",
      // Column sums of the dropped cells.
      "  TOTAL        33     39    101    173" + blanks(11) + "     12     15     19     46",
      "",
      "",
      "",
      "",
      blanks(14) + "DUS WITHOUT CHILDREN DUS WITH CHILDREN",
      blanks(23) + "PERSONS         PERSONS",
      // 76 characters right-aligned in 82 columns.
      blanks(20) + "1      2      3      4+   TOT    1      2      3      4+   TOT",
      "",
      // A10,5I7,4X,5I7
      "  0  AUTOS      1      2      3      4     10" + blanks(4) + "      0      0      0      0      0",
      "",
      "  1  AUTOS     10     20     30     40    100" + blanks(4) + "      5      5      5      5     20",
      "",
      "  2  AUTOS      0      0      0      0      0" + blanks(4) + "      2      3      4      5     14",
      "",
      "  3+ AUTOS   1000      0      0      1   1001" + blanks(4) + "      0      0      0      7      7",
      "",
      "  TOTAL      1011     22     33     45   1111" + blanks(4) + "      7      8      9     17     41",
      "",
      "",
      "",
      stat("TOTAL POPULATION", "   250003"),
      stat("TOTAL POPULATION in HH w/o  Children", "   120000"),
      stat("TOTAL POPULATION in HH with Children", "   130003"),
      stat("TOTAL POPULATION PER DWELLING UNIT", "     2.50"),  // 250003 / 100000.75
      "",
      stat("TOTAL OCCUPIED DWELLING UNITS", "   100000"),
      stat("TOTAL OCCUPIED DUS w/o  Children", "    60000"),
      stat("TOTAL OCCUPIED DUS with Children", "    40000"),
      "",
      stat("TOTAL VEHICLES", "   170000"),
      stat("TOTAL VEHICLES in HH w/o  Children", "    90000"),
      stat("TOTAL VEHICLES in HH with Children", "    80000"),
      "",
      stat("TOTAL WORKERS", "   120001"),
      stat("TOTAL WORKERS in HH w/o  Children", "    70000"),
      stat("TOTAL WORKERS in HH with Children", "    50001"),
      "",
      stat("TOTAL EMPLOYMENT", "     7410"),
      stat("TOTAL INDUSTRIAL EMPLOYMENT", "     2000"),
      stat("TOTAL COMMERCIAL EMPLOYMENT", "     3000"),
      stat("TOTAL SERVICE EMPLOYMENT", "     2410"),
      stat("TOTAL EMPLOYMENT PER POPULATION", "     0.03"),  // 7410 / 250003
      stat("SERVICE TO TOTAL EMPLOYMENT", "     0.27"),      // 2000 / 7410
      "",
      stat("TOTAL PUBLIC SCHOOL ENROLLMENT", "     4500"),
      stat("Public Grade School  ENROLLMENT", "     2000"),
      stat("Public Middle School ENROLLMENT", "     1500"),
      stat("Public High  School  ENROLLMENT", "     1000"),
      stat("TOTAL NON-PUBLIC SCHOOL ENROLLMENT", "      700"),
      stat("TOTAL Col-Univ ENROLLMENT", "    12000"),
      stat("TOTAL SCHOOL and Col-Univ ENROLLMENT", "    17200"),
      "",
      stat("TOTAL OCCUPIED Hotel/Motel UNITS", "      345"),
      "",
      // 1000.6 + 2000.6 + 3000 + 400 + 500 + 6000 = 12901.2: summed, then the fraction dropped.
      stat("TOTAL HOME-BASED PRODS (PERSON TRIP ENDS)", "    12901"),
      stat("TOTAL HOME-BASED ATTRS (PERSON TRIP ENDS)", "    13320"),
      "",
      // 700 + 800 + 90 + 100 + 110 + 120 + 12901.2
      stat("TOTAL PRODUCTIONS", "    14821"),
      stat("TOTAL ATTRACTIONS", "    15264"),
      "",
      stat("INTERNAL PERSON TRIPS PER DWELLING UNIT", "     0.15"),  // 14821 / 100000.75
      "",
      stat("INTERNAL PERSON TRIPS PER EMPLOYEE", "     2.00"),  // 14821 / 7410
      "",
      "",
      " NOTE: SMALL DIFFERENCES BETWEEN THE SUMS OF",
      "       PRODS AND ATTRS ARE DUE TO ROUNDING",
  };
  const auto page = c.page();
  // The loop indexes page by the length of expected, so a page of another length must end the test
  // here.
  ASSERT_EQ(page.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(page[i], expected[i]) << "report line " << i + 1;
  EXPECT_EQ(c.con.str(), "");
}

// The raw cells add up to 17.3, so a total of 15 can only come from 10 + 5 + 0.
TEST(REPORT2, CellsAreTruncatedAndTotalsAddTheTruncatedCells) {
  ReportCase c;
  c.s.strat_values.HHW(1, 0) = 10.9f;
  c.s.strat_values.HHW(2, 0) = 5.9f;
  c.s.strat_values.HHW(3, 0) = 0.5f;
  c.report2();
  const auto page = c.page();
  // Guards the fixed indexes below. Index 0 is the earlier line, 12 the first row of the worker
  // table and 20 its total row.
  ASSERT_GT(page.size(), 21u);
  EXPECT_EQ(page[12], "  0  AUTOS     10      5      0     15" + blanks(11) + "      0      0      0      0");
  EXPECT_EQ(page[20], "  TOTAL        10      5      0     15" + blanks(11) + "      0      0      0      0");
}

TEST(REPORT2, RatiosInSinglePrecisionAndZeroForAZeroDivisor) {
  struct Case {
    int pop;
    float hh;
    int emp, ser;
    int trips;  // all in purpose 7
    // Nine characters each, blanks included, because value() returns the last nine columns as they
    // stand.
    const char *per_du, *emp_per_pop, *ser_per_emp, *trips_per_du, *trips_per_emp;
  };
  const Case cases[] = {
      {250003, 100000, 1, 0, 0, "     2.50", "     0.00", "     0.00", "     0.00", "     0.00"},
      {3, 1, 1, 1, 1, "     3.00", "     0.33", "     1.00", "     1.00", "     1.00"},
      // A zero divisor shows 0.00.
      {5, 0, 5, 5, 10, "     0.00", "     1.00", "     1.00", "     0.00", "     2.00"},
      {0, 4, 2, 1, 10, "     0.00", "     0.00", "     0.50", "     2.50", "     5.00"},
      {3, 2, 0, 7, 10, "     1.50", "     0.00", "     0.00", "     5.00", "     0.00"},
      {0, 0, 0, 0, 0, "     0.00", "     0.00", "     0.00", "     0.00", "     0.00"},
  };
  for (const auto& k : cases) {
    // A new report for each case, so no total is carried over from the case before.
    ReportCase c;
    c.s.pass_values.TOTPOP = k.pop;
    c.s.pass_values.TOTHH = k.hh;
    c.s.pass_values.TOTEMP = k.emp;
    c.s.pass_values.TOTSER = k.ser;
    // Purpose 7 is outside the six home-based ones but counts in TOTAL PRODUCTIONS, which both
    // trip ratios divide. In the third case 10 trips over 5 employees give 2.00, while zero
    // households give 0.00.
    c.s.bal.ITOTP(7) = k.trips;
    c.report2();
    EXPECT_EQ(c.value("TOTAL POPULATION PER DWELLING UNIT"), k.per_du) << k.pop << " " << k.hh;
    EXPECT_EQ(c.value("TOTAL EMPLOYMENT PER POPULATION"), k.emp_per_pop) << k.emp << " " << k.pop;
    EXPECT_EQ(c.value("SERVICE TO TOTAL EMPLOYMENT"), k.ser_per_emp) << k.ser << " " << k.emp;
    EXPECT_EQ(c.value("INTERNAL PERSON TRIPS PER DWELLING UNIT"), k.trips_per_du) << k.trips << " " << k.hh;
    EXPECT_EQ(c.value("INTERNAL PERSON TRIPS PER EMPLOYEE"), k.trips_per_emp) << k.trips << " " << k.emp;
  }
}

// With powers of two, each purpose left out lowers the sum by an amount of its own: the first six
// give 63 and all twelve 4095. Attractions are three times as large, 189 and 12285, so a mix-up
// with productions would show too.
TEST(REPORT2, TripTotalsAddTheNonHomeBasedAirportAndTruckPurposes) {
  ReportCase c;
  for (int k = 1; k <= 12; ++k) {
    c.s.bal.ITOTP(k) = 1 << (k - 1);      // 1, 2, 4, ... 2048
    c.s.bal.TOTAI(k) = 3 * (1 << (k - 1));
  }
  c.report2();
  EXPECT_EQ(c.value("TOTAL HOME-BASED PRODS (PERSON TRIP ENDS)"), "       63");
  EXPECT_EQ(c.value("TOTAL HOME-BASED ATTRS (PERSON TRIP ENDS)"), "      189");
  EXPECT_EQ(c.value("TOTAL PRODUCTIONS"), "     4095");
  EXPECT_EQ(c.value("TOTAL ATTRACTIONS"), "    12285");
}

TEST(REPORT2, PageEndsWithTheRoundingNote) {
  ReportCase c;
  c.report2();
  // Everything written is in the file, which ends with the note.
  const std::string text = c.dir.get("GENXY.OUT");
  const std::string last = "       PRODS AND ATTRS ARE DUE TO ROUNDING\r\n";
  // A shorter text would wrap the unsigned subtraction below, and substr would throw instead of
  // letting the check fail.
  ASSERT_GE(text.size(), last.size());
  // Compares the raw bytes, so the line end is checked as well and nothing may follow the note.
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

}  // namespace
}  // namespace mirab65
