// Household, hotel/motel and airport productions of the zone pass: cell trips, the auto shares
// of AUTO.TEM and the zero-auto productions of ZAP and ZAP.TEM.
#include <gtest/gtest.h>

#include <string>

#include "pass_fixture.h"

namespace mirab65 {
namespace {

using testing::num;
using testing::PassFixture;
using testing::zap_record;

std::string auto_record(int zone, const char* shares) { return num(zone, 7) + shares + "\r\n"; }

TEST(HouseholdProductions, WorkedExampleGivesCellTripsSharesAndTheZeroAutoRecord) {
  // 10 households without and 20 with children; half of the first in worker cell 1 (no auto),
  // half in cell 4 (one auto); all of the second in cell 7 (two autos).
  // T(1) = 1.5 x 10 x 50 x 0.01 = 7.5, T(4) = 2.0 x 10 x 50 x 0.01 = 10, T(7) = 2.5 x 20 x 100
  // x 0.01 = 50 (each exact in single precision); P(1) = 67.5. Shares 750/67.5 = 11.11,
  // 1000/67.5 = 14.81, 5000/67.5 = 74.07; NHBW has no rates, so the HBW shares stay.
  // The zero-auto HBW productions are T(1) = 7.5, written as 8.
  PassFixture f(1);
  f.s.zones.HH0C(1) = 10;
  f.s.zones.HHWC(1) = 20;
  f.W(1, 1, 1) = 50;
  f.W(1, 4, 1) = 50;
  f.W(1, 7, 2) = 100;
  f.s.rates.PRATEW(1, 1, 0) = 1.5f;
  f.s.rates.PRATEW(1, 4, 0) = 2.0f;
  f.s.rates.PRATEW(1, 7, 1) = 2.5f;
  f.run();
  EXPECT_EQ(f.s.pass.PX(1, 1), 67.5);
  EXPECT_EQ(f.s.pass.UNP(1, 1), 67.5);
  EXPECT_EQ(f.s.pass.PX(1, 7), 0.0);
  EXPECT_EQ(f.s.pass_values.ZAP(1, 1), 7.5);
  EXPECT_EQ(f.autotem(), auto_record(1, "   11.11   14.81   74.07    0.00    0.00    0.00"));
  EXPECT_EQ(f.zaptem(), zap_record(1, {8, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(HouseholdProductions, PersonCellsUseBothChildrenClasses) {
  // HBSH: 4 households without children all in person cell 2 (no auto, 2 persons) at 1.5 trips,
  // 2 with children all in cell 16 (3+ autos, 4+ persons) at 3.0 trips:
  // T(2) = 1.5 x 4 x 100 x 0.01 = 6, T(16) = 3 x 2 x 100 x 0.01 = 6, P(2) = 12; shares 50/0/50.
  PassFixture f(1);
  f.s.zones.HH0C(1) = 4;
  f.s.zones.HHWC(1) = 2;
  f.P(1, 2, 1) = 100;
  f.P(1, 16, 2) = 100;
  f.s.rates.PRATEP(2, 2, 0) = 1.5f;
  f.s.rates.PRATEP(2, 16, 1) = 3.0f;
  f.run();
  EXPECT_EQ(f.s.pass.PX(1, 2), 12.0);
  EXPECT_EQ(f.s.pass.UNP(1, 2), 12.0);
  EXPECT_EQ(f.s.pass_values.ZAP(1, 2), 6.0);
  EXPECT_EQ(f.autotem(), auto_record(1, "    0.00    0.00    0.00   50.00    0.00   50.00"));
}

TEST(HouseholdProductions, CellTripsAndTheirSumsAreSinglePrecisionStepByStepBitForBit) {
  // Uneven rates, cells and household counts over many zones, so that another grouping of the
  // products, a division by 100 in place of the product with the float 0.01, a double
  // constant or another order of the sums changes some result in its last bit. Written out:
  // T(j) = ((rate0 x N0) x cell1 + (rate1 x N1) x cell2) x 0.01f, P = T(1) + T(2) + ... left
  // to right, the no-auto trips G0 = T(1) + T(2) + T(3) (persons: + T(4)).
  const int zones = 40;
  PassFixture f(zones);
  auto uneven = [](int i, float scale) { return scale * static_cast<float>((i * 7919) % 997 + 3) / 997.0f; };
  for (int j = 1; j <= 12; ++j)
    for (int c = 0; c <= 1; ++c) f.s.rates.PRATEW(1, j, c) = uneven(j + 13 * c, 2.3f);
  for (int j = 1; j <= 16; ++j)
    for (int c = 0; c <= 1; ++c) f.s.rates.PRATEP(2, j, c) = uneven(j + 17 * c + 50, 1.7f);
  for (int z = 1; z <= zones; ++z) {
    f.s.zones.HH0C(z) = 37 + 13 * z;
    f.s.zones.HHWC(z) = 1000 - 11 * z;
    for (int c = 1; c <= 2; ++c) {
      for (int j = 1; j <= 12; ++j) f.W(z, j, c) = uneven(z * 31 + j * 3 + c, 16.6f);
      for (int j = 1; j <= 16; ++j) f.P(z, j, c) = uneven(z * 29 + j * 5 + c + 400, 12.5f);
    }
  }
  f.run();
  for (int z = 1; z <= zones; ++z) {
    const float N0 = static_cast<float>(f.s.zones.HH0C(z)), N1 = static_cast<float>(f.s.zones.HHWC(z));
    auto trips = [&](const Table<float, 3>& rate, int K, int cells, auto cell) {
      float P = 0.0f, G0 = 0.0f;
      const int no_auto = cells == 12 ? 3 : 4;
      for (int j = 1; j <= cells; ++j) {
        const float first = rate(K, j, 0) * N0;
        const float second = rate(K, j, 1) * N1;
        const float sum = first * cell(j, 1) + second * cell(j, 2);
        const float T = sum * 0.01f;
        P = P + T;
        if (j <= no_auto) G0 = G0 + T;
      }
      return std::pair<double, double>(P, G0);
    };
    const auto [hbw, hbw_zero] = trips(f.s.rates.PRATEW, 1, 12, [&](int j, int c) { return f.W(z, j, c); });
    const auto [hbsh, hbsh_zero] = trips(f.s.rates.PRATEP, 2, 16, [&](int j, int c) { return f.P(z, j, c); });
    EXPECT_EQ(f.s.pass.PX(z, 1), hbw) << "zone " << z;
    EXPECT_EQ(f.s.pass_values.ZAP(z, 1), hbw_zero) << "zone " << z;
    EXPECT_EQ(f.s.pass.PX(z, 2), hbsh) << "zone " << z;
    EXPECT_EQ(f.s.pass_values.ZAP(z, 2), hbsh_zero) << "zone " << z;
  }
}

TEST(HouseholdProductions, ZoneWithoutHouseholdsOrHotelUnitsHasZerosAndNoSharesOfTheZoneBefore) {
  // Zone 1 has one household in the no-auto cells of every group; zone 2 has the same cells
  // and rates but no households: all its productions, shares and zero-auto trips are 0.
  PassFixture f(2);
  f.s.zones.HH0C(1) = 1;
  for (int z = 1; z <= 2; ++z) {
    f.W(z, 1, 1) = 100;
    f.P(z, 1, 1) = 100;
  }
  f.s.rates.PRATEW(1, 1, 0) = 1;
  f.s.rates.PRATEW(7, 1, 0) = 1;
  for (int K : {2, 3, 4, 5, 6, 8}) f.s.rates.PRATEP(K, 1, 0) = 1;
  f.run();
  for (int K = 1; K <= 8; ++K) {
    EXPECT_EQ(f.s.pass.PX(1, K), 1.0) << K;
    EXPECT_EQ(f.s.pass.PX(2, K), 0.0) << K;
    EXPECT_EQ(f.s.pass.UNP(2, K), 0.0) << K;
  }
  EXPECT_EQ(f.autotem(), auto_record(1, "  100.00    0.00    0.00  100.00    0.00    0.00") +
                             auto_record(2, "    0.00    0.00    0.00    0.00    0.00    0.00"));
  EXPECT_EQ(f.zaptem(), zap_record(1, {1, 1, 1, 0, 0, 1, 0, 0}) + zap_record(2, {0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(HouseholdProductions, AutoGroupsSplitWorkerCellsAt3And6AndPersonCellsAt4And8) {
  // One household of zone z sits wholly in one cell (rate 1: one trip); the shares show the
  // group of that cell, and the zero-auto productions hold the trip only for the no-auto group.
  struct Case {
    int cell;
    const char* shares;
    long zero_auto;
  };
  const Case worker[] = {{1, "  100.00    0.00    0.00", 1}, {3, "  100.00    0.00    0.00", 1},
                         {4, "    0.00  100.00    0.00", 0}, {6, "    0.00  100.00    0.00", 0},
                         {7, "    0.00    0.00  100.00", 0}, {12, "    0.00    0.00  100.00", 0}};
  const Case person[] = {{1, "  100.00    0.00    0.00", 1}, {4, "  100.00    0.00    0.00", 1},
                         {5, "    0.00  100.00    0.00", 0}, {8, "    0.00  100.00    0.00", 0},
                         {9, "    0.00    0.00  100.00", 0}, {16, "    0.00    0.00  100.00", 0}};
  PassFixture f(6);
  for (int j = 1; j <= 12; ++j) f.s.rates.PRATEW(1, j, 0) = 1;
  for (int j = 1; j <= 16; ++j) f.s.rates.PRATEP(2, j, 0) = 1;
  for (int z = 1; z <= 6; ++z) {
    f.s.zones.HH0C(z) = 1;
    f.W(z, worker[z - 1].cell, 1) = 100;
    f.P(z, person[z - 1].cell, 1) = 100;
  }
  f.run();
  std::string expected_auto, expected_zap;
  for (int z = 1; z <= 6; ++z) {
    expected_auto += num(z, 7) + worker[z - 1].shares + person[z - 1].shares + "\r\n";
    expected_zap += zap_record(z, {worker[z - 1].zero_auto, person[z - 1].zero_auto, 0, 0, 0, 0, 0, 0});
  }
  EXPECT_EQ(f.autotem(), expected_auto);
  EXPECT_EQ(f.zaptem(), expected_zap);
}

TEST(ZeroAutoProductions, TakeTheNoAutoTripsOfHbwHbshHbsrAndHboOnly) {
  // One household in the first cell of both groups; purpose K has rate K there, so its no-auto
  // trips are K (K x 1 x 100 x 0.01 is exact in single precision for K = 1..8).
  PassFixture f(1);
  f.s.zones.HH0C(1) = 1;
  f.W(1, 1, 1) = 100;
  f.P(1, 1, 1) = 100;
  f.s.rates.PRATEW(1, 1, 0) = 1;
  f.s.rates.PRATEW(7, 1, 0) = 7;
  for (int K : {2, 3, 4, 5, 6, 8}) f.s.rates.PRATEP(K, 1, 0) = static_cast<float>(K);
  f.run();
  const double expected[] = {1, 2, 3, 0, 0, 6, 0, 0};
  for (int K = 1; K <= 8; ++K) {
    EXPECT_EQ(f.s.pass_values.ZAP(1, K), expected[K - 1]) << K;
    EXPECT_EQ(f.s.pass.PX(1, K), K) << K;
  }
  EXPECT_EQ(f.zaptem(), zap_record(1, {1, 2, 3, 0, 0, 6, 0, 0}));
}

TEST(HotelMotelProductions, ClassCountsReplaceTheUnitCountWhenAnyIsAboveZero) {
  // HBSH rates: HMBRAT 3, HMLRAT 5, HMMRAT 0.25, HOTRAT 1.5; 40 occupied units in every zone.
  struct Case {
    int B, R, M;
    double P2;
  };
  const Case cases[] = {
      {0, 0, 0, 60},    // no class counts: 1.5 x 40
      {10, 0, 4, 31},   // 10 x 3 + 5 x 0 + 0.25 x 4; the 40 units play no part
      {0, 2, 0, 10},    // 5 x 2
      {0, 0, 8, 2},     // 0.25 x 8
  };
  const int n = static_cast<int>(std::size(cases));
  PassFixture f(n);
  f.s.rates.HMBRAT(2) = 3;
  f.s.rates.HMLRAT(2) = 5;
  f.s.rates.HMMRAT(2) = 0.25f;
  f.s.rates.HOTRAT(2) = 1.5f;
  for (int z = 1; z <= n; ++z) {
    f.s.zones.HMOC(z) = 40;
    f.s.zones.BHMOC(z) = cases[z - 1].B;
    f.s.zones.RHMOC(z) = cases[z - 1].R;
    f.s.zones.MHMOC(z) = cases[z - 1].M;
  }
  f.run();
  for (int z = 1; z <= n; ++z) {
    EXPECT_EQ(f.s.pass.PX(z, 2), cases[z - 1].P2) << z;
    EXPECT_EQ(f.s.pass.UNP(z, 2), cases[z - 1].P2) << z;
  }
}

TEST(HotelMotelProductions, RaiseProductionsButNotZeroAutoTripsOrShares) {
  // 10 households, half in worker cell 1 and half in cell 4 at rate 1: 5 + 5 household trips,
  // shares 50/50/0, zero-auto 5. 10 hotel/motel units at HOTRAT 2 add 20 HBW trips: P(1) = 30.
  // HBSH has only hotel trips (7 x 10 = 70): its shares stay 0 and its zero-auto trips are 0.
  PassFixture f(1);
  f.s.zones.HH0C(1) = 10;
  f.s.zones.HMOC(1) = 10;
  f.W(1, 1, 1) = 50;
  f.W(1, 4, 1) = 50;
  f.s.rates.PRATEW(1, 1, 0) = 1;
  f.s.rates.PRATEW(1, 4, 0) = 1;
  f.s.rates.HOTRAT(1) = 2;
  f.s.rates.HOTRAT(2) = 7;
  f.run();
  EXPECT_EQ(f.s.pass.PX(1, 1), 30.0);
  EXPECT_EQ(f.s.pass.PX(1, 2), 70.0);
  EXPECT_EQ(f.s.pass_values.ZAP(1, 1), 5.0);
  EXPECT_EQ(f.s.pass_values.ZAP(1, 2), 0.0);
  EXPECT_EQ(f.autotem(), auto_record(1, "   50.00   50.00    0.00    0.00    0.00    0.00"));
  EXPECT_EQ(f.zaptem(), zap_record(1, {5, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(HotelMotelProductions, HotelTermLeadsTheSinglePrecisionSumAndAddsItsClassesInOrder) {
  // A term of 2^24 swallows a later 1 but not an earlier 1 + 1. Zone 1: 2^24 hotel trips and
  // household trips of 1 in cells 1 and 4, added after them: (2^24 + 1) + 1 = 2^24. Zone 2:
  // one unit of each of the first two classes and 2^24 of the third: (1 + 1) + 2^24.
  PassFixture f(2);
  f.s.zones.HH0C(1) = 1;
  f.s.zones.HMOC(1) = 1 << 24;
  f.W(1, 1, 1) = 100;
  f.W(1, 4, 1) = 100;
  f.s.rates.PRATEW(1, 1, 0) = 1;
  f.s.rates.PRATEW(1, 4, 0) = 1;
  f.s.rates.HOTRAT(1) = 1;
  f.s.zones.BHMOC(2) = 1;
  f.s.zones.RHMOC(2) = 1;
  f.s.zones.MHMOC(2) = 1 << 24;
  f.s.rates.HMBRAT(2) = 1;
  f.s.rates.HMLRAT(2) = 1;
  f.s.rates.HMMRAT(2) = 1;
  f.run();
  EXPECT_EQ(f.s.pass.PX(1, 1), 16777216.0);
  EXPECT_EQ(f.s.pass.PX(2, 2), 16777218.0);
}

TEST(AutoShares, ComeFromTheLastPurposeOfEachGroupWithTripsAboveOneHundredThousandth) {
  // One household without children. Purposes whose trips sit wholly in one cell; the shares
  // are those of the last purpose (order 1, 7 and 2, 3, 4, 5, 6, 8) whose trips exceed 0.00001.
  // A rate r in a cell of 100 percent gives r x 1 x 100 x 0.01 = r trips.
  struct Rate {
    int K, cell;
    float r;
  };
  struct Case {
    std::vector<Rate> rates;
    const char* shares;
  };
  const Case cases[] = {
      // HBW in cell 1, NHBW none: the HBW shares
      {{{1, 1, 1}}, "  100.00    0.00    0.00    0.00    0.00    0.00"},
      // HBW in cell 1, NHBW in cell 7: the NHBW shares
      {{{1, 1, 1}, {7, 7, 1}}, "    0.00    0.00  100.00    0.00    0.00    0.00"},
      // NHBW of 0.000005 trips does not qualify, 0.00002 does
      {{{1, 1, 1}, {7, 7, 0.000005f}}, "  100.00    0.00    0.00    0.00    0.00    0.00"},
      {{{1, 1, 1}, {7, 7, 0.00002f}}, "    0.00    0.00  100.00    0.00    0.00    0.00"},
      // NHBW trips over cells 1 and 4 adding up to exactly the float 0.00001 do not qualify;
      // one float more in cell 4 does, with its shares 40/60
      {{{1, 7, 1}, {7, 1, 4e-6f}, {7, 4, 0x1.92a736p-18f}}, "    0.00    0.00  100.00    0.00    0.00    0.00"},
      {{{1, 7, 1}, {7, 1, 4e-6f}, {7, 4, 0x1.92a73ap-18f}}, "   40.00   60.00    0.00    0.00    0.00    0.00"},
      // HBSH in cell 1 then NHBO in cell 16: the NHBO shares
      {{{2, 1, 1}, {8, 16, 1}}, "    0.00    0.00    0.00    0.00    0.00  100.00"},
      // HBSH in cell 1, HBO in cell 5, no NHBO: the HBO shares
      {{{2, 1, 1}, {6, 5, 1}}, "    0.00    0.00    0.00    0.00  100.00    0.00"},
      // HBUNV in cell 9 comes after HBSH in cell 1
      {{{5, 9, 1}, {2, 1, 1}}, "    0.00    0.00    0.00    0.00    0.00  100.00"},
  };
  const int n = static_cast<int>(std::size(cases));
  for (int c = 0; c < n; ++c) {
    PassFixture f(1);
    f.s.zones.HH0C(1) = 1;
    for (const Rate& r : cases[c].rates) {
      if (r.K == 1 || r.K == 7) {
        f.W(1, r.cell, 1) = 100;
        f.s.rates.PRATEW(r.K, r.cell, 0) = r.r;
      } else {
        f.P(1, r.cell, 1) = 100;
        f.s.rates.PRATEP(r.K, r.cell, 0) = r.r;
      }
    }
    f.run();
    EXPECT_EQ(f.autotem(), auto_record(1, cases[c].shares)) << "case " << c;
  }
}

TEST(AirportProductions, EnplanementsTimesTheRateInSinglePrecision) {
  // 120000 x 0.5 = 60000. 3 x 0.1: 0.1f = 0.100000001490116; the product 0.300000004470348
  // rounds to the float 0.300000011920929 (a double product would keep 0.300000004470348).
  // A zone without enplanements produces none.
  PassFixture f(2);
  f.s.spgen.PLANE(1) = 120000;
  f.s.rates.ENPRAT = 0.5f;
  f.run();
  EXPECT_EQ(f.s.pass.PX(1, 9), 60000.0);
  EXPECT_EQ(f.s.pass.UNP(1, 9), 60000.0);
  EXPECT_EQ(f.s.pass.PX(2, 9), 0.0);

  PassFixture g(1);
  g.s.spgen.PLANE(1) = 3;
  g.s.rates.ENPRAT = 0.1f;
  g.run();
  EXPECT_EQ(g.s.pass.PX(1, 9), 0.30000001192092896);
  EXPECT_EQ(g.s.pass.UNP(1, 9), 0.30000001192092896);
}

TEST(ZeroAutoRecord, RoundsHalvesAwayFromZero) {
  // 10 households of each class, HBW rate 1 without and -1 with children in worker cell 1.
  // A cell share c gives (10 x c) x 0.01 trips: c = 125 gives 12.5 exactly; c = 124.9 gives
  // 1249 x 0.01 = 12.48999977 in single precision. The same through the class with children
  // gives the negatives.
  struct Case {
    float without, with;
    long written;
  };
  const Case cases[] = {{125, 0, 13}, {124.9f, 0, 12}, {0, 125, -13}, {0, 124.9f, -12}, {25, 0, 3}, {0, 0, 0}};
  const int n = static_cast<int>(std::size(cases));
  PassFixture f(n);
  f.s.rates.PRATEW(1, 1, 0) = 1;
  f.s.rates.PRATEW(1, 1, 1) = -1;
  for (int z = 1; z <= n; ++z) {
    f.s.zones.HH0C(z) = 10;
    f.s.zones.HHWC(z) = 10;
    f.W(z, 1, 1) = cases[z - 1].without;
    f.W(z, 1, 2) = cases[z - 1].with;
  }
  f.run();
  EXPECT_EQ(f.s.pass_values.ZAP(1, 1), 12.5);
  EXPECT_EQ(f.s.pass_values.ZAP(3, 1), -12.5);
  std::string expected;
  for (int z = 1; z <= n; ++z) expected += zap_record(z, {cases[z - 1].written, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(f.zaptem(), expected);
}

TEST(ZeroAutoRecord, RowAndZoneNumberFollowTheFirstZoneNumberWhileAutoTemKeepsTheInternalZone) {
  // With ZONE1 = 101, internal zone 2 is combined zone 102: its zero-auto trips go to ZAP row
  // 102 and its ZAP.TEM record carries 102; rows 1 and 2 are left alone.
  PassFixture f(2);
  f.s.alt.ZONE1 = 101;
  f.s.pass_values.ZAP(2, 1) = 55;
  f.s.zones.HH0C(2) = 3;
  f.W(2, 1, 1) = 100;
  f.s.rates.PRATEW(1, 1, 0) = 2;
  f.run();
  EXPECT_EQ(f.s.pass_values.ZAP(102, 1), 6.0);
  EXPECT_EQ(f.s.pass_values.ZAP(2, 1), 55.0);
  EXPECT_EQ(f.s.pass_values.ZAP(1, 1), 0.0);
  EXPECT_EQ(f.zaptem(), zap_record(101, {0, 0, 0, 0, 0, 0, 0, 0}) + zap_record(102, {6, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(f.autotem(), auto_record(1, "    0.00    0.00    0.00    0.00    0.00    0.00") +
                             auto_record(2, "  100.00    0.00    0.00    0.00    0.00    0.00"));
}

TEST(ZeroAutoRecord, CombinedZoneOutsideTheTableIsASubscriptDiagnosticNamingZap) {
  struct Case {
    int zone1;
    const char* found;
    std::string written;  // ZAP.TEM records of the zones before the failing one
  };
  const Case cases[] = {
      {4999, "table ZAP is 5001, above its upper bound 5000",
       zap_record(4999, {0, 0, 0, 0, 0, 0, 0, 0}) + zap_record(5000, {0, 0, 0, 0, 0, 0, 0, 0})},
      {0, "table ZAP is 0, below its lower bound 1", ""},
  };
  for (const auto& c : cases) {
    PassFixture f(3);
    f.s.alt.ZONE1 = c.zone1;
    f.write_inputs();
    try {
      f.calcpa65();
      ADD_FAILURE() << "no diagnostic for ZONE1 " << c.zone1;
    } catch (const Diagnostic& d) {
      EXPECT_NE(std::string(d.what()).find(c.found), std::string::npos) << d.what();
    }
    EXPECT_EQ(f.zaptem(), c.written);
  }
}

}  // namespace
}  // namespace mirab65
