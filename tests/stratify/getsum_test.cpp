// The disaggregation curves: one family of cubic curves evaluated for both children classes, and
// the target shares of a zone pivoted on the seed's own marginals.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "reference.h"
#include "model/state.h"
#include "stratify/stratify.h"

namespace mirab65 {
namespace {

namespace ref = testing::ref;

void set_curve(Table<float, 3>& t, int k, int v, float c1, float c2 = 0, float c3 = 0, float c4 = 0) {
  t(k, v, 1) = c1;
  t(k, v, 2) = c2;
  t(k, v, 3) = c3;
  t(k, v, 4) = c4;
}

// ---------------------------------------------------------------------------------------------
// GETCURV

TEST(GETCURV, CubicIsEvaluatedInNestedFormFromTheCubeTermDown) {
  // With these coefficients the nested form and the sum of powers differ in the last bit.
  const float c1 = 24.202f, c2 = -1.273f, c3 = -2.283f, c4 = -2.219f, x = 0.074f;
  const float nested = ((c4 * x + c3) * x + c2) * x + c1;
  const float x2 = x * x, x3 = x2 * x;
  const float powers = ((c1 + c2 * x) + c3 * x2) + c4 * x3;
  ASSERT_NE(ref::bits(nested), ref::bits(powers));

  RateTables r;
  set_curve(r.VEHCV, 0, 0, c1, c2, c3, c4);
  set_curve(r.VEHCV, 0, 1, 50.0f);
  float x0 = x, x1 = 0.0f;
  Curve k0, k1;
  GETCURV(x0, x1, r.VEHCV, CurveKind::Vehicles, r.AVGV, k0, k1);

  // Q = slot 2 + slot 1 + slot 3 + slot 4 + slot 0.
  const float q = (((0.0f + 50.0f) + 0.0f) + 0.0f) + nested;
  EXPECT_SAME_FLOAT(k0[0], nested * 100.0f / q);
  EXPECT_SAME_FLOAT(k0[1], 50.0f * 100.0f / q);
  const float q_powers = 50.0f + powers;
  EXPECT_NE(ref::bits(k0[0]), ref::bits(powers * 100.0f / q_powers));
}

TEST(GETCURV, EachClassUsesItsOwnCoefficientsAndAverageAndReturnsTheCentredValues) {
  RateTables r;
  // Class 0: slot 0 = 10 + 2a, slot 1 = 30; class 1: slot 0 = 5 - a^2, slot 1 = 15 + a^3.
  set_curve(r.VEHCV, 0, 0, 10.0f, 2.0f);
  set_curve(r.VEHCV, 0, 1, 30.0f);
  set_curve(r.VEHCV, 1, 0, 5.0f, 0.0f, -1.0f);
  set_curve(r.VEHCV, 1, 1, 15.0f, 0.0f, 0.0f, 1.0f);
  r.AVGV(0) = 0.1f;
  r.AVGV(1) = 1.7f;
  float x0 = 0.3f, x1 = 2.9f;
  Curve k0, k1;
  GETCURV(x0, x1, r.VEHCV, CurveKind::Vehicles, r.AVGV, k0, k1);

  const float a0 = 0.3f - 0.1f, a1 = 2.9f - 1.7f;
  EXPECT_SAME_FLOAT(x0, a0);
  EXPECT_SAME_FLOAT(x1, a1);

  const float s00 = ((0.0f * a0 + 0.0f) * a0 + 2.0f) * a0 + 10.0f;
  const float q0 = (0.0f + 30.0f + 0.0f + 0.0f) + s00;
  EXPECT_SAME_FLOAT(k0[0], s00 * 100.0f / q0);
  EXPECT_SAME_FLOAT(k0[1], 30.0f * 100.0f / q0);

  const float s10 = ((0.0f * a1 + -1.0f) * a1 + 0.0f) * a1 + 5.0f;
  const float s11 = ((1.0f * a1 + 0.0f) * a1 + 0.0f) * a1 + 15.0f;
  const float q1 = s11 + s10;
  EXPECT_SAME_FLOAT(k1[0], s10 * 100.0f / q1);
  EXPECT_SAME_FLOAT(k1[1], s11 * 100.0f / q1);
  for (int v = 2; v <= 4; ++v) {
    EXPECT_EQ(k0[v], 0.0f);
    EXPECT_EQ(k1[v], 0.0f);
  }
}

TEST(GETCURV, PersonsNeverEvaluateCurveZero) {
  RateTables r;
  set_curve(r.PERCV, 0, 0, 50.0f);  // present in the table, never used
  set_curve(r.PERCV, 0, 1, 10.0f);
  set_curve(r.PERCV, 0, 2, 20.0f);
  set_curve(r.PERCV, 0, 3, 30.0f);
  set_curve(r.PERCV, 0, 4, 20.0f);
  set_curve(r.PERCV, 1, 0, 7.0f);
  float x0 = 2.0f, x1 = 3.0f;
  Curve k0, k1;
  GETCURV(x0, x1, r.PERCV, CurveKind::Persons, r.AVGP, k0, k1);
  EXPECT_EQ(k0[0], 0.0f);
  EXPECT_EQ(k0[1], 12.5f);
  EXPECT_EQ(k0[2], 25.0f);
  EXPECT_EQ(k0[3], 37.5f);
  EXPECT_EQ(k0[4], 25.0f);
  // Class 1 has only curve 0: nothing is evaluated and nothing is normalised.
  for (float v : k1) EXPECT_EQ(v, 0.0f);
  EXPECT_EQ(x0, 2.0f);
  EXPECT_EQ(x1, 3.0f);
}

TEST(GETCURV, VehiclesUseAllFiveCurvesIncludingCurveFourInTheNormalisation) {
  RateTables r;
  for (int v = 0; v <= 4; ++v) set_curve(r.VEHCV, 0, v, 10.0f * static_cast<float>(v + 1));
  float x0 = 0.0f, x1 = 0.0f;
  Curve k0, k1;
  GETCURV(x0, x1, r.VEHCV, CurveKind::Vehicles, r.AVGV, k0, k1);
  const float q = (((30.0f + 20.0f) + 40.0f) + 50.0f) + 10.0f;  // 150
  for (int v = 0; v <= 4; ++v) EXPECT_SAME_FLOAT(k0[v], 10.0f * static_cast<float>(v + 1) * 100.0f / q);
}

TEST(GETCURV, WorkerSlotTwoIsCurvesTwoAndThreeAndSlotThreeIsCurveThreeAlone) {
  RateTables r;
  set_curve(r.WRKCV, 1, 0, 10.0f);
  set_curve(r.WRKCV, 1, 1, 20.0f);
  set_curve(r.WRKCV, 1, 2, 30.0f);
  set_curve(r.WRKCV, 1, 3, 40.0f);
  float x0 = 0.0f, x1 = 0.0f;
  Curve k0, k1;
  GETCURV(x0, x1, r.WRKCV, CurveKind::Workers, r.AVGW, k0, k1);
  // Slot 2 = 70, slot 3 = 40: curve 3 counts twice in Q = 70 + 20 + 40 + 0 + 10 = 140.
  EXPECT_SAME_FLOAT(k1[0], 10.0f * 100.0f / 140.0f);
  EXPECT_SAME_FLOAT(k1[1], 20.0f * 100.0f / 140.0f);
  EXPECT_SAME_FLOAT(k1[2], 70.0f * 100.0f / 140.0f);
  EXPECT_SAME_FLOAT(k1[3], 40.0f * 100.0f / 140.0f);
  EXPECT_EQ(k1[4], 0.0f);
}

TEST(GETCURV, WorkerSlotTwoIsSummedBeforeNegativeSlotsAreFloored) {
  RateTables r;
  set_curve(r.WRKCV, 0, 1, 50.0f);
  set_curve(r.WRKCV, 0, 2, 30.0f);
  set_curve(r.WRKCV, 0, 3, -10.0f);  // lowers the 2+ share, then counts 0 itself
  float x0 = 0.0f, x1 = 0.0f;
  Curve k0, k1;
  GETCURV(x0, x1, r.WRKCV, CurveKind::Workers, r.AVGW, k0, k1);
  // Slot 2 = 20, slot 3 = 0, Q = 70.
  EXPECT_SAME_FLOAT(k0[1], 50.0f * 100.0f / 70.0f);
  EXPECT_SAME_FLOAT(k0[2], 20.0f * 100.0f / 70.0f);
  EXPECT_EQ(k0[3], 0.0f);
}

TEST(GETCURV, NegativeSlotsCountAsZero) {
  RateTables r;
  set_curve(r.VEHCV, 0, 0, 5.0f, -4.0f);  // 5 - 4a: negative at a = 2
  set_curve(r.VEHCV, 0, 1, 30.0f);
  set_curve(r.VEHCV, 0, 2, 10.0f);
  float x0 = 2.0f, x1 = 0.0f;
  Curve k0, k1;
  GETCURV(x0, x1, r.VEHCV, CurveKind::Vehicles, r.AVGV, k0, k1);
  EXPECT_EQ(k0[0], 0.0f);
  EXPECT_SAME_FLOAT(k0[1], 30.0f * 100.0f / 40.0f);
  EXPECT_SAME_FLOAT(k0[2], 10.0f * 100.0f / 40.0f);
}

TEST(GETCURV, NormalisesOnlyWhenTheSumExceedsOneMillionth) {
  struct Case {
    float slot1, slot2;
    bool normalised;
  };
  const float million = 0.000001f;
  const Case cases[] = {
      {0.0f, 0.0f, false},
      {million, 0.0f, false},
      {0.0000004f, 0.0000006f, false},  // exactly the threshold in single precision
      {std::nextafter(million, 1.0f), 0.0f, true},
      {0.0000005f, 0.0000006f, true},
      {3.0f, 1.0f, true},
  };
  for (const Case& c : cases) {
    RateTables r;
    set_curve(r.VEHCV, 0, 1, c.slot1);
    set_curve(r.VEHCV, 0, 2, c.slot2);
    float x0 = 0.0f, x1 = 0.0f;
    Curve k0, k1;
    GETCURV(x0, x1, r.VEHCV, CurveKind::Vehicles, r.AVGV, k0, k1);
    const float q = c.slot2 + c.slot1;
    SCOPED_TRACE(::testing::Message() << "slots " << c.slot1 << ", " << c.slot2 << " (sum " << q << ")");
    ASSERT_EQ(q > million, c.normalised);
    if (c.normalised) {
      EXPECT_SAME_FLOAT(k0[1], c.slot1 * 100.0f / q);
      EXPECT_SAME_FLOAT(k0[2], c.slot2 * 100.0f / q);
    } else {
      EXPECT_SAME_FLOAT(k0[1], c.slot1);
      EXPECT_SAME_FLOAT(k0[2], c.slot2);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// GETSUM

struct Seeds {
  Table<float, 2> SEEDW{"SEEDW", {{{1, 12}, {0, 1}}}};
  Table<float, 2> SEEDP{"SEEDP", {{{1, 16}, {0, 1}}}};
};

// Vehicle curves of class 0 with constant and linear terms, regional average 1.5 vehicles.
void worked_example_curves(RateTables& r) {
  set_curve(r.VEHCV, 0, 0, 20.0f, -10.0f);
  set_curve(r.VEHCV, 0, 1, 40.0f, 0.0f);
  set_curve(r.VEHCV, 0, 2, 30.0f, 5.0f);
  set_curve(r.VEHCV, 0, 3, 10.0f, 5.0f);
  r.AVGV(0) = 1.5f;
}

TEST(GETSUM, WorkedExampleOfTheVehicleSharesOfHouseholdsWithoutChildren) {
  RateTables r;
  worked_example_curves(r);
  Seeds s;
  // A quarter of the households in each auto class, all without workers.
  for (int a = 0; a <= 3; ++a) s.SEEDW(3 * a + 1, 0) = 25.0f;
  Shares sh;
  GETSUM(s.SEEDW, s.SEEDP, ZoneAverages{2.5f, 0, 0, 0, 0, 0}, r, sh);

  // Zone curves at centred value 1.0: 10, 40, 35, 15, 0; Q = 100.
  const float za = 2.5f - 1.5f;
  const float zraw[4] = {-10.0f * za + 20.0f, 40.0f, 5.0f * za + 30.0f, 5.0f * za + 10.0f};
  const float zq = (((zraw[2] + zraw[1]) + zraw[3]) + 0.0f) + zraw[0];
  float zone[4];
  for (int i = 0; i < 4; ++i) zone[i] = zraw[i] * 100.0f / zq;
  EXPECT_EQ(zone[0], 10.0f);
  EXPECT_EQ(zone[2], 35.0f);

  // Seed average (2 x 25 + 25 + 3.2 x 25) / 100 = 1.55; seed curves 19.5, 40, 30.25, 10.25, 0.
  const float savg = ((2.0f * 25.0f + 25.0f) + 3.2f * 25.0f) / 100.0f;
  EXPECT_NEAR(savg, 1.55f, 1e-6f);
  const float sa = savg - 1.5f;
  const float sraw[4] = {-10.0f * sa + 20.0f, 40.0f, 5.0f * sa + 30.0f, 5.0f * sa + 10.0f};
  const float sq = (((sraw[2] + sraw[1]) + sraw[3]) + 0.0f) + sraw[0];
  float seed[4];
  for (int i = 0; i < 4; ++i) seed[i] = sraw[i] * 100.0f / sq;
  EXPECT_NEAR(seed[0], 19.5f, 1e-4f);
  EXPECT_NEAR(seed[3], 10.25f, 1e-4f);

  // Pivot: 12.82, 25, 28.93, 36.59 (sum 103.33); rescale: 12.41, 24.19, 27.99, 35.41.
  float pivot[4];
  for (int i = 0; i < 4; ++i) pivot[i] = 25.0f * zone[i] / seed[i];
  const float t = ((pivot[0] + pivot[1]) + pivot[2]) + pivot[3];
  const float near_pivot[4] = {12.82f, 25.0f, 28.93f, 36.59f};
  const float near_share[4] = {12.41f, 24.19f, 27.99f, 35.41f};
  EXPECT_NEAR(t, 103.33f, 0.005f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(pivot[i], near_pivot[i], 0.005f);
    const float share = 100.0f * pivot[i] / t;
    EXPECT_NEAR(share, near_share[i], 0.005f);
    // The four later passes start again from the seed shares and repeat these values.
    EXPECT_SAME_FLOAT(sh.VSHR(i, 0), share);
  }
  // Families and classes without curves and without earlier shares stay at zero.
  for (int k = 0; k <= 1; ++k) {
    for (int w = 0; w <= 2; ++w) EXPECT_EQ(sh.WSHR(w, k), 0.0f);
    for (int p = 1; p <= 4; ++p) EXPECT_EQ(sh.PSHR(p, k), 0.0f);
  }
  for (int a = 0; a <= 3; ++a) EXPECT_EQ(sh.VSHR(a, 1), 0.0f);
}

// Rescales four shares to 100 as often as GETSUM repeats its passes.
void rescale_five_times(float (&v)[4]) {
  for (int pass = 0; pass < 5; ++pass) {
    const float t = ((v[0] + v[1]) + v[2]) + v[3];
    if (t > 0.00001f)
      for (float& x : v) x = 100.0f * x / t;
  }
}

TEST(GETSUM, AllZeroCurvesKeepTheSharesOfThePreviousCallRescaledTo100) {
  RateTables r;
  worked_example_curves(r);
  Seeds s;
  for (int a = 0; a <= 3; ++a) s.SEEDW(3 * a + 1, 0) = 25.0f;
  Shares sh;
  GETSUM(s.SEEDW, s.SEEDP, ZoneAverages{2.5f, 0, 0, 0, 0, 0}, r, sh);
  float previous[4];
  for (int a = 0; a <= 3; ++a) previous[a] = sh.VSHR(a, 0);

  // A second zone with another seed, under a rate file without vehicle curves.
  RateTables none;
  Seeds other;
  for (int j = 1; j <= 12; ++j) other.SEEDW(j, 0) = static_cast<float>(j);
  GETSUM(other.SEEDW, other.SEEDP, ZoneAverages{1.0f, 0, 0, 0, 0, 0}, none, sh);
  rescale_five_times(previous);
  for (int a = 0; a <= 3; ++a) EXPECT_SAME_FLOAT(sh.VSHR(a, 0), previous[a]);
}

TEST(GETSUM, KeptSharesAreRescaledOnlyWhenTheirSumExceedsTheThreshold) {
  const float tiny = 0.00001f;
  const float above = std::nextafter(tiny, 1.0f);
  struct Case {
    float v[4];
  };
  const Case cases[] = {
      {{10.0f, 20.0f, 30.0f, 20.0f}},  // 80: becomes 12.5, 25, 37.5, 25
      {{30.0f, 30.0f, 30.0f, 30.0f}},
      {{1.0f, 2.0f, 4.0f, 3.0f}},
      {{tiny, 0.0f, 0.0f, 0.0f}},      // at the threshold: kept as they are
      {{0.000004f, 0.000003f, 0.000002f, 0.000001f}},
      {{above, 0.0f, 0.0f, 0.0f}},     // just above: rescaled
      {{0.0f, 0.0f, 0.0f, 0.0f}},
  };
  RateTables none;
  Seeds s;
  for (const Case& c : cases) {
    Shares sh;
    for (int a = 0; a <= 3; ++a) sh.VSHR(a, 1) = c.v[a];
    GETSUM(s.SEEDW, s.SEEDP, ZoneAverages{}, none, sh);
    float expected[4] = {c.v[0], c.v[1], c.v[2], c.v[3]};
    rescale_five_times(expected);
    for (int a = 0; a <= 3; ++a) EXPECT_SAME_FLOAT(sh.VSHR(a, 1), expected[a]) << "case starting " << c.v[0];
  }
}

TEST(GETSUM, ASeedCurveAtOrBelowTheThresholdKeepsThatShareFromThePreviousZone) {
  // Vehicle curves 0-2 are constant 30; curve 3 is the centred value itself, zero at the seed's
  // own average, so share 3 is never pivoted: the first pass keeps the previous zone's 7 and
  // every later pass keeps what the pass before left, rescaled with the others.
  Seeds s;
  s.SEEDW(1, 0) = 10.0f;   // no autos
  s.SEEDW(5, 0) = 20.0f;   // 1 auto
  s.SEEDW(9, 0) = 30.0f;   // 2 autos
  s.SEEDW(11, 0) = 40.0f;  // 3+ autos
  const float seed_avg = ((2.0f * 30.0f + 20.0f) + 3.2f * 40.0f) / 100.0f;
  RateTables r;
  set_curve(r.VEHCV, 0, 0, 30.0f);
  set_curve(r.VEHCV, 0, 1, 30.0f);
  set_curve(r.VEHCV, 0, 2, 30.0f);
  set_curve(r.VEHCV, 0, 3, 0.0f, 1.0f);
  r.AVGV(0) = seed_avg;
  Shares sh;
  const float previous[4] = {1.0f, 2.0f, 3.0f, 7.0f};
  for (int a = 0; a <= 3; ++a) sh.VSHR(a, 0) = previous[a];
  GETSUM(s.SEEDW, s.SEEDP, ZoneAverages{2.6f, 0, 0, 0, 0, 0}, r, sh);

  const float za = 2.6f - seed_avg;
  const float zq = ((30.0f + 30.0f) + za) + 0.0f + 30.0f;
  const float zone[3] = {30.0f * 100.0f / zq, 30.0f * 100.0f / zq, 30.0f * 100.0f / zq};
  const float sq = ((30.0f + 30.0f) + 0.0f) + 0.0f + 30.0f;
  const float seed[3] = {30.0f * 100.0f / sq, 30.0f * 100.0f / sq, 30.0f * 100.0f / sq};
  const float SV[3] = {10.0f, 20.0f, 30.0f};
  float v[4] = {previous[0], previous[1], previous[2], previous[3]};
  for (int pass = 1; pass <= 5; ++pass) {
    for (int a = 0; a <= 2; ++a) v[a] = SV[a] * zone[a] / seed[a];
    const float t = ((v[0] + v[1]) + v[2]) + v[3];
    for (float& x : v) x = 100.0f * x / t;
  }
  for (int a = 0; a <= 3; ++a) EXPECT_SAME_FLOAT(sh.VSHR(a, 0), v[a]) << "autos " << a;
  // Share 3 grows with every pass, so the result also pins the number of passes.
  EXPECT_GT(sh.VSHR(3, 0), 27.0f);
}

TEST(GETSUM, ASeedCurveOfExactlyTheThresholdIsNotPivotedOn) {
  // Curve 0 is a constant that normalises to exactly 0.00001 beside curve 1's 50.
  const float tiny = 0x1.4f8b5ap-18f;
  const float q = (((0.0f + 50.0f) + 0.0f) + 0.0f) + tiny;
  const float slot0 = tiny * 100.0f / q, slot1 = 50.0f * 100.0f / q;
  ASSERT_EQ(slot0, 0.00001f);
  RateTables r;
  set_curve(r.VEHCV, 0, 0, tiny);
  set_curve(r.VEHCV, 0, 1, 50.0f);
  Seeds s;
  s.SEEDW(1, 0) = 40.0f;  // no autos
  s.SEEDW(4, 0) = 60.0f;  // 1 auto
  Shares sh;
  sh.VSHR(0, 0) = 7.0f;
  GETSUM(s.SEEDW, s.SEEDP, ZoneAverages{1.0f, 0, 0, 0, 0, 0}, r, sh);
  // Share 0 is carried, share 1 pivots on equal curves; shares 2 and 3 have no curve.
  float v[4] = {7.0f, 0.0f, 0.0f, 0.0f};
  for (int pass = 1; pass <= 5; ++pass) {
    v[1] = 60.0f * slot1 / slot1;
    const float t = ((v[0] + v[1]) + v[2]) + v[3];
    for (float& x : v) x = 100.0f * x / t;
  }
  for (int a = 0; a <= 3; ++a) EXPECT_SAME_FLOAT(sh.VSHR(a, 0), v[a]) << "autos " << a;
}

TEST(GETSUM, ZoneAveragesEqualToTheSeedAveragesGiveTheSeedMarginals) {
  // Cubic curves for every family and class, a seed spread over many cells, and zone averages
  // that are exactly the seed's own: zone and seed curves coincide.
  ref::Curves cv;
  for (int k = 0; k <= 1; ++k)
    for (int v = 0; v <= 4; ++v) {
      const float f = static_cast<float>(v + 1 + 3 * k);
      cv.veh[k][v] = {10.0f + f, 1.5f - 0.25f * f, 0.125f * f, -0.0625f};
      cv.wrk[k][v] = {15.0f + f, -0.5f * f, 0.375f, 0.03125f * f};
      cv.per[k][v] = {8.0f + 2.0f * f, 0.75f, -0.125f * f, 0.0625f};
    }
  cv.avgv[0] = 1.4f;
  cv.avgv[1] = 1.9f;
  cv.avgw[0] = 0.9f;
  cv.avgw[1] = 1.3f;
  cv.avgp[0] = 2.1f;
  cv.avgp[1] = 3.7f;
  RateTables r;
  cv.store(r);

  Seeds s;
  ref::Seed seed;
  // Integer percentages summing to 100 in each class.
  const float w0[12] = {5, 4, 1, 10, 15, 5, 8, 20, 12, 4, 9, 7};
  const float w1[12] = {2, 3, 5, 6, 14, 10, 3, 20, 17, 1, 9, 10};
  const float p0[16] = {6, 3, 1, 0, 10, 12, 6, 2, 8, 20, 9, 3, 2, 6, 7, 5};
  const float p1[16] = {0, 4, 3, 2, 0, 10, 9, 11, 0, 15, 14, 12, 0, 6, 7, 7};
  for (int j = 1; j <= 12; ++j) {
    s.SEEDW(j, 0) = seed.w[0][j - 1] = w0[j - 1];
    s.SEEDW(j, 1) = seed.w[1][j - 1] = w1[j - 1];
  }
  for (int j = 1; j <= 16; ++j) {
    s.SEEDP(j, 0) = seed.p[0][j - 1] = p0[j - 1];
    s.SEEDP(j, 1) = seed.p[1][j - 1] = p1[j - 1];
  }
  // Marginals and averages of the seed, by hand.
  float SV[2][4], SW[2][3], SP[2][4];
  ref::Averages avg;
  for (int k = 0; k <= 1; ++k) {
    for (int a = 0; a <= 3; ++a) SV[k][a] = (seed.w[k][3 * a] + seed.w[k][3 * a + 1]) + seed.w[k][3 * a + 2];
    for (int w = 0; w <= 2; ++w)
      SW[k][w] = ((seed.w[k][w] + seed.w[k][w + 3]) + seed.w[k][w + 6]) + seed.w[k][w + 9];
    for (int p = 0; p <= 3; ++p)
      SP[k][p] = ((seed.p[k][p] + seed.p[k][p + 4]) + seed.p[k][p + 8]) + seed.p[k][p + 12];
    avg.veh[k] = ((2.0f * SV[k][2] + SV[k][1]) + 3.2f * SV[k][3]) / 100.0f;
    avg.wrk[k] = (2.2f * SW[k][2] + SW[k][1]) / 100.0f;
    avg.per[k] = (((2.0f * SP[k][1] + SP[k][0]) + 3.0f * SP[k][2]) + 4.2f * SP[k][3]) / 100.0f;
  }

  Shares sh;
  GETSUM(s.SEEDW, s.SEEDP, ZoneAverages{avg.veh[0], avg.veh[1], avg.wrk[0], avg.wrk[1], avg.per[0], avg.per[1]}, r,
         sh);
  ref::Targets t;
  ref::getsum(seed, avg, cv, t);
  for (int k = 0; k <= 1; ++k) {
    SCOPED_TRACE(::testing::Message() << "class " << k);
    for (int a = 0; a <= 3; ++a) {
      EXPECT_SAME_FLOAT(sh.VSHR(a, k), t.v[k][a]);
      EXPECT_FLOAT_EQ(sh.VSHR(a, k), SV[k][a]);
    }
    for (int w = 0; w <= 2; ++w) {
      EXPECT_SAME_FLOAT(sh.WSHR(w, k), t.w[k][w]);
      EXPECT_FLOAT_EQ(sh.WSHR(w, k), SW[k][w]);
    }
    for (int p = 1; p <= 4; ++p) {
      EXPECT_SAME_FLOAT(sh.PSHR(p, k), t.p[k][p - 1]);
      EXPECT_FLOAT_EQ(sh.PSHR(p, k), SP[k][p - 1]);
    }
  }
}

TEST(GETSUM, SeedAveragesWeightTheOpenTopClassesBy3Point2And2Point2And4Point2) {
  // Half of the households in the lowest and half in the top class of each family. The top
  // curve is the centred value itself (regional averages 0), so its seed value is the seed
  // average: 1.6 vehicles, 1.1 workers, 2.6 persons.
  RateTables r;
  set_curve(r.VEHCV, 0, 0, 10.0f);
  set_curve(r.VEHCV, 0, 3, 0.0f, 1.0f);
  set_curve(r.WRKCV, 0, 0, 10.0f);
  set_curve(r.WRKCV, 0, 2, 0.0f, 1.0f);
  set_curve(r.PERCV, 0, 1, 10.0f);
  set_curve(r.PERCV, 0, 4, 0.0f, 1.0f);
  Seeds s;
  s.SEEDW(1, 0) = 50.0f;   // no autos, no workers
  s.SEEDW(12, 0) = 50.0f;  // 3+ autos, 2+ workers
  s.SEEDP(1, 0) = 50.0f;   // no autos, 1 person
  s.SEEDP(16, 0) = 50.0f;  // 3+ autos, 4+ persons
  Shares sh;
  GETSUM(s.SEEDW, s.SEEDP, ZoneAverages{2.0f, 0, 1.5f, 0, 3.0f, 0}, r, sh);

  // One family: bottom curve 10 and top curve the average, at the zone and at the seed.
  auto expect_family = [](float zone_avg, float seed_avg, float low, float high) {
    const float zq = zone_avg + 10.0f, sq = seed_avg + 10.0f;
    const float zlow = 10.0f * 100.0f / zq, ztop = zone_avg * 100.0f / zq;
    const float slow = 10.0f * 100.0f / sq, stop = seed_avg * 100.0f / sq;
    const float plow = 50.0f * zlow / slow, ptop = 50.0f * ztop / stop;
    const float t = plow + ptop;
    EXPECT_SAME_FLOAT(low, 100.0f * plow / t);
    EXPECT_SAME_FLOAT(high, 100.0f * ptop / t);
  };
  const float veh = ((2.0f * 0.0f + 0.0f) + 3.2f * 50.0f) / 100.0f;
  const float wrk = (2.2f * 50.0f + 0.0f) / 100.0f;
  const float per = (((2.0f * 0.0f + 50.0f) + 3.0f * 0.0f) + 4.2f * 50.0f) / 100.0f;
  EXPECT_NEAR(veh, 1.6f, 1e-6f);
  EXPECT_NEAR(wrk, 1.1f, 1e-6f);
  EXPECT_NEAR(per, 2.6f, 1e-6f);
  {
    SCOPED_TRACE("vehicles");
    expect_family(2.0f, veh, sh.VSHR(0, 0), sh.VSHR(3, 0));
  }
  {
    SCOPED_TRACE("workers");
    expect_family(1.5f, wrk, sh.WSHR(0, 0), sh.WSHR(2, 0));
  }
  {
    SCOPED_TRACE("persons");
    expect_family(3.0f, per, sh.PSHR(1, 0), sh.PSHR(4, 0));
  }
  EXPECT_EQ(sh.VSHR(1, 0), 0.0f);
  EXPECT_EQ(sh.WSHR(1, 0), 0.0f);
  EXPECT_EQ(sh.PSHR(2, 0), 0.0f);
}

TEST(GETSUM, GeneralZoneMatchesAnIndependentCalculation) {
  // Cubic curves that go negative at some averages, a zone far from the seed, and shares carried
  // over from a previous zone where a seed curve vanishes.
  ref::Curves cv;
  for (int k = 0; k <= 1; ++k)
    for (int v = 0; v <= 4; ++v) {
      const float f = static_cast<float>(v) - 2.0f + static_cast<float>(k);
      cv.veh[k][v] = {20.0f - 3.0f * f, 4.0f * f, -1.5f, 0.3f * f};
      cv.wrk[k][v] = {25.0f + f, -6.0f * f, 0.7f * f, -0.4f};
      cv.per[k][v] = {18.0f, 2.5f * f, -0.9f * f, 0.2f};
    }
  cv.avgv[0] = 1.37f;
  cv.avgv[1] = 2.11f;
  cv.avgw[0] = 0.83f;
  cv.avgw[1] = 1.42f;
  cv.avgp[0] = 1.96f;
  cv.avgp[1] = 3.88f;
  RateTables r;
  cv.store(r);
  Seeds s;
  ref::Seed seed;
  for (int k = 0; k <= 1; ++k) {
    for (int j = 1; j <= 12; ++j) s.SEEDW(j, k) = seed.w[k][j - 1] = static_cast<float>((j * 7 + k * 3) % 11) * 1.37f;
    for (int j = 1; j <= 16; ++j) s.SEEDP(j, k) = seed.p[k][j - 1] = static_cast<float>((j * 5 + k) % 13) * 0.91f;
  }
  ref::Averages avg;
  avg.veh[0] = 412.0f / 317.0f;
  avg.veh[1] = 660.0f / 250.0f;
  avg.wrk[0] = 190.0f / 317.0f;
  avg.wrk[1] = 401.0f / 250.0f;
  avg.per[0] = 600.0f / 317.0f;
  avg.per[1] = 1003.0f / 250.0f;
  Shares sh;
  ref::Targets t;
  for (int k = 0; k <= 1; ++k) {
    for (int a = 0; a <= 3; ++a) sh.VSHR(a, k) = t.v[k][a] = 3.0f + static_cast<float>(a);
    for (int w = 0; w <= 2; ++w) sh.WSHR(w, k) = t.w[k][w] = 11.0f * static_cast<float>(w + 1);
    for (int p = 1; p <= 4; ++p) sh.PSHR(p, k) = t.p[k][p - 1] = 2.0f * static_cast<float>(p);
  }
  GETSUM(s.SEEDW, s.SEEDP, ZoneAverages{avg.veh[0], avg.veh[1], avg.wrk[0], avg.wrk[1], avg.per[0], avg.per[1]}, r, sh);
  ref::getsum(seed, avg, cv, t);
  for (int k = 0; k <= 1; ++k) {
    SCOPED_TRACE(::testing::Message() << "class " << k);
    for (int a = 0; a <= 3; ++a) EXPECT_SAME_FLOAT(sh.VSHR(a, k), t.v[k][a]);
    for (int w = 0; w <= 2; ++w) EXPECT_SAME_FLOAT(sh.WSHR(w, k), t.w[k][w]);
    for (int p = 1; p <= 4; ++p) EXPECT_SAME_FLOAT(sh.PSHR(p, k), t.p[k][p - 1]);
  }
}

}  // namespace
}  // namespace mirab65
