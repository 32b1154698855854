// Special generators of a zone: the activity they take out of the zone's measures (SESPGEN) and
// the trips they add, subtract or substitute (PASPGEN), with GENP and GENA.
#include <gtest/gtest.h>

#include <string>

#include "pass_fixture.h"

namespace mirab65 {
namespace {

using testing::PassFixture;

// Productions and attractions of a zone before its generators apply.
Trips trips(std::initializer_list<std::pair<int, double>> values) {
  Trips t{};
  for (const auto& [K, v] : values) t[static_cast<size_t>(K)] = v;
  return t;
}

TEST(ProductionGenerator, AddsItsTotalTimesPercentByPurposeToProductionsAndGenp) {
  // The total is scaled by 0.01 in single precision, the percent product is double:
  // 2000 x 0.01 = 20 and 40 x 20 = 800; 1000 x 0.01 = 10, percentages 50 and 70 (120 in all)
  // give 500 and 700; 333 x 0.01 is the float 3.3299999237060546875 and 30 times it is
  // 99.899997711181640625 (a single-precision product would be 99.8999939).
  struct Case {
    int total;
    std::array<int, 13> percent;
    int K1, K2;
    double st1, st2;
  };
  const Case cases[] = {
      {2000, {0, 40}, 1, 2, 800, 0},
      {1000, {0, 50, 70}, 1, 2, 500, 700},
      {333, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 30}, 11, 1, 99.899997711181640625, 0},
  };
  for (const auto& c : cases) {
    PassFixture f(1);
    f.generator(1, 1, 'P', '+', c.total, c.percent);
    Trips P = trips({{1, 100}, {2, 30}}), A = trips({{4, 9}});
    const Trips P0 = P, A0 = A;
    PASPGEN(f.s.spgen, f.s.pass, 1, P, A);
    EXPECT_EQ(f.s.pass.GENP(1, c.K1), c.st1) << c.total;
    EXPECT_EQ(f.s.pass.GENP(1, c.K2), c.st2) << c.total;
    EXPECT_EQ(P[static_cast<size_t>(c.K1)], P0[static_cast<size_t>(c.K1)] + c.st1) << c.total;
    EXPECT_EQ(P[static_cast<size_t>(c.K2)], P0[static_cast<size_t>(c.K2)] + c.st2) << c.total;
    EXPECT_EQ(A, A0);
    for (int K = 1; K <= 12; ++K) EXPECT_EQ(f.s.pass.GENA(1, K), 0.0) << K;
  }
}

TEST(ProductionGenerator, SubtractingFloorsProductionsAtZeroWhileGenpGoesNegative) {
  // 1000 trips, HBW 50 percent (500) against 100 zone trips: P(1) = 0, GENP = -500.
  // HBSH 2 percent (20) against 30: P(2) = 10, GENP = -20. HBSR has no trips to subtract.
  PassFixture f(1);
  f.generator(1, 1, 'P', '-', 1000, {0, 50, 2});
  Trips P = trips({{1, 100}, {2, 30}, {3, 5}}), A{};
  PASPGEN(f.s.spgen, f.s.pass, 1, P, A);
  EXPECT_EQ(P[1], 0.0);
  EXPECT_EQ(P[2], 10.0);
  EXPECT_EQ(P[3], 5.0);
  EXPECT_EQ(f.s.pass.GENP(1, 1), -500.0);
  EXPECT_EQ(f.s.pass.GENP(1, 2), -20.0);
  EXPECT_EQ(f.s.pass.GENP(1, 3), 0.0);
}

TEST(ProductionGenerator, ReplacementSetsOnlyThePurposesWithTripsInEitherCase) {
  // Slot 1 adds 10 percent of 1000 to HBW and HBSH (100 each); slot 2 replaces with 40 percent
  // of 2000 (800) for HBW only: HBW becomes 800 in P and GENP, HBSH keeps 130 and 100.
  for (char how : {'T', 't'})
    for (char end : {'P', 'p'}) {
      PassFixture f(1);
      f.generator(1, 1, 'P', '+', 1000, {0, 10, 10});
      f.generator(2, 1, end, how, 2000, {0, 40});
      Trips P = trips({{1, 100}, {2, 30}}), A{};
      PASPGEN(f.s.spgen, f.s.pass, 1, P, A);
      EXPECT_EQ(P[1], 800.0) << end << how;
      EXPECT_EQ(f.s.pass.GENP(1, 1), 800.0) << end << how;
      EXPECT_EQ(P[2], 130.0) << end << how;
      EXPECT_EQ(f.s.pass.GENP(1, 2), 100.0) << end << how;
    }
}

TEST(AttractionGenerator, ReplacementZeroesTheZoneAttractionsOnlyWherePercentIsGiven) {
  // HBSCH 0 and NHBO 30 percent of 1000: A(4) stays 77, A(8) becomes 0 and GENA(8) 300.
  for (char end : {'A', 'a'})
    for (char how : {'T', 't'}) {
      PassFixture f(1);
      f.generator(1, 1, end, how, 1000, {0, 0, 0, 0, 0, 0, 0, 0, 30});
      Trips P = trips({{8, 11}}), A = trips({{4, 77}, {8, 66}});
      PASPGEN(f.s.spgen, f.s.pass, 1, P, A);
      EXPECT_EQ(A[4], 77.0) << end << how;
      EXPECT_EQ(A[8], 0.0) << end << how;
      EXPECT_EQ(f.s.pass.GENA(1, 4), 0.0) << end << how;
      EXPECT_EQ(f.s.pass.GENA(1, 8), 300.0) << end << how;
      EXPECT_EQ(P[8], 11.0) << end << how;
      EXPECT_EQ(f.s.pass.GENP(1, 8), 0.0) << end << how;
    }
}

TEST(AttractionGenerator, AddsOrSubtractsInGenaForSchoolCollegeAndNonHomeBasedPurposesOnly) {
  // 10 percent of 1000 for every purpose: only purposes 4, 5, 7 and 8 get 100 (or -100, not
  // floored); the zone's attractions and productions stay as they were.
  for (char how : {'+', '-'}) {
    PassFixture f(1);
    f.generator(1, 1, 'A', how, 1000, {0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    Trips P = trips({{1, 5}}), A = trips({{1, 1}, {4, 2}, {5, 3}, {7, 4}, {8, 5}});
    const Trips P0 = P, A0 = A;
    PASPGEN(f.s.spgen, f.s.pass, 1, P, A);
    const double st = how == '+' ? 100 : -100;
    for (int K = 1; K <= 12; ++K) {
      const bool applies = K == 4 || K == 5 || K == 7 || K == 8;
      EXPECT_EQ(f.s.pass.GENA(1, K), applies ? st : 0.0) << how << K;
      EXPECT_EQ(f.s.pass.GENP(1, K), 0.0) << how << K;
    }
    EXPECT_EQ(P, P0);
    EXPECT_EQ(A, A0);
  }
}

TEST(GeneratorFlags, OtherKindsOrTreatmentsAddNoTripsButTheirActivityIsStillRemoved) {
  const std::pair<char, char> flags[] = {{'X', '+'}, {'P', '*'}, {'A', '*'}, {' ', ' '}, {'p', 'x'}, {'T', '+'}};
  for (const auto& [end, how] : flags) {
    PassFixture f(1);
    f.generator(1, 1, end, how, 1000, {0, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, {100, 50, 60, 0, 200, 10});
    Trips P = trips({{1, 5}}), A = trips({{8, 6}});
    const Trips P0 = P, A0 = A;
    PASPGEN(f.s.spgen, f.s.pass, 1, P, A);
    EXPECT_EQ(P, P0) << end << how;
    EXPECT_EQ(A, A0) << end << how;
    for (int K = 1; K <= 12; ++K) {
      EXPECT_EQ(f.s.pass.GENP(1, K), 0.0) << end << how;
      EXPECT_EQ(f.s.pass.GENA(1, K), 0.0) << end << how;
    }
    ZoneActivity z{200, 300, 600, 1000.0f, 50};
    SESPGEN(f.s.spgen, 1, z);
    EXPECT_EQ(z.ETOT, 500) << end << how;
    EXPECT_EQ(z.ECOM, 150) << end << how;
    EXPECT_EQ(z.ESER, 240) << end << how;
    EXPECT_EQ(z.H, 800.0f) << end << how;
    EXPECT_EQ(z.HM, 40) << end << how;
  }
}

TEST(SESPGEN, EachGeneratorIsRemovedInSlotOrderWithTheFloorAtZeroAfterEachOne) {
  // Total employment 600 and the total employment of the zone's generators in slot order.
  struct Case {
    std::vector<int> removed;
    int etot;
  };
  const Case cases[] = {
      {{300}, 300},
      {{300, 500}, 0},     // 600 - 300 = 300, then 300 - 500 is floored at 0
      {{900}, 0},          // more than the zone has
      {{700, -200}, 200},  // floored at 0 after the first, then 200 put back (not 600 - 500)
      {{-200, 700}, 100},  // 800, then 100
  };
  for (const auto& c : cases) {
    PassFixture f(1);
    int n = 1;
    for (int r : c.removed) f.generator(n++, 1, 'X', 'X', 0, {}, {r, 0, 0, 0, 0, 0});
    ZoneActivity z{200, 300, 600, 1000.0f, 50};
    SESPGEN(f.s.spgen, 1, z);
    EXPECT_EQ(z.ETOT, c.etot) << c.removed.size() << " " << c.removed[0];
    EXPECT_EQ(z.ECOM, 200);
    EXPECT_EQ(z.ESER, 300);
    EXPECT_EQ(z.H, 1000.0f);
    EXPECT_EQ(z.HM, 50);
  }
  // Every measure: a first generator larger than the zone leaves 0 everywhere, a second one
  // with negative activity then puts its amounts back onto 0.
  PassFixture f(1);
  f.generator(1, 1, 'X', 'X', 0, {}, {700, 250, 400, 0, 1500, 60});
  f.generator(2, 1, 'X', 'X', 0, {}, {-10, -20, -30, 0, -40, -5});
  ZoneActivity z{200, 300, 600, 1000.0f, 50};
  SESPGEN(f.s.spgen, 1, z);
  EXPECT_EQ(z.ETOT, 10);
  EXPECT_EQ(z.ECOM, 20);
  EXPECT_EQ(z.ESER, 30);
  EXPECT_EQ(z.H, 40.0f);
  EXPECT_EQ(z.HM, 5);
}

TEST(SpecialGenerators, EverySlotUpTo5000HostedByTheZoneApplies) {
  // Slots 3 and 5000 belong to zone 1, slot 1 to zone 2, slot 2 is empty.
  PassFixture f(2);
  f.generator(1, 2, 'P', '+', 1000, {0, 10}, {1, 1, 1, 1, 1, 1});
  f.generator(3, 1, 'P', '+', 1000, {0, 20}, {10, 20, 30, 0, 40, 5});
  f.generator(5000, 1, 'P', '+', 2000, {0, 5}, {10, 20, 30, 0, 40, 5});
  Trips P{}, A{};
  PASPGEN(f.s.spgen, f.s.pass, 1, P, A);
  EXPECT_EQ(P[1], 300.0);  // 200 + 100
  EXPECT_EQ(f.s.pass.GENP(1, 1), 300.0);
  EXPECT_EQ(f.s.pass.GENP(2, 1), 0.0);
  ZoneActivity z{200, 300, 600, 1000.0f, 50};
  SESPGEN(f.s.spgen, 1, z);
  EXPECT_EQ(z.ETOT, 580);
  EXPECT_EQ(z.ECOM, 160);
  EXPECT_EQ(z.ESER, 240);
  EXPECT_EQ(z.H, 920.0f);
  EXPECT_EQ(z.HM, 40);
}

}  // namespace
}  // namespace mirab65
