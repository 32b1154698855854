// REPORT1 on a state: the title page and the rates, curve and special generator pages compared
// line by line with a report checked by hand (data/report1_expected.txt), the banner and clock
// lines, and the special generator listing's heading blocks.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "record/text.h"
#include "reports/reports.h"
#include "model/state.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65 {
namespace {

using testing::TempDir;
using testing::crlf_lines;


// The expected report: one line per line of the data file, each ended by '|' so that trailing
// blanks show; "<page>" is the form-feed line, "<banner>" and "<clock>" lines are the program's own.
std::vector<std::string> expected_report() {
  std::ifstream in(std::string(MIRAB65_SOURCE_DIR) + "/tests/reports/data/report1_expected.txt");
  EXPECT_TRUE(in.good());
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    EXPECT_TRUE(!line.empty() && line.back() == '|') << "data line " << lines.size() + 1;
    line.pop_back();
    // The page marker turns into the one-character string that a form-feed line has in the report.
    // The "<banner>" and "<clock>" markers stay as they are, for the comparison loop to recognise.
    lines.push_back(line == "<page>" ? "\f" : line);
  }
  return lines;
}

// GoogleTest builds a new fixture for each TEST_F, so no test sees the tables or the report file
// of another.
class Report1 : public ::testing::Test {
 protected:
  TempDir dir;
  std::ostringstream console;
  // The state is built from `dir` and `console`, and members are initialised in the order they are
  // declared, so both must stay above it.
  State s{dir.path(), console};

  Report1() {
    s.alt.AREA = "XY";
    s.alt.YRALT = "35A";
    s.alt.TITLE = pad("SMALL TEST REGION", 80);
    // Blank-padded to twelve characters, while report() opens the file by the bare nine-character
    // name.
    s.files.FGEN = "GENXY.OUT   ";
  }

  // Runs REPORT1 on the tables as the test has set them, then closes the file before reading it
  // back, so that the lines returned are the whole report.
  std::vector<std::string> report() {
    OutputFile report_file(dir.path(), "GENXY.OUT");
    REPORT1(s, report_file);
    report_file.close();
    return crlf_lines(dir.get("GENXY.OUT"));
  }

  // Fills one slot of the special generator tables. Item i of the list goes to column i, as column
  // 0 holds the zone; columns past the end of the list are set to 0. With {-20}, column 1 is -20
  // and columns 2 to 19 are 0.
  void generator(int slot, int zone, const std::string& comment, char f1, char f2, std::vector<int> items) {
    SpgenTables& g = s.spgen;
    g.SPGEN(slot, 0) = zone;
    g.SPGENC(slot) = pad(comment, 25);
    g.SPGENFL(slot, 1) = f1;
    g.SPGENFL(slot, 2) = f2;
    for (int i = 1; i <= 19; ++i) g.SPGEN(slot, i) = i <= static_cast<int>(items.size()) ? items[i - 1] : 0;
  }
};

// The index of the last line of `lines` equal to `text`, or -1.
long find_last_line(const std::vector<std::string>& lines, const std::string& text) {
  // The index is unsigned, so the loop counts from size down to 1 and looks at i - 1; an empty
  // list ends it at once.
  for (size_t i = lines.size(); i > 0; --i)
    if (lines[i - 1] == text) return static_cast<long>(i - 1);
  return -1;
}

const std::string kGeneratorTitle = " ------- ZDATA3B (SPECIAL GENERATORS) -------";
// The coefficients are all zero because the tests that look for this line set no curves.
const std::string kLastCurveLine = "     WRK3 = (0.0000) + (0.0000)xA + (0.0000)xA**2 + (0.0000)xA**3";

