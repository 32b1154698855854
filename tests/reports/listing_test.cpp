// The production and attraction listing in the report file: zone pages, the urban summaries
// with their staggered total lines, percentages, factors, special generator totals and notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../balance/balance_case.h"

namespace mirab65 {
namespace {

using testing::BalanceCase;
using testing::small_region;
using testing::blanks;


const std::string kPurposes = "        HBW  HBSH  HBSR HBSCH HBUNV   HBO  NHBW  NHBO  AIRP 4Tire    SU  COMB";

// The seven lines that open a page of zones.
std::vector<std::string> page_heading(const std::string& what, const std::string& left) {
  return {"\f", "", " " + blanks(17) + what + " BY ZONE", "", left + "CTIONS ---------------------------->", kPurposes, ""};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The lines of the report that start with `prefix`.
std::vector<std::string> lines_starting(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// The line after the first line equal to `line`.
std::string line_after(const std::vector<std::string>& lines, const std::string& line) {
  auto it = std::find(lines.begin(), lines.end(), line);
  if (it == lines.end() || it + 1 == lines.end()) return "<not found>";
  return *(it + 1);
}

TEST(Listing, SmallRegionPagesLineByLine) {
  // The small region of balance_case.h with BALATTR 1; zone values worked out there (see also
  // SwitchZeroLeavesTheFreePurposesUnbalanced). Zone lines are I4,1X,12I6.
  BalanceCase bc(2, 3);
  small_region(bc);
  bc.run();
  const std::vector<std::string> expected =
      page_heading("PRODUCTIONS", "ZONE <----------------------------- PRODU") +
      std::vector<std::string>{
          "   1    120   300    56    24     5   500    32   125     0    60    38     2",
          "   2     80   100    44    36     0   500    58    75    40   120    38     3",
          "   3     10    20    30    40    50    60    70    80    90   100   110   120",
          // Production summary.
          "",
          "",
          // 35 characters right-aligned in 41 columns, then the first 36 of 42.
          blanks(6) + "----------------------- URBAN PRODU" + "CTION SUMMARY ----------------------",
          kPurposes,
          "",
          // ITOTP of the three zones: 210 420 130 100 55 1060 160 280 130 280 186 125; even
          // purposes after "TOTAL" (A5,12I12), odd ones on the next line (I11,6I12).
          "TOTAL         420         100        1060         280         280         125",
          "        210         130          55         160         130         186",
          "",
          // PTOT(4) = 50 + 40.9 and SORI(1) = 100, ending in columns 29 and 47.
          "UNADJUSTED" + blanks(17) + "90" + blanks(15) + "100",
          // PTOT(5) = 10 + 50.9 and SORI(2) = 160, ending in columns 35 and 53.
          "TOTALS" + blanks(27) + "60" + blanks(15) + "160",
          "",
          // ITOTP x 100 / 3136 + 0.5, fraction dropped: 6.70 13.39 4.15 3.19 1.75 33.80 5.10
          // 8.93 4.15 8.93 5.93 3.99.
          "PCNT    7%   13%    4%    3%    2%   34%    5%    9%    4%    9%    6%    4%",
          // BALFO(1) = 0.8 in columns 41-46, BALFO(2) = 1.25 in 47-52.
          "BALANCE FACTOR" + blanks(26) + " 0.800 1.250",
          "",
          // GENY: only purpose 7 has special generator productions (10).
          "SPEC " + blanks(11) + "0" + blanks(11) + "0" + blanks(11) + "0" + blanks(11) + "0" + blanks(11) + "0" +
              blanks(11) + "0",
          "GEN       0           0           0          10           0           0",
          "",
          "",
          " Balance factors include neither special generators nor external stations",
          "\f",
      } +
      page_heading("ATTRACTIONS", "ZONE <----------------------------- ATTRA") +
      std::vector<std::string>{
          "   1     80   225    25    25     5   400    40   160     0    60    38     2",
          "   2    120   175    75    35     0   600    60    40    40   120    38     3",
          "   3      5    10    15    20    25    30    35    40    45    50    55    60",
          // Attraction summary.
          "",
          "",
          blanks(6) + "----------------------- URBAN ATTRA" + "CTION SUMMARY ----------------------",
          kPurposes,
          "",
          " [See Notes 1 and 7 for explanation of TOTAL]",
          // TOTAI: 205 410 115 80 30 1030 135 240 85 230 131 65.
          "TOTAL         410          80        1030         240         230          65",
          "        205         115          30         135          85         131",
          "",
          // TOTA with the station's 5k + 0.7, truncated: 2: 310, 7: 95, 9: 85 (A10,I7,18X,4I12)
          "UNADJUSTED    310" + blanks(28) + "95" + blanks(10) + "85",
          // 1: 105, 3: 55, 6: 530, 8: 140 (A3,I8,I12,6X,4I12)
          "TOT     105          55" + blanks(15) + "530" + blanks(9) + "140",
          "",
          "BALANCE FACTOR",
          // BALF 1-3, 12 blanks where purposes 4 and 5 stand, BALF 6-12.
          blanks(5) + " 2.000 1.500 2.490" + blanks(12) + " 2.000 2.000 2.000 1.000 2.000 1.500 0.500",
          "",
          // GENX: purpose 2: 100, 4: 5, 7: 20, 9: 40.
          "SPEC          100           5           0           0           0           0",
          "GEN       0           0           0          20          40           0",
          "",
          " NOTES:",
          " 1. HBW, HBSHP, HBSR, HBO and AIRPORT ATTRACTIONS",
          "    ARE NOT ADJUSTED TO PRODUCTIONS",
          " 2. PRODS AND ATTRS FILE CONTAINS ONLY PRIVATE HBSCH and College-Univ TRIPS",
          " 3. PRIVATE HBSCH and College-Univ PRODUCTIONS ADJUSTED TO ATTRACTIONS",
          "    PRIVATE HBSCH or HBUniv ATTRACTIONS =  ENROLLMENT x(Rate in GRATESB.SYN)",
          "    UNLESS OVERRIDEN BY A ZONAL RATE IN THE SCHOOL FILE",
          " 4. DISTRICT-ASSIGNED PUBLIC SCHOOL TRIPS BALANCED",
          "    TO ATTRACTIONS AND WRITTEN TO THE SCHOOL TRIP TABLE",
          "    PUBLIC HBSCH ATTRACTIONS = ENROLLMENT x (Rate in GRATESB.SYN)",
          "    UNLESS OVERRIDEN BY A ZONAL RATE IN THE SCHOOL FILE",
          " 5. Balance factors include neither special generators nor external stations",
          " 6. NO ADJUSTMENT NECESSARY FOR TRUCKS AS PRODUCTION = ATTRACTION",
          " 7. TOTALs of Purposes 4(school), 5 (Col-Univ), 7(NHBW)",
          "    AND 8(NHBO) are adjusted totals. ",
          "    All others purposes are unadjusted totals.",
          "\f",
      };
  const auto report = bc.report();
  ASSERT_EQ(report.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(report[i], expected[i]) << "report line " << i + 1;
}

TEST(Listing, PagesOfFiftyZonesEachOpenedByAPageBreak) {
  BalanceCase bc(120, 120, " BALATTR\n0\n");
  bc.run();
  const auto report = bc.report();
  std::vector<size_t> breaks;
  for (size_t i = 0; i < report.size(); ++i)
    if (report[i] == "\f") breaks.push_back(i);
  // Three production pages, the page break after the production summary, three attraction
  // pages (the first right after it), the page break after the notes.
  ASSERT_EQ(breaks.size(), 8u);
  EXPECT_EQ(breaks[0], 0u);
  // Each page break of a zone page is followed by its heading and then zones 1, 51, 101.
  const std::vector<std::pair<size_t, std::string>> pages = {
      {0, "PRODUCTIONS"}, {1, "PRODUCTIONS"}, {2, "PRODUCTIONS"}, {4, "ATTRACTIONS"}, {5, "ATTRACTIONS"}, {6, "ATTRACTIONS"}};
  const char* first_zone[] = {"   1 ", "  51 ", " 101 "};
  for (size_t p = 0; p < pages.size(); ++p) {
    const size_t at = breaks[pages[p].first];
    EXPECT_EQ(report[at + 2], " " + blanks(17) + pages[p].second + " BY ZONE") << p;
    EXPECT_EQ(report[at + 7].substr(0, 5), first_zone[p % 3]) << p;
  }
  // Pages of 50, 50 and 20 zones: the next page break 7 + 50 lines later.
  EXPECT_EQ(breaks[1] - breaks[0], 57u);
  EXPECT_EQ(breaks[2] - breaks[1], 57u);
  EXPECT_EQ(breaks[5] - breaks[4], 57u);
  EXPECT_EQ(breaks[6] - breaks[5], 57u);
  EXPECT_EQ(report[breaks[2] + 7 + 19].substr(0, 5), " 120 ");
  EXPECT_EQ(report[breaks[6] + 7 + 19].substr(0, 5), " 120 ");
  // Two page breaks in a row: the end of the production summary and the first attraction page.
  EXPECT_EQ(breaks[4], breaks[3] + 1);
  EXPECT_EQ(breaks[7], report.size() - 1);
}

TEST(Listing, WideValuesInZoneLinesAndTotals) {
  // 1234567 needs seven columns: six asterisks in a zone line, in full in the twelve-column
  // total of purpose 3 (second total line, columns 12-23).
  BalanceCase bc(1, 1, " BALATTR\n0\n");
  bc.s.pass.PX(1, 3) = 1234567;
  bc.s.pass.AX(1, 1) = 999999;
  bc.run();
  const auto report = bc.report();
  const auto zone = lines_starting(report, "   1 ");
  ASSERT_EQ(zone.size(), 2u);
  EXPECT_EQ(zone[0], "   1      0     0******     0     0     0     0     0     0     0     0     0");
  EXPECT_EQ(zone[1], "   1 999999     0     0     0     0     0     0     0     0     0     0     0");
  const auto totals = lines_starting(report, "TOTAL ");
  ASSERT_EQ(totals.size(), 2u);
  EXPECT_EQ(line_after(report, totals[0]), "          0     1234567           0           0           0           0");
  EXPECT_EQ(line_after(report, totals[0]).substr(11, 12), "     1234567");
}

TEST(Listing, PercentagesRoundHalfUpAndAreZeroWithoutProductions) {
  struct Case {
    std::vector<double> px;  // purposes 1-12
    std::string pcnt;
  };
  const Case cases[] = {
      // 1, 1, 2 of 4: 25, 25, 50.
      {{1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "PCNT   25%   25%   50%    0%    0%    0%    0%    0%    0%    0%    0%    0%"},
      // 1 and 7 of 8: 12.5 + 0.5 and 87.5 + 0.5.
      {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, "PCNT   13%    0%    0%    0%    0%    0%    0%    0%    0%    0%    0%   88%"},
      // 1 of 3: 33.3, 2 of 3: 66.7.
      {{0, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 0}, "PCNT    0%    0%    0%    0%    0%   33%    0%    0%   67%    0%    0%    0%"},
      // No productions at all: every share 0.
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "PCNT    0%    0%    0%    0%    0%    0%    0%    0%    0%    0%    0%    0%"},
  };
  for (const auto& c : cases) {
    BalanceCase bc(1, 1, " BALATTR\n0\n");
    // Productions 1-9 of the zone from PX; trucks through their attractions; 7 and 8 through
    // the origin weights (factor 1 without origin sums).
    for (int k = 1; k <= 12; ++k) {
      const double v = c.px[static_cast<size_t>(k - 1)];
      if (k == 7 || k == 8) bc.s.pass.ORI(1, k - 6) = v;
      else if (k >= 10) bc.s.pass.AX(1, k) = v;
      else bc.s.pass.PX(1, k) = v;
    }
    bc.run();
    EXPECT_EQ(lines_starting(bc.report(), "PCNT"), std::vector<std::string>{c.pcnt}) << c.pcnt;
  }
}

TEST(Listing, NonHomeBasedFactorsInSixColumnsWithThreeDecimals) {
  struct Case {
    double totp7, sori1, totp8, sori2;
    std::string factors;  // columns 41-52
  };
  const Case cases[] = {
      {123456, 100000, 1, 2, " 1.235 0.500"},  // 1.23456 and 0.5
      {0, 0, 0, 0, " 1.000 1.000"},            // no origin weights: factor 1
      {10, 1, 12345, 1, "10.000******"},       // no room for a blank; 12345.000 does not fit
  };
  for (const auto& c : cases) {
    BalanceCase bc(1, 1, " BALATTR\n0\n");
    bc.s.pass.TOTP(7) = c.totp7;
    bc.s.pass.SORI(1) = c.sori1;
    bc.s.pass.TOTP(8) = c.totp8;
    bc.s.pass.SORI(2) = c.sori2;
    bc.run();
    EXPECT_EQ(lines_starting(bc.report(), "BALANCE FACTOR").at(0), "BALANCE FACTOR" + blanks(26) + c.factors)
        << c.factors;
  }
}

}  // namespace
}  // namespace mirab65
