// Zone attractions and non-home-based origin weights of the zone pass: the rates of the zone's
// area type, the school term with the zone's own rates, the airport zone, and the activity that
// special generators take out of the zone.
#include <gtest/gtest.h>

#include <string>

#include "pass_fixture.h"

namespace mirab65 {
namespace {

using testing::PassFixture;
using testing::school_line;

// Employment 100 industrial, 200 commercial, 300 service, 600 total; 600 + 400 households;
// 50 occupied hotel/motel units.
void typical_zone(PassFixture& f, int z, int area_type) {
  f.s.zones.AT(z) = area_type;
  f.s.zones.EIND(z) = 100;
  f.s.zones.ECOM(z) = 200;
  f.s.zones.ESER(z) = 300;
  f.s.zones.ETOT(z) = 600;
  f.s.zones.HH0C(z) = 600;
  f.s.zones.HHWC(z) = 400;
  f.s.zones.HMOC(z) = 50;
}

void set_rates(Table<float, 3>& t, int K, int a, std::array<float, 7> r) {
  for (int v = 1; v <= 7; ++v) t(K, v, a) = r[static_cast<size_t>(v - 1)];
}

TEST(Attractions, HboWorkedExampleIs1530) {
  // 0.5 x 100 + 200 x 1.2 + 300 x 0.8 + 600 x 0 + 1000 x 0.9 + 50 x 2.0 + 0
  // = 50 + 240 + 240 + 0 + 900 + 100 = 1530 (each product rounds to its whole value in single
  // precision). The rates of area type 5 differ, so a wrong area type shows.
  PassFixture f(1);
  typical_zone(f, 1, 2);
  set_rates(f.s.rates.ARATE, 6, 2, {0.5f, 1.2f, 0.8f, 0, 0, 0.9f, 2.0f});
  set_rates(f.s.rates.ARATE, 6, 5, {9, 9, 9, 9, 9, 9, 9});
  f.run();
  EXPECT_EQ(f.s.pass.AX(1, 6), 1530.0);
  EXPECT_EQ(f.s.pass.UNA(1, 6), 1530.0);
  EXPECT_EQ(f.s.pass.TOTA(6), 1530.0);
}

TEST(Attractions, EachZoneUsesTheRatesOfItsOwnAreaTypeZeroIncluded) {
  // Zone z has area type z - 1 and 10 industrial jobs; HBW attraction rate a + 1 and NHBW origin
  // rate 2(a + 1) per industrial job in area type a.
  PassFixture f(6);
  for (int a = 0; a <= 5; ++a) {
    f.s.rates.ARATE(1, 1, a) = static_cast<float>(a + 1);
    f.s.rates.ORATE(7, 1, a) = static_cast<float>(2 * (a + 1));
  }
  for (int z = 1; z <= 6; ++z) {
    f.s.zones.AT(z) = z - 1;
    f.s.zones.EIND(z) = 10;
  }
  f.run();
  for (int z = 1; z <= 6; ++z) {
    EXPECT_EQ(f.s.pass.AX(z, 1), 10.0 * z) << z;
    EXPECT_EQ(f.s.pass.ORI(z, 1), 20.0 * z) << z;
  }
  EXPECT_EQ(f.console.str(), "");
}

TEST(Attractions, NegativeAreaTypeIsASubscriptDiagnosticOfTheRateTables) {
  PassFixture f(1);
  f.s.zones.AT(1) = -1;
  f.write_inputs();
  try {
    f.calcpa65();
    ADD_FAILURE() << "no diagnostic";
  } catch (const Diagnostic& d) {
    EXPECT_NE(std::string(d.what()).find("subscript 3 of table ORATE is -1"), std::string::npos) << d.what();
  }
}

const int kOtherPurposes[] = {1, 2, 3, 6, 7, 8, 9, 10, 11, 12};

TEST(SchoolTerm, ZoneRatesAboveOneThousandthReplaceTheRegionalRateAndUpToOneTenThousandthNarrowTheEnrollment) {
  // ENR1 400, ENR2 3000 in every zone; regional school rates HBSCH 0.25, HBUNV 0.5, others 0.1;
  // no other rates. A zone rate above 0.001 applies to its own enrollment; one of 0.0001 or less
  // (blank, zero, negative) takes the regional rate on its own enrollment; one in between keeps
  // the regional rate on both enrollments. The comparisons are in single precision: the
  // float 0.001 is not above the float 0.001.
  // HBSCH: 0.25 x 400 = 100, 0.25 x 3400 = 850; HBUNV: 0.5 x 3000 = 1500, 0.5 x 3400 = 1700.
  // 0.0011 (float 0.00109999999) x 400 = 0.43999999761581 and x 3000 = 3.29999995231628.
  // Every other purpose, at 0.1 per student: 0.1 x 3400 = 340.
  struct Case {
    const char *rs1, *rs2;
    double A4, A5;
  };
  const Case cases[] = {
      {"1.5", "", 600, 1500},
      {"", "", 100, 1500},
      {"0.0005", "0.0005", 850, 1700},
      {"0.001", "0.001", 850, 1700},
      {"0.0001", "0.0001", 100, 1500},
      {".00011", ".00011", 850, 1700},
      {".0011", ".0011", 0.43999999761581421, 3.2999999523162842},
      {"0", "0", 100, 1500},
      {"-1.0", "-1.0", 100, 1500},
      {"2.0", "", 800, 1500},
      {"", "2.5", 100, 7500},
      {"2", "3", 800, 9000},  // no implied decimals: the digits 2 read 2.0
  };
  const int n = static_cast<int>(std::size(cases));
  PassFixture f(n);
  for (int z = 1; z <= n; ++z)
    f.school[static_cast<size_t>(z - 1)] = school_line(z, 400, 3000, cases[z - 1].rs1, cases[z - 1].rs2);
  f.s.rates.ARATE(4, 5, 1) = 0.25f;
  f.s.rates.ARATE(5, 5, 1) = 0.5f;
  for (int K : kOtherPurposes) f.s.rates.ARATE(K, 5, 1) = 0.1f;
  f.run();
  for (int z = 1; z <= n; ++z) {
    EXPECT_EQ(f.s.pass.AX(z, 4), cases[z - 1].A4) << cases[z - 1].rs1;
    EXPECT_EQ(f.s.pass.AX(z, 5), cases[z - 1].A5) << cases[z - 1].rs2;
    for (int K : kOtherPurposes) EXPECT_EQ(f.s.pass.AX(z, K), 340.0) << z << " " << K;
  }
  EXPECT_EQ(f.s.pass_values.TOTENR1, 400 * n);
  EXPECT_EQ(f.s.pass_values.TOTENR2, 3000 * n);
}

TEST(Attractions, AirportZoneAttractsNoAirportTripsWhateverItsEmployment) {
  // AIRP rates: 1 per industrial and 2 per total job. Zone 1 has 50 enplanements: A(9) = 0
  // (its airport productions are 50 x 1). Zone 2 has none: 100 + 2 x 10 = 120.
  PassFixture f(2);
  for (int z = 1; z <= 2; ++z) {
    f.s.zones.EIND(z) = 100;
    f.s.zones.ETOT(z) = 10;
  }
  f.s.spgen.PLANE(1) = 50;
  f.s.rates.ENPRAT = 1;
  f.s.rates.ARATE(9, 1, 1) = 1;
  f.s.rates.ARATE(9, 4, 1) = 2;
  f.run();
  EXPECT_EQ(f.s.pass.AX(1, 9), 0.0);
  EXPECT_EQ(f.s.pass.PX(1, 9), 50.0);
  EXPECT_EQ(f.s.pass.AX(2, 9), 120.0);
  EXPECT_EQ(f.s.pass.TOTA(9), 120.0);
}

TEST(OriginWeights, HaveNoSchoolTermAndLeaveTheNonHomeBasedAttractionsToTheirOwnRates) {
  // NHBW origin rates 0.125, 0.25, 0.5, 0.75, (10), 1.5, 2 on EIND 100, ECOM 200, ESER 300,
  // ETOT 600, (enrollment), H 1000, HM 50: 50 + 150 + 450 + 1500 + 100 + 12.5 = 2262.5.
  // NHBO rates 1 everywhere: 200 + 300 + 600 + 1000 + 50 + 100 = 2250. The 10 per student
  // would add 4000 with 400 students. NHBW attractions come from ARATE only: 1 x 100.
  PassFixture f(1);
  typical_zone(f, 1, 1);
  f.school[0] = school_line(1, 400, 0);
  set_rates(f.s.rates.ORATE, 7, 1, {0.125f, 0.25f, 0.5f, 0.75f, 10, 1.5f, 2});
  set_rates(f.s.rates.ORATE, 8, 1, {1, 1, 1, 1, 10, 1, 1});
  f.s.rates.ARATE(7, 1, 1) = 1;
  f.run();
  EXPECT_EQ(f.s.pass.ORI(1, 1), 2262.5);
  EXPECT_EQ(f.s.pass.ORI(1, 2), 2250.0);
  EXPECT_EQ(f.s.pass.SORI(1), 2262.5);
  EXPECT_EQ(f.s.pass.SORI(2), 2250.0);
  EXPECT_EQ(f.s.pass.AX(1, 7), 100.0);
  EXPECT_EQ(f.s.pass.AX(1, 8), 0.0);
}

TEST(Attractions, TermsAreAddedInSinglePrecisionInTheirOwnOrder) {
  // A term of 2^24 swallows a later 1 but not an earlier 1 + 1. Origin weights add the
  // industrial term last: (1 + 1) + 2^24. Attractions add it first, (2^24 + 1) + 1, and the
  // school term last: (1 + 1) + 32 x 2^19.
  PassFixture f(1);
  f.s.zones.AT(1) = 1;
  f.s.zones.EIND(1) = 1 << 24;
  f.s.zones.ECOM(1) = 1;
  f.s.zones.ESER(1) = 1;
  f.school[0] = school_line(1, 1 << 19, 0);
  set_rates(f.s.rates.ORATE, 7, 1, {1, 1, 1, 0, 0, 0, 0});
  set_rates(f.s.rates.ARATE, 1, 1, {1, 1, 1, 0, 0, 0, 0});
  set_rates(f.s.rates.ARATE, 2, 1, {0, 1, 1, 0, 32, 0, 0});
  f.run();
  EXPECT_EQ(f.s.pass.ORI(1, 1), 16777218.0);
  EXPECT_EQ(f.s.pass.AX(1, 1), 16777216.0);
  EXPECT_EQ(f.s.pass.AX(1, 2), 16777218.0);
}

TEST(Attractions, HouseholdsAreConvertedAfterAddingAndHotelUnitsBeforeAdding) {
  // H is the integer sum 2^24 + 1 + 1 converted to a real; the hotel/motel classes are each
  // converted and then added, (2^24 + 1) + 1 in single precision, and HM is that sum made whole.
  // The dwelling unit result adds each count as a real: (0 + 2^24 + 1) + 1.
  PassFixture f(1);
  f.s.zones.HH0C(1) = (1 << 24) + 1;
  f.s.zones.HHWC(1) = 1;
  f.s.zones.BHMOC(1) = (1 << 24) + 1;
  f.s.zones.RHMOC(1) = 1;
  f.s.rates.ARATE(6, 6, 1) = 1;
  f.s.rates.ARATE(8, 7, 1) = 1;
  f.run();
  EXPECT_EQ(f.s.pass.AX(1, 6), 16777218.0);
  EXPECT_EQ(f.s.pass.AX(1, 8), 16777216.0);
  EXPECT_EQ(f.s.pass.THM, 1 << 24);
  EXPECT_EQ(f.s.pass_values.TOTHH, 16777216.0f);
}

TEST(SpecialGeneratorRemoval, LowersCommercialServiceTotalHouseholdsAndHotelUnitsButNeverIndustrial) {
  // A generator without trips (kind X, treatment *) holding 100 total, 50 commercial and 60
  // service jobs, 999 students, 200 dwelling units and 10 hotel/motel units. Working values:
  // ETOT 500, ECOM 150, ESER 240, H 800, HM 40; EIND stays 100 and the students stay in the
  // school term (30 + 20 = 50). One attraction purpose per measure at rate 1 shows each.
  // NHBW origin rate 1 on every measure: 150 + 240 + 500 + 800 + 40 + 100 = 1830.
  // Household trips use the zone's households as read (600 at rate 1 in cell 1: 600) and hotel
  // trips its 50 units (HBSH 1 per unit: 50); the region totals take the values as read.
  PassFixture f(1);
  typical_zone(f, 1, 1);
  f.school[0] = school_line(1, 30, 20);
  f.generator(1, 1, 'X', '*', 1000, {0, 50}, {100, 50, 60, 999, 200, 10});
  Table<float, 3>& A = f.s.rates.ARATE;
  A(1, 1, 1) = 1;   // EIND
  A(2, 2, 1) = 1;   // ECOM
  A(3, 3, 1) = 1;   // ESER
  A(4, 4, 1) = 1;   // ETOT
  A(6, 6, 1) = 1;   // H
  A(8, 7, 1) = 1;   // HM
  A(12, 5, 1) = 1;  // enrollment
  set_rates(f.s.rates.ORATE, 7, 1, {1, 1, 1, 1, 1, 1, 1});
  f.W(1, 1, 1) = 100;
  f.s.rates.PRATEW(1, 1, 0) = 1;
  f.s.rates.HOTRAT(2) = 1;
  f.run();
  const double expected[] = {100, 150, 240, 500, 0, 800, 0, 40, 0, 0, 0, 50};
  for (int K = 1; K <= 12; ++K) EXPECT_EQ(f.s.pass.AX(1, K), expected[K - 1]) << K;
  EXPECT_EQ(f.s.pass.ORI(1, 1), 1830.0);
  EXPECT_EQ(f.s.pass.PX(1, 1), 600.0);
  EXPECT_EQ(f.s.pass.PX(1, 2), 50.0);
  EXPECT_EQ(f.s.pass.GENP(1, 1), 0.0);
  EXPECT_EQ(f.s.pass.TEIND, 100);
  EXPECT_EQ(f.s.pass.TECOM, 200);
  EXPECT_EQ(f.s.pass.TESER, 300);
  EXPECT_EQ(f.s.pass.THM, 50);
  EXPECT_EQ(f.s.pass_values.TOTSER, 300);
  EXPECT_EQ(f.s.pass_values.TOTEMP, 600);
  EXPECT_EQ(f.s.pass_values.TOTHH, 1000.0f);
}

}  // namespace
}  // namespace mirab65
