// The production and attraction pass as a whole: the order of its steps as the results show it,
// the region totals, what each call resets, its progress lines, its files and its stops.
#include <gtest/gtest.h>

#include <string>

#include "pass_fixture.h"

namespace mirab65 {
namespace {

using testing::num;
using testing::PassFixture;
using testing::school_line;

// Runs the pass and returns the diagnostic it ends with ("" when it completes).
std::string diagnostic_of(PassFixture& f) {
  try {
    f.calcpa65();
  } catch (const Diagnostic& d) {
    return d.what();
  }
  return "";
}

TEST(Pass, TruckProductionsEqualTruckAttractionsAfterAProductionGenerator) {
  // Truck attractions 1, 2 and 3 per industrial job on 100 jobs: 100, 200, 300. A production
  // generator adds 10 percent of 1000 to HBW and 50 percent to SU (100 and 500): HBW
  // productions become 100 and count in TOTP; the SU productions stay equal to the SU
  // attractions (200) while GENP keeps the generator's 500. UNP holds the values before the
  // generator.
  for (char how : {'+', 'T'}) {
    PassFixture f(1);
    f.s.zones.EIND(1) = 100;
    for (int K = 10; K <= 12; ++K) f.s.rates.ARATE(K, 1, 1) = static_cast<float>(K - 9);
    f.generator(1, 1, 'P', how, 1000, {0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50});
    f.run();
    for (int K = 10; K <= 12; ++K) {
      EXPECT_EQ(f.s.pass.AX(1, K), 100.0 * (K - 9)) << how << K;
      EXPECT_EQ(f.s.pass.PX(1, K), f.s.pass.AX(1, K)) << how << K;
      EXPECT_EQ(f.s.pass.UNP(1, K), 100.0 * (K - 9)) << how << K;
      EXPECT_EQ(f.s.pass.TOTP(K), 100.0 * (K - 9)) << how << K;
    }
    EXPECT_EQ(f.s.pass.GENP(1, 11), 500.0) << how;
    EXPECT_EQ(f.s.pass.PX(1, 1), 100.0) << how;
    EXPECT_EQ(f.s.pass.UNP(1, 1), 0.0) << how;
    EXPECT_EQ(f.s.pass.GENP(1, 1), 100.0) << how;
    EXPECT_EQ(f.s.pass.TOTP(1), 100.0) << how;
  }
}

TEST(Pass, RegionAttractionsAddGenaWhileAxAndUnaHoldTheZoneOwnAttractions) {
  // Every zone attracts 100 NHBO and 200 HBSCH trips of its own (rates 1 and 2 on 100 jobs).
  // Zone 1: "A +" 30 percent NHBO of 1000: AX = UNA = 100, GENA 300.
  // Zone 2: "A T" 30 percent NHBO: AX = UNA = 0, GENA 300.
  // Zone 3: "A -" 10 percent HBSCH: AX = UNA = 200, GENA -100.
  // TOTA(8) = 400 + 300 + 100 = 800; TOTA(4) = 200 + 200 + 100 = 500.
  PassFixture f(3);
  for (int z = 1; z <= 3; ++z) f.s.zones.EIND(z) = 100;
  f.s.rates.ARATE(8, 1, 1) = 1;
  f.s.rates.ARATE(4, 1, 1) = 2;
  f.generator(1, 1, 'A', '+', 1000, {0, 0, 0, 0, 0, 0, 0, 0, 30});
  f.generator(2, 2, 'A', 'T', 1000, {0, 0, 0, 0, 0, 0, 0, 0, 30});
  f.generator(3, 3, 'A', '-', 1000, {0, 0, 0, 0, 10});
  f.run();
  const double ax8[] = {100, 0, 100}, gena8[] = {300, 300, 0}, gena4[] = {0, 0, -100};
  for (int z = 1; z <= 3; ++z) {
    EXPECT_EQ(f.s.pass.AX(z, 8), ax8[z - 1]) << z;
    EXPECT_EQ(f.s.pass.UNA(z, 8), ax8[z - 1]) << z;
    EXPECT_EQ(f.s.pass.GENA(z, 8), gena8[z - 1]) << z;
    EXPECT_EQ(f.s.pass.AX(z, 4), 200.0) << z;
    EXPECT_EQ(f.s.pass.UNA(z, 4), 200.0) << z;
    EXPECT_EQ(f.s.pass.GENA(z, 4), gena4[z - 1]) << z;
  }
  EXPECT_EQ(f.s.pass.TOTA(8), 800.0);
  EXPECT_EQ(f.s.pass.TOTA(4), 500.0);
}

TEST(Pass, RegionAttractionsAddEachZoneAttractionAndGeneratorTripsAsAPair) {
  // Zone 1 attracts 2^33 x 2^20 = 2^53 NHBO trips. Zone 2 attracts 1 and its generator 1
  // (1 percent of 100). 2^53 + (1 + 1) = 9007199254740994; adding them one at a time would
  // lose each 1 to rounding (ties to even) and leave 2^53.
  PassFixture f(2);
  f.s.zones.AT(2) = 2;
  f.s.zones.EIND(1) = 1 << 20;
  f.s.zones.EIND(2) = 1;
  f.s.rates.ARATE(8, 1, 1) = 8589934592.0f;
  f.s.rates.ARATE(8, 1, 2) = 1;
  f.generator(1, 2, 'A', '+', 100, {0, 0, 0, 0, 0, 0, 0, 0, 1});
  f.run();
  EXPECT_EQ(f.s.pass.AX(1, 8), 9007199254740992.0);
  EXPECT_EQ(f.s.pass.GENA(2, 8), 1.0);
  EXPECT_EQ(f.s.pass.TOTA(8), 9007199254740994.0);
}

TEST(Pass, ProgressLineAfterEveryHundredthZone) {
  PassFixture f(200);
  f.run();
  EXPECT_EQ(f.console.str(), " PROCESSING ZONE          100\n PROCESSING ZONE          200\n");
  PassFixture g(99);
  g.run();
  EXPECT_EQ(g.console.str(), "");
}

TEST(Pass, ResetsRegionTotalsAndTheGeneratorRowsOfTheInternalZonesOnly) {
  // Two internal zones and station 3, no trips anywhere. Leftovers of an earlier alternative:
  // totals and the generator rows of zones 1-2 are cleared; generator rows of zone 3 and
  // above, and the result rows the pass does not write, keep their values.
  PassFixture f(2, 3);
  f.stations = testing::station_record(3, 1000, {100}, 1000, {100}) + "\n";
  PassTables& t = f.s.pass;
  PassValues& r = f.s.pass_values;
  for (int z = 1; z <= 4; ++z)
    for (int K = 1; K <= 12; ++K) t.GENP(z, K) = t.GENA(z, K) = t.PX(z, K) = t.AX(z, K) = t.UNP(z, K) = t.UNA(z, K) = 9;
  for (int z = 1; z <= 4; ++z) t.ORI(z, 1) = t.ORI(z, 2) = 9;
  for (int K = 1; K <= 12; ++K) t.TOTP(K) = t.TOTA(K) = 9;
  t.SORI(1) = t.SORI(2) = 9;
  r.TOTPOP = r.TOTSER = r.TOTEMP = r.TOTENR1 = r.TOTENR2 = 9;
  r.TOTHH = 9;
  t.TP0C = t.TPWC = t.TV0C = t.TVWC = t.TW0C = t.TWWC = t.THH0C = t.THHWC = t.TEIND = t.TECOM = t.TESER = t.THM = 9;
  f.run();
  for (int K = 1; K <= 12; ++K) {
    for (int z = 1; z <= 2; ++z) {
      EXPECT_EQ(t.GENP(z, K), 0.0);
      EXPECT_EQ(t.GENA(z, K), 0.0);
      EXPECT_EQ(t.PX(z, K), 0.0);
      EXPECT_EQ(t.AX(z, K), 0.0);
      EXPECT_EQ(t.UNP(z, K), 0.0);
      EXPECT_EQ(t.UNA(z, K), 0.0);
    }
    EXPECT_EQ(t.TOTP(K), 0.0);
    EXPECT_EQ(t.TOTA(K), 0.0);
    EXPECT_EQ(t.PX(3, K), K == 1 ? 1000.0 : 0.0);
    EXPECT_EQ(t.AX(3, K), K == 1 ? 1000.0 : 0.0);
    for (int z = 3; z <= 4; ++z) {
      EXPECT_EQ(t.GENP(z, K), 9.0);
      EXPECT_EQ(t.GENA(z, K), 9.0);
      EXPECT_EQ(t.UNP(z, K), 9.0);
      EXPECT_EQ(t.UNA(z, K), 9.0);
    }
    EXPECT_EQ(t.PX(4, K), 9.0);
    EXPECT_EQ(t.AX(4, K), 9.0);
  }
  EXPECT_EQ(t.ORI(1, 1), 0.0);
  EXPECT_EQ(t.ORI(3, 1), 9.0);
  EXPECT_EQ(t.SORI(1), 0.0);
  EXPECT_EQ(t.SORI(2), 0.0);
  EXPECT_EQ(r.TOTPOP, 0);
  EXPECT_EQ(r.TOTHH, 0.0f);
  EXPECT_EQ(r.TOTSER, 0);
  EXPECT_EQ(r.TOTEMP, 0);
  EXPECT_EQ(r.TOTENR1, 0);
  EXPECT_EQ(r.TOTENR2, 0);
  for (int v : {t.TP0C, t.TPWC, t.TV0C, t.TVWC, t.TW0C, t.TWWC, t.THH0C, t.THHWC, t.TEIND, t.TECOM, t.TESER, t.THM})
    EXPECT_EQ(v, 0);
}

TEST(Pass, HouseholdRecordsAreTakenInOrderWhateverZoneNumberTheyCarry) {
  // The first HH.TEM record says zone 77, the second zone 1: zone 1 still gets the first
  // record's cells (no-auto cell: 5 trips per 5 households at rate 1) and zone 2 the second's
  // (two-auto cell: 7 trips). HH.TEM is gone after the pass; AUTO.TEM stays for the auto deck.
  PassFixture f(2);
  f.hh_zone = {77, 1};
  f.s.zones.HH0C(1) = 5;
  f.s.zones.HH0C(2) = 7;
  f.W(1, 1, 1) = 100;
  f.W(2, 7, 1) = 100;
  for (int j = 1; j <= 12; ++j) f.s.rates.PRATEW(1, j, 0) = 1;
  f.run();
  EXPECT_EQ(f.s.pass.PX(1, 1), 5.0);
  EXPECT_EQ(f.s.pass.PX(2, 1), 7.0);
  EXPECT_EQ(f.s.pass_values.ZAP(1, 1), 5.0);
  EXPECT_EQ(f.s.pass_values.ZAP(2, 1), 0.0);
  EXPECT_EQ(f.console.str(), "");
  EXPECT_FALSE(f.dir.has("HH.TEM"));
  EXPECT_TRUE(f.dir.has("AUTO.TEM"));
}

TEST(Pass, RegionResultsAndTotalsSumTheZoneInputsAsRead) {
  // Zone 1: 2^24 households without children, hotel/motel class count 16777217, which as a
  // real is 16777216 (HM). Zone 2: one household of each class and 40 units without classes.
  // The households total is a real, added one count at a time: (2^24 + 1) + 1 rounds back to
  // 2^24 each time, where adding the zone's 2 at once would give 2^24 + 2.
  PassFixture f(2);
  ZoneTables& z = f.s.zones;
  z.HH0C(1) = 16777216;
  z.BHMOC(1) = 16777217;
  z.HH0C(2) = 1;
  z.HHWC(2) = 1;
  z.HMOC(2) = 40;
  const int base[] = {1, 10};
  for (int i = 1; i <= 2; ++i) {
    const int b = base[i - 1];
    z.P0C(i) = 3 * b;
    z.PWC(i) = 4 * b;
    z.W0C(i) = 5 * b;
    z.WWC(i) = 6 * b;
    z.V0C(i) = 7 * b;
    z.VWC(i) = 8 * b;
    z.EIND(i) = 9 * b;
    z.ECOM(i) = 10 * b;
    z.ESER(i) = 11 * b;
    z.ETOT(i) = 12 * b;
    f.school[static_cast<size_t>(i - 1)] = school_line(i, 13 * b, 14 * b);
  }
  f.run();
  const PassValues& r = f.s.pass_values;
  const PassTables& t = f.s.pass;
  EXPECT_EQ(r.TOTPOP, 77);  // 3 + 4 + 30 + 40
  EXPECT_EQ(r.TOTHH, 16777216.0f);
  EXPECT_EQ(r.TOTSER, 121);
  EXPECT_EQ(r.TOTEMP, 132);
  EXPECT_EQ(r.TOTENR1, 143);
  EXPECT_EQ(r.TOTENR2, 154);
  EXPECT_EQ(t.TP0C, 33);
  EXPECT_EQ(t.TPWC, 44);
  EXPECT_EQ(t.TW0C, 55);
  EXPECT_EQ(t.TWWC, 66);
  EXPECT_EQ(t.TV0C, 77);
  EXPECT_EQ(t.TVWC, 88);
  EXPECT_EQ(t.TEIND, 99);
  EXPECT_EQ(t.TECOM, 110);
  EXPECT_EQ(t.TESER, 121);
  EXPECT_EQ(t.THM, 16777256);  // 16777216 + 40
  EXPECT_EQ(t.THH0C, 16777217);
  EXPECT_EQ(t.THHWC, 1);
}

// ---------------------------------------------------------------------------------------------
// Stops

const char* const kHhShort =
    " UNEXPECTED END OF hh.tem\n"
    " FILE AT LINE            3\n"
    " PER TRIVOK.CTL NUMBER OF INTERNAL ZONES =            3\n"
    "\n"
    " ABNORMAL STOP\n";
const char* const kSchoolSequence =
    " ERROR IN ZONE NUMBER SEQUENCE IN FILE\n"
    " SCHOOL AT LINE NUMBER            2\n"
    "\n"
    " ABNORMAL STOP\n";

TEST(PassStops, HouseholdFileShortOfAZoneStopsWithFiveLines) {
  PassFixture f(3);
  f.cells.pop_back();
  f.hh_zone.pop_back();
  f.write_inputs();
  EXPECT_THROW(f.calcpa65(), FatalStop);
  EXPECT_EQ(f.console.str(), kHhShort);
  EXPECT_EQ(f.zaptem(), testing::zap_record(1, {}) + testing::zap_record(2, {}));
}

TEST(PassStops, AreaTypeAboveFiveStopsWithOneLineHoldingItInFiveColumns) {
  struct Case {
    int at;
    const char* line;
  };
  const Case cases[] = {{6, "     6 is illegal area type  * fatal\n"}, {127, "   127 is illegal area type  * fatal\n"}};
  for (const auto& c : cases) {
    PassFixture f(2);
    f.s.zones.AT(2) = c.at;
    f.write_inputs();
    EXPECT_THROW(f.calcpa65(), FatalStop);
    EXPECT_EQ(f.console.str(), c.line);
    EXPECT_EQ(f.s.pass_values.TOTENR1, 0);  // zone 2's school record is not read
  }
  PassFixture f(1);
  f.s.zones.AT(1) = 5;
  f.run();
  EXPECT_EQ(f.console.str(), "");
}

TEST(PassStops, SchoolZoneOutOfSequenceStopsAfterItsEnrollmentIsCounted) {
  PassFixture f(3);
  f.school[0] = school_line(1, 10, 1);
  f.school[1] = school_line(3, 20, 2);
  f.write_inputs();
  EXPECT_THROW(f.calcpa65(), FatalStop);
  EXPECT_EQ(f.console.str(), kSchoolSequence);
  EXPECT_EQ(f.s.pass_values.TOTENR1, 30);
  EXPECT_EQ(f.s.pass_values.TOTENR2, 3);
}

TEST(PassStops, TheHouseholdRecordAndTheAreaTypeAreCheckedBeforeTheSchoolRecord) {
  // Zone 2 has every fault at once; the first check of the zone step names it.
  struct Case {
    bool hh_short, bad_type;
    const char* console;
  };
  const Case cases[] = {
      {true, true, " UNEXPECTED END OF hh.tem\n FILE AT LINE            2\n"
                   " PER TRIVOK.CTL NUMBER OF INTERNAL ZONES =            2\n\n ABNORMAL STOP\n"},
      {false, true, "     6 is illegal area type  * fatal\n"},
      {false, false, kSchoolSequence},
  };
  for (const auto& c : cases) {
    PassFixture f(2);
    if (c.hh_short) {
      f.cells.pop_back();
      f.hh_zone.pop_back();
    }
    if (c.bad_type) f.s.zones.AT(2) = 6;
    f.school[1] = school_line(3, 0, 0);
    f.write_inputs();
    EXPECT_THROW(f.calcpa65(), FatalStop);
    EXPECT_EQ(f.console.str(), c.console);
  }
}

TEST(PassStops, ShortSchoolFileIsAReadPastTheEndNamingTheFile) {
  PassFixture f(3);
  f.school.pop_back();
  f.write_inputs();
  EXPECT_NE(diagnostic_of(f).find("SCHOOL.35A:3: read past the end"), std::string::npos);
}

TEST(PassStops, SchoolColumn92IsReadAsADigit) {
  PassFixture f(1);
  f.school[0] = school_line(1, 0, 0, "", "", "X");
  f.write_inputs();
  EXPECT_EQ(diagnostic_of(f), "SCHOOL.35A:1: column 92: 'X' is not a whole number");
  PassFixture g(1);
  g.school[0] = school_line(1, 0, 0, "", "", "-");
  g.run();
}

TEST(PassStops, MissingInputFileIsADiagnosticNamingIt) {
  for (const char* name : {"HH.TEM", "SCHOOL.35A", "ZDATA4B.35A"}) {
    PassFixture f(1);
    f.write_inputs();
    std::filesystem::remove(f.dir.path() / name);
    EXPECT_NE(diagnostic_of(f).find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace mirab65