TEST_F(Report1, RatesCurvesAndGeneratorsPrintAsCheckedByHand) {
  RateTables& r = s.rates;
  r.HOTRAT(1) = 0.75f;
  r.HOTRAT(2) = 1.5f;
  r.HOTRAT(3) = 12.5f;
  // Entries that must not be listed get a value that is not zero, so that printing them by mistake
  // would change a line and fail the comparison.
  r.HOTRAT(4) = 9.0f;  // school and college blocks have no hotel/motel line
  r.HOTRAT(5) = 9.0f;
  r.HOTRAT(7) = 0.2f;
  r.HOTRAT(8) = 1000.0f;
  r.PRATEW(1, 1, 0) = 0.5f;
  r.PRATEW(1, 2, 0) = 1.25f;
  r.PRATEW(1, 3, 0) = 12.5f;
  r.PRATEW(1, 4, 0) = 1000.0f;
  r.PRATEW(1, 6, 0) = 0.001f;
  r.PRATEW(1, 10, 1) = 2.2f;
  r.PRATEW(1, 11, 1) = 3.3f;
  r.PRATEW(1, 12, 1) = 4.4f;
  r.PRATEW(7, 7, 1) = 0.1f;
  r.PRATEW(7, 8, 1) = 0.2f;
  r.PRATEW(7, 9, 1) = 0.3f;
  // The values 1 to 4 differ by column, so columns printed in the wrong order would show.
  for (int n = 1; n <= 4; ++n) r.PRATEP(2, n, 0) = static_cast<float>(n);
  r.PRATEP(2, 13, 1) = 0.25f;
  r.PRATEP(2, 14, 1) = 0.5f;
  r.PRATEP(2, 15, 1) = 0.75f;
  r.PRATEP(2, 16, 1) = 999.999f;
  r.PRATEP(3, 4, 0) = 0.04f;
  r.PRATEP(4, 5, 0) = 0.123f;
  r.PRATEP(4, 6, 0) = 2.5f;
  r.PRATEP(5, 9, 1) = -0.5f;
  r.PRATEP(9, 1, 0) = 7.0f;  // purposes 9-12 have no production block
  r.ENPRAT = 0.5f;
  r.ARATE(1, 1, 1) = 1.5f;
  r.ARATE(1, 1, 0) = 9.0f;  // area type 0 is not listed
  r.ARATE(2, 5, 2) = 1000.0f;
  r.ARATE(9, 4, 3) = 12.5f;
  r.ARATE(10, 3, 4) = 10000.0f;
  r.ARATE(12, 7, 5) = 0.25f;
  r.ORATE(7, 1, 1) = 0.1f;
  r.ORATE(7, 4, 3) = -1.25f;
  r.ORATE(8, 7, 5) = 0.7f;
  r.ORATE(1, 1, 1) = 5.0f;  // only the non-home-based purposes are listed
  r.VEHCV(0, 0, 1) = 0.5f;
  r.VEHCV(0, 0, 2) = -0.25f;
  r.VEHCV(0, 0, 3) = 0.01f;
  r.VEHCV(0, 0, 4) = -0.001f;
  r.VEHCV(1, 3, 1) = 25.0f;
  r.VEHCV(0, 4, 1) = 3.0f;  // curve 4 is not listed
  r.PERCV(0, 0, 1) = 7.0f;  // nor person curve 0
  r.PERCV(1, 4, 4) = 1.2345f;
  r.WRKCV(0, 2, 2) = -9.9999f;
  // Coefficients print with four decimals, as in kLastCurveLine: -9.9999 uses all of them, and
  // 0.12345 below has one digit too many and must be rounded.
  r.WRKCV(1, 0, 3) = 0.12345f;
  r.WRKCV(1, 4, 1) = 9.0f;
  r.AVGV(0) = 1.5f;
  r.AVGV(1) = 2.25f;
  r.AVGP(0) = 2.0f;
  r.AVGP(1) = 3.75f;
  r.AVGW(0) = 1.0f;
  r.AVGW(1) = 1.125f;
  // The items agree with each other: 10 + 20 + 30 + 40 is the 100 of item 13, and the 100 and 50
  // of items 15 and 16 make the 150 of item 14.
  generator(1, 12, "DOWNTOWN MALL", 'P', '+', {1500, 10, 20, 30, 40, 0, 0, 0, 0, 0, 0, 0, 100, 150, 100, 50, 0, 25, 0});
  // The comment is exactly 25 characters long. Items 1, 14, 17 and 18 have as many digits as their
  // columns are wide (7, 6, 8 and 7), and the 8 digits of item 19 are one more than its 7 columns
  // hold.
  generator(3, 7, "REGIONAL AIRPORT TERMINAL", 'A', 'T',
            {1234567, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 123456, 0, -5, 12345678, 9999999, 10000000});
  generator(4999, 3, "", 'a', '-', {-20});
  s.spgen.SPGEN(2, 1) = 777;  // an empty slot is not listed

  const std::vector<std::string> expected = expected_report();
  const std::vector<std::string> actual = report();
  ASSERT_GT(expected.size(), 400u);
  // Runs to the end of the longer list, so that a report that is too short or too long fails as
  // well; the breaks keep the index inside both lists.
  for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    if (i >= expected.size()) {
      ADD_FAILURE() << "extra line " << i + 1 << ": '" << actual[i] << "'";
      break;
    }
    if (i >= actual.size()) {
      ADD_FAILURE() << "missing line " << i + 1 << ": '" << expected[i] << "'";
      break;
    }
    // Only the text is passed over. The index still advances, so the report must have one line for
    // each marker.
    if (expected[i] == "<banner>" || expected[i] == "<clock>") continue;
    EXPECT_EQ(actual[i], expected[i]) << "line " << i + 1;
  }
}

