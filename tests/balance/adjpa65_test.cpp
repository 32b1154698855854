// The balancing step on a state: the switch read from the profile, balance factors and their
// warnings, the rounding of whole trip ends, the check for negative values and the totals it
// leaves for the reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "balance_case.h"

namespace mirab65 {
namespace {

using testing::BalanceCase;
using testing::small_region;

// Purposes 1-12 of a zone in the production or attraction file: record 1 holds 1-10 in
// columns 11-80, record 2 holds 11-12 in columns 11-24.
std::vector<int> file_values(const std::vector<std::string>& lines, int zone) {
  std::vector<int> v{0};
  const std::string& r1 = lines.at(static_cast<size_t>(2 * zone - 2));
  const std::string& r2 = lines.at(static_cast<size_t>(2 * zone - 1));
  for (int k = 0; k < 10; ++k) v.push_back(std::stoi(r1.substr(static_cast<size_t>(10 + 7 * k), 7)));
  for (int k = 0; k < 2; ++k) v.push_back(std::stoi(r2.substr(static_cast<size_t>(10 + 7 * k), 7)));
  return v;
}

// ---------------------------------------------------------------------------------------------
// The balancing switch

TEST(ADJPA65, BalanceSwitchIsTheDigitAfterTheLastKeyAndIsEchoed) {
  struct Case {
    const char* profile;
    int balattr;
  };
  const Case cases[] = {
      {" SCENARIO\nBASE\n", 0},                         // no key
      {"", 0},                                          // empty profile
      {" BALATTR\n1\n", 1},
      {" BALATTR\n7\n SCENARIO\nALT2\n", 7},            // other keys after it are skipped
      {" BALATTR\n1\n BALATTR\n0\n", 0},                // the last key wins
      {" BALATTR\n0\n BALATTR\n3\n", 3},
      {" BALATTR\n\n", 0},                              // blank value
      {" BALATTR\n 5\n", 0},                            // the value is column 1 only
      {" BALATTR\n12\n", 1},
      {" BALATTR  trailing text\n4\n", 4},              // key in columns 2-9 only
      {"BALATTR\n1\n", 0},                              // key in column 1: not the key
      {" BALATTRX\n1\n", 0},
      {" balattr\n1\n", 0},
      {" BALATTR\r\n6\r\n", 6},                         // Windows line ends
      // Every record but a value is read as a key, a scenario value included.
      {" SCENARIO\n BALATTR\n2\n", 2},
      // A value record is not read again as a key.
      {" BALATTR\n BALATTR\n3\n", 0},
  };
  for (const auto& c : cases) {
    BalanceCase bc(2, 3, c.profile);
    small_region(bc);
    bc.run();
    EXPECT_EQ(bc.s.bal.BALATTR, c.balattr) << c.profile;
    // " balattr=" and the value in 12 columns, then an empty line.
    std::string value = std::to_string(c.balattr);
    EXPECT_EQ(bc.con.str(), " balattr=" + std::string(12 - value.size(), ' ') + value + "\n\n") << c.profile;
  }
}

TEST(ADJPA65, BalanceKeyOnTheLastProfileRecordIsAReadPastTheEnd) {
  BalanceCase bc(2, 3, " SCENARIO\nBASE\n BALATTR\n");
  small_region(bc);
  try {
    bc.adjpa65();
    FAIL() << "no diagnostic";
  } catch (const Diagnostic& d) {
    EXPECT_NE(std::string(d.what()).find("PROFILE.MAS:4: read past the end"), std::string::npos) << d.what();
  }
  EXPECT_EQ(bc.con.str(), "");
}

TEST(ADJPA65, BalanceValueThatIsNotADigitIsAConversionError) {
  for (const char* value : {"X", ".", "a"}) {
    BalanceCase bc(2, 3, std::string(" SCENARIO\nBASE\n BALATTR\n") + value + "\n");
    small_region(bc);
    try {
      bc.adjpa65();
      FAIL() << value << ": no diagnostic";
    } catch (const Diagnostic& d) {
      EXPECT_NE(std::string(d.what()).find("PROFILE.MAS:4: column 1: '" + std::string(value) + "'"), std::string::npos)
          << d.what();
    }
  }
}

TEST(ADJPA65, MissingProfileIsADiagnosticAndLeavesEarlierFilesAsTheyWere) {
  BalanceCase bc(2, 3);
  small_region(bc);
  std::filesystem::remove(bc.dir.path() / "PROFILE.MAS");
  bc.dir.put("PRODS.XY", "earlier productions\r\n");
  bc.dir.put("ATTRS.XY", "earlier attractions\r\n");
  try {
    bc.adjpa65();
    FAIL() << "no diagnostic";
  } catch (const Diagnostic& d) {
    EXPECT_NE(std::string(d.what()).find("PROFILE.MAS"), std::string::npos) << d.what();
  }
  EXPECT_EQ(bc.dir.get("PRODS.XY"), "earlier productions\r\n");
  EXPECT_EQ(bc.dir.get("ATTRS.XY"), "earlier attractions\r\n");
}

// ---------------------------------------------------------------------------------------------
// Factors

TEST(ADJPA65, FactorsOfTheSmallRegion) {
  BalanceCase bc(2, 3);
  small_region(bc);
  bc.run();
  const BalanceTables& b = bc.s.bal;
  // Worked out in balance_case.h; purposes 4 and 5 hold the production factors.
  const double BALF[13] = {0, 2, 1.5, 99.6 / 40, 1.2, 0.5, 2, 2, 2, 1, 2, 1.5, 0.5};
  for (int k = 1; k <= 12; ++k) EXPECT_DOUBLE_EQ(b.BALF(k), BALF[k]) << "purpose " << k;
  EXPECT_DOUBLE_EQ(b.BALFO(1), 0.8);
  EXPECT_DOUBLE_EQ(b.BALFO(2), 1.25);
  // Sums over the internal zones only.
  const double SUNA[13] = {0, 100, 200, 40, 55, 5, 500, 40, 100, 0, 90, 50, 10};
  const double GENX[13] = {0, 0, 100, 0, 5, 0, 0, 20, 0, 40, 0, 0, 0};
  for (int k = 1; k <= 12; ++k) {
    EXPECT_DOUBLE_EQ(b.SUNA(k), SUNA[k]) << "purpose " << k;
    EXPECT_DOUBLE_EQ(b.GENX(k), GENX[k]) << "purpose " << k;
    EXPECT_DOUBLE_EQ(b.GENY(k), k == 7 ? 10 : 0) << "purpose " << k;
  }
}

TEST(ADJPA65, SumOfAttractionsAtOrBelowAThousandthGivesFactorOne) {
  struct Case {
    double suna, sori;
    double balf1, balfo1;
  };
  // TOTP(1) = 2, TOTP(7) = 3, no special generators: above 0.001 the factor is TOTP / sum.
  const Case cases[] = {
      {0, 0, 1, 1},
      {0.001, 0.001, 1, 1},
      {0.002, 0.002, 2 / 0.002, 3 / 0.002},
      {4, 6, 0.5, 0.5},
  };
  for (const auto& c : cases) {
    BalanceCase bc(1, 1);
    PassTables& t = bc.s.pass;
    t.UNA(1, 1) = c.suna;
    t.ORI(1, 1) = c.sori;
    t.SORI(1) = c.sori;
    t.TOTP(1) = 2;
    t.TOTP(7) = 3;
    bc.run();
    EXPECT_DOUBLE_EQ(bc.s.bal.BALF(1), c.balf1) << c.suna;
    EXPECT_DOUBLE_EQ(bc.s.bal.BALFO(1), c.balfo1) << c.sori;
  }
}

TEST(ADJPA65, PurposeWithoutRateAttractionsKeepsOnlyItsSpecialGenerators) {
  // Purpose 9: no attractions from rates anywhere, 40 from a generator in zone 2: BALF 1 and
  // zone 2 gets exactly its 40 generator trips whatever the balancing switch says.
  for (const char* profile : {" BALATTR\n0\n", " BALATTR\n1\n"}) {
    BalanceCase bc(2, 3, profile);
    small_region(bc);
    bc.run();
    EXPECT_EQ(bc.s.bal.BALF(9), 1.0) << profile;
    EXPECT_EQ(bc.s.bal.KAA(1, 9), 0) << profile;
    EXPECT_EQ(bc.s.bal.KAA(2, 9), 40) << profile;
  }
}

TEST(ADJPA65, SchoolAndCollegeFactorWarnings) {
  struct Case {
    double totp4, totp5;
    std::string console;
    double balf4, balf5;
  };
  const std::string school = " ** ERROR -- SCHOOL FACTOR=1 *******\n";
  const std::string college = " ** ERROR -- College/Univ FACTOR=1 *******\n";
  const std::string echo = " balattr=           1\n\n";
  // TOTA(4) = 3, TOTA(5) = 6: the factors are TOTA / TOTP above 0.001, 1 with a warning else.
  const Case cases[] = {
      {0, 0, school + college + echo, 1, 1},
      {0.001, 2, school + echo, 1, 3},
      {1.5, 0.001, college + echo, 2, 1},
      {0.002, 0.003, echo, 3 / 0.002, 6 / 0.003},
      {-5, 4, school + echo, 1, 1.5},
  };
  for (const auto& c : cases) {
    BalanceCase bc(1, 1);
    PassTables& t = bc.s.pass;
    t.TOTP(4) = c.totp4;
    t.TOTP(5) = c.totp5;
    t.TOTA(4) = 3;
    t.TOTA(5) = 6;
    bc.run();
    EXPECT_EQ(bc.con.str(), c.console) << c.totp4 << " " << c.totp5;
    EXPECT_DOUBLE_EQ(bc.s.bal.BALF(4), c.balf4) << c.totp4;
    EXPECT_DOUBLE_EQ(bc.s.bal.BALF(5), c.balf5) << c.totp5;
  }
}

// ---------------------------------------------------------------------------------------------
// Whole trip ends

TEST(ADJPA65, SwitchZeroLeavesTheFreePurposesUnbalanced) {
  // The small region with BALATTR 1 (factors in balance_case.h) and with BALATTR 0, where the
  // attractions of purposes 1, 2, 3, 6, 9, 10, 11, 12 are AX + GENA rounded and the truck
  // productions follow them; nothing else changes. Here zone 1 also has 10 airport
  // attractions from rates, so that BALF(9) = (40 - 40) / 10 = 0 when balanced.
  struct Zone {
    std::vector<int> prods, attrs;
  };
  const Zone balanced[3] = {
      {{0, 120, 300, 56, 24, 5, 500, 32, 125, 0, 60, 38, 2}, {0, 80, 225, 25, 25, 5, 400, 40, 160, 0, 60, 38, 2}},
      {{0, 80, 100, 44, 36, 0, 500, 58, 75, 40, 120, 38, 3}, {0, 120, 175, 75, 35, 0, 600, 60, 40, 40, 120, 38, 3}},
      {{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}, {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}},
  };
  const Zone free[3] = {
      {{0, 120, 300, 56, 24, 5, 500, 32, 125, 0, 30, 25, 4}, {0, 40, 150, 10, 25, 5, 200, 40, 160, 10, 30, 25, 4}},
      {{0, 80, 100, 44, 36, 0, 500, 58, 75, 40, 60, 25, 6}, {0, 60, 150, 30, 35, 0, 300, 60, 40, 40, 60, 25, 6}},
      {{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}, {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}},
  };
  BalanceCase on(2, 3, " BALATTR\n1\n");
  BalanceCase off(2, 3, " BALATTR\n0\n");
  for (BalanceCase* c : {&on, &off}) {
    small_region(*c);
    c->s.pass.AX(1, 9) = c->s.pass.UNA(1, 9) = 10;
    c->s.pass.TOTA(9) = 50;
    c->run();
  }
  for (int z = 1; z <= 3; ++z) {
    const size_t i = static_cast<size_t>(z - 1);
    EXPECT_EQ(file_values(on.prods(), z), balanced[i].prods) << "zone " << z;
    EXPECT_EQ(file_values(on.attrs(), z), balanced[i].attrs) << "zone " << z;
    EXPECT_EQ(file_values(off.prods(), z), free[i].prods) << "zone " << z;
    EXPECT_EQ(file_values(off.attrs(), z), free[i].attrs) << "zone " << z;
  }
  // Which purposes differ, over all zones.
  std::vector<int> prods_differ, attrs_differ;
  for (int k = 1; k <= 12; ++k) {
    bool p = false, a = false;
    for (const auto i : {0, 1, 2}) {
      p |= balanced[i].prods[static_cast<size_t>(k)] != free[i].prods[static_cast<size_t>(k)];
      a |= balanced[i].attrs[static_cast<size_t>(k)] != free[i].attrs[static_cast<size_t>(k)];
    }
    if (p) prods_differ.push_back(k);
    if (a) attrs_differ.push_back(k);
  }
  EXPECT_EQ(prods_differ, (std::vector<int>{10, 11, 12}));
  EXPECT_EQ(attrs_differ, (std::vector<int>{1, 2, 3, 6, 9, 10, 11, 12}));
  for (int k : {1, 2, 3, 6, 9, 10, 11, 12}) EXPECT_EQ(off.s.bal.BALF(k), 1.0) << k;
  for (int k : {4, 5, 7, 8}) EXPECT_EQ(off.s.bal.BALF(k), on.s.bal.BALF(k)) << k;
  EXPECT_EQ(off.s.bal.BALFO(1), on.s.bal.BALFO(1));
  EXPECT_EQ(off.s.bal.BALFO(2), on.s.bal.BALFO(2));
}

TEST(ADJPA65, HalfIsAddedBeforeOrAfterTheSpecialGeneratorTermByPurpose) {
  // In double precision (0.41 + 0.5) + 0.09 is 0.9999999999999999 but (0.41 + 0.09) + 0.5 is
  // exactly 1. All factors are 1 (no rate attractions, no origin weights, no school
  // productions). The half comes first for purposes 4, 5, 7, 8, 10, 11, 12 (0 trips), after
  // the generator term for purposes 1, 2, 3, 6, 9 (1 trip).
  BalanceCase bc(1, 1);
  PassTables& t = bc.s.pass;
  for (int k = 1; k <= 12; ++k) {
    t.AX(1, k) = 0.41;
    t.GENA(1, k) = 0.09;
  }
  t.ORI(1, 1) = t.ORI(1, 2) = 0.41;
  t.GENP(1, 7) = t.GENP(1, 8) = 0.09;
  bc.run();
  EXPECT_EQ(file_values(bc.attrs(), 1), (std::vector<int>{0, 1, 1, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(file_values(bc.prods(), 1), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ADJPA65, StationsAreTruncatedAndInternalZonesRounded) {
  // Zone 1 internal, zone 2 a station. No factor other than 1 (BALATTR 0, no rate attractions).
  BalanceCase bc(1, 2, " BALATTR\n0\n");
  PassTables& t = bc.s.pass;
  t.PX(1, 1) = 407.5;   // R: 408
  t.PX(1, 2) = 407.49;  // R: 407
  t.AX(1, 1) = 0.5;     // R: 1
  t.PX(2, 1) = 407.9;   // truncated: 407
  t.PX(2, 2) = -3.7;    // truncated toward zero: -3, and a station is not checked
  t.AX(2, 1) = 0.99;    // 0
  t.AX(2, 3) = -0.5;    // 0
  bc.run();
  EXPECT_EQ(file_values(bc.prods(), 1), (std::vector<int>{0, 408, 407, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(file_values(bc.attrs(), 1), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(file_values(bc.prods(), 2), (std::vector<int>{0, 407, -3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(file_values(bc.attrs(), 2), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

// ---------------------------------------------------------------------------------------------
// Negative values

const std::string kWarnings =
    " ** ERROR -- SCHOOL FACTOR=1 *******\n"
    " ** ERROR -- College/Univ FACTOR=1 *******\n"
    " balattr=           0\n"
    "\n";

TEST(ADJPA65, NegativeWholeValueOfAnInternalZoneStopsTheRun) {
  struct Input {
    const char* what;
    bool production;
    int purpose;
    double value;
    std::string console;  // after the warnings
  };
  const Input cases[] = {
      {"attraction -1.2 rounds to 0", false, 1, -1.2, ""},
      {"attraction -0.5 rounds to 0", false, 6, -0.5, ""},
      {"attraction -1.5 rounds to -1", false, 1, -1.5,
       " *** FATAL ERROR, ZONE    2 PURP  1 Negative attractions, check subtraction special generators\n"},
      {"production -1.5 rounds to -1", true, 12, -1.5,
       " *** FATAL ERROR, ZONE    2 PURP 12 Negative productions, check subtraction special generators\n"},
      {"production -1.2 rounds to 0", true, 3, -1.2, ""},
  };
  for (const auto& c : cases) {
    BalanceCase bc(2, 2, " BALATTR\n0\n");
    PassTables& t = bc.s.pass;
    // Zone 2; for truck purposes the production is the attraction.
    if (c.production && c.purpose <= 9) t.PX(2, c.purpose) = c.value;
    else t.AX(2, c.purpose) = c.value;
    if (c.console.empty()) {
      EXPECT_NO_THROW(bc.run()) << c.what;
      EXPECT_EQ(bc.con.str(), kWarnings) << c.what;
      EXPECT_EQ(bc.s.bal.KAA(2, c.purpose), 0) << c.what;
    } else {
      EXPECT_THROW(bc.adjpa65(), FatalStop) << c.what;
      EXPECT_EQ(bc.con.str(), kWarnings + c.console) << c.what;
    }
  }
}

TEST(ADJPA65, FirstNegativeValueIsFoundPurposeByPurposeProductionBeforeAttraction) {
  // Zone 2: purpose 3 production and attraction negative, purpose 2 attraction negative. The
  // check goes k = 1..12 and looks at the production, then the attraction of k: purpose 2,
  // attractions. Zone 1 is sound and its records stay written.
  BalanceCase bc(2, 3, " BALATTR\n0\n");
  PassTables& t = bc.s.pass;
  t.PX(1, 1) = 7;
  t.AX(1, 1) = 9;
  t.PX(2, 3) = -2;
  t.AX(2, 3) = -2;
  t.AX(2, 2) = -2;
  t.PX(3, 1) = 5;  // station after the failing zone
  EXPECT_THROW(bc.adjpa65(), FatalStop);
  EXPECT_EQ(bc.con.str(),
            kWarnings + " *** FATAL ERROR, ZONE    2 PURP  2 Negative attractions, check subtraction special generators\n");
  // The files hold zone 1 only; the report holds the page heading and zone 1's line.
  EXPECT_EQ(bc.prods(), (std::vector<std::string>{
                            "GP    1 1       7      0      0      0      0      0      0      0      0      0",
                            "GP    1 2       0      0",
                        }));
  EXPECT_EQ(bc.attrs(), (std::vector<std::string>{
                            "GA    1 1       9      0      0      0      0      0      0      0      0      0",
                            "GA    1 2       0      0",
                        }));
  bc.report_file.close();
  const auto report = bc.report();
  ASSERT_EQ(report.size(), 8u);
  EXPECT_EQ(report[0], "\f");
  EXPECT_EQ(report[7], "   1      7     0     0     0     0     0     0     0     0     0     0     0");
}

TEST(ADJPA65, FatalMessageNamesTheZoneInFourColumns) {
  BalanceCase bc(1234, 1234, " BALATTR\n0\n");
  bc.s.pass.AX(1234, 8) = -7;  // R(-7) = -6
  EXPECT_THROW(bc.adjpa65(), FatalStop);
  EXPECT_EQ(bc.con.str(),
            kWarnings + " *** FATAL ERROR, ZONE 1234 PURP  8 Negative attractions, check subtraction special generators\n");
}

// ---------------------------------------------------------------------------------------------
// Totals left for the reports

TEST(ADJPA65, TotalsAndFinalAttractionsIncludeTheStations) {
  BalanceCase bc(2, 3);
  small_region(bc);
  bc.run();
  const BalanceTables& b = bc.s.bal;
  const PassTables& t = bc.s.pass;
  // Zone values as in SwitchZeroLeavesTheFreePurposesUnbalanced (BALATTR 1); sums of the
  // three zones, station 3 included.
  const int ITOTP[13] = {0, 210, 420, 130, 100, 55, 1060, 160, 280, 130, 280, 186, 125};
  const int ITOTA[13] = {0, 205, 410, 115, 80, 30, 1030, 135, 240, 85, 230, 131, 65};
  const int KAA[4][13] = {{},
                          {0, 80, 225, 25, 25, 5, 400, 40, 160, 0, 60, 38, 2},
                          {0, 120, 175, 75, 35, 0, 600, 60, 40, 40, 120, 38, 3},
                          {0, 5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60}};
  const double TOTP_IN[13] = {0, 200, 400, 99.6, 50, 10, 1000, 100, 200, 40, 180, 75, 5};
  const double TOTA_IN[13] = {0, 100, 300, 40, 60, 5, 500, 60, 100, 40, 90, 50, 10};
  for (int k = 1; k <= 12; ++k) {
    EXPECT_EQ(b.ITOTP(k), ITOTP[k]) << k;
    EXPECT_EQ(b.ITOTA(k), ITOTA[k]) << k;
    for (int z = 1; z <= 3; ++z) EXPECT_EQ(b.KAA(z, k), KAA[z][k]) << z << " " << k;
    // Final totals for the statistics report; the pass's totals keep their meaning.
    EXPECT_EQ(b.TOTAI(k), ITOTA[k]) << k;
    EXPECT_EQ(t.TOTP(k), TOTP_IN[k]) << k;
    EXPECT_EQ(t.TOTA(k), TOTA_IN[k]) << k;
    // Unadjusted totals: the internal totals plus the station's real values, untruncated.
    EXPECT_EQ(b.PTOT(k), TOTP_IN[k] + (10 * k + 0.9)) << k;
    EXPECT_EQ(b.ATOT(k), TOTA_IN[k] + (5 * k + 0.7)) << k;
  }
}

TEST(ADJPA65, TablesOfAnEarlierAlternativeAreRecomputed) {
  BalanceCase bc(2, 3);
  small_region(bc);
  bc.s.bal.ITOTP.fill(999);
  bc.s.bal.ITOTA.fill(999);
  bc.s.bal.TOTAI.fill(999);
  bc.s.bal.PTOT.fill(999);
  bc.run();
  EXPECT_EQ(bc.s.bal.ITOTP(1), 210);
  EXPECT_EQ(bc.s.bal.ITOTA(1), 205);
  EXPECT_EQ(bc.s.bal.TOTAI(1), 205);
  EXPECT_EQ(bc.s.bal.PTOT(1), 200 + (10 + 0.9));
}

TEST(ADJPA65, ZoneAboveTheTableLimitIsASubscriptDiagnostic) {
  BalanceCase bc(5000, 5001, " BALATTR\n0\n");
  try {
    bc.adjpa65();
    FAIL() << "no diagnostic";
  } catch (const Diagnostic& d) {
    const std::string what = d.what();
    EXPECT_NE(what.find("table PX is 5001"), std::string::npos) << what;
  }
}

}  // namespace
}  // namespace mirab65