TEST_F(Report1, BannerIsNineLinesOf65CharactersAfterALeadingBlank) {
  const std::vector<std::string> lines = report();
  ASSERT_GT(lines.size(), 20u);
  EXPECT_EQ(lines[0], "\f");
  for (size_t i = 1; i <= 5; ++i) EXPECT_EQ(lines[i], "") << i + 1;
  for (size_t i = 6; i <= 14; ++i) {
    EXPECT_EQ(lines[i].size(), 66u) << i + 1;
    EXPECT_EQ(lines[i][0], ' ') << i + 1;
    // A line of 66 blanks would pass the two checks above.
    EXPECT_NE(lines[i].find_first_not_of(' '), std::string::npos) << i + 1;
  }
  for (size_t i = 15; i <= 17; ++i) EXPECT_EQ(lines[i], "") << i + 1;
}

TEST_F(Report1, ClockLineHoldsTheLocalTimeInBlankPaddedFields) {
  auto clock_line = [](const platform::LocalTime& t) {
    char b[64];
    // The fields are padded with blanks and not zeros: five minutes and three seconds past nine
    // gives " 9: 5: 3".
    std::snprintf(b, sizeof b, "        %2d:%2d:%2d    %2d/%2d/%4d", t.hour, t.minute, t.second, t.month, t.day, t.year);
    return std::string(b);
  };
  const std::string before = clock_line(platform::local_time());
  const std::vector<std::string> lines = report();
  // The second may change while the report is being written, so the time just before and the time
  // just after are both accepted.
  const std::string after = clock_line(platform::local_time());
  ASSERT_GT(lines.size(), 20u);
  EXPECT_TRUE(lines[18] == before || lines[18] == after) << "'" << lines[18] << "'";
  EXPECT_EQ(lines[19], "");
}

TEST_F(Report1, FiftyOneGeneratorsGetTwoHeadingBlocksWithoutAPageBreak) {
  // Only even slots are filled, from 2 to 102, so the second heading must come from the count of
  // listed generators and not from the slot number.
  for (int n = 1; n <= 51; ++n) generator(2 * n, n, "G", 'P', '+', {n});
  const std::vector<std::string> lines = report();
  // When the line is not found this is -1 + 1 = 0, which the next check rejects.
  const long listing = find_last_line(lines, kLastCurveLine) + 1;
  ASSERT_GT(listing, 0);
  ASSERT_EQ(lines[listing], "\f");
  const std::vector<std::string> heading = {
      "", "", "", kGeneratorTitle, "", "",
      "                                 <------------PERCENTAGE-------------------------------><---EMPLOYMENT--->  SCHOOL     HH    H/M",
      "ZONE    COMMENT        P/A  TRIPS  HBW HBSH HBSR HBSH HBUN  HBO NHBW NHBO AIRP 4TIR   SU COMB   TOT  COMM  SERV  ENROLL",
      ""};
  std::vector<std::string> expected{"\f"};
  for (int n = 1; n <= 51; ++n) {
    // One heading serves 50 rows, so the second stands before row 51, with no form feed in front
    // of it.
    if (n == 1 || n == 51) expected.insert(expected.end(), heading.begin(), heading.end());
    char b[160];
    std::snprintf(b, sizeof b, "%4d  G                P +%7d    0    0    0    0    0    0    0    0    0    0    0    0"
                               "     0     0     0       0      0      0", n, n);
    expected.push_back(b);
  }
  expected.push_back("");
  // The comparison runs to the last line of the report, so nothing may follow the closing blank
  // line.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + listing, lines.end()), expected);
}

TEST_F(Report1, NoGeneratorsGivesThePageBreakAndOneBlankLine) {
  const std::vector<std::string> lines = report();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], kLastCurveLine);
  EXPECT_EQ(lines[lines.size() - 2], "\f");
  EXPECT_EQ(lines[lines.size() - 1], "");
}

}  // namespace
}  // namespace mirab65
