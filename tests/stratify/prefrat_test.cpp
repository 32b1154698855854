// Fratar balancing: one 4 x 4 table fitted by four averaged row and column adjustments, and the
// four seed tables of a zone balanced to their targets and rescaled to 100.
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

ref::Table4 as_ref(const Matrix4& m) {
  ref::Table4 r{};
  for (int a = 0; a < 4; ++a)
    for (int j = 0; j < 4; ++j) r[a][j] = m[a][j];
  return r;
}

// ---------------------------------------------------------------------------------------------
// FRAT

TEST(FRAT, WorkedExampleSettlesAt55And45NotAtTheRowTargets) {
  Matrix4 M{};
  M[0][0] = 50.0f;
  M[1][1] = 50.0f;
  FRAT(M, {60.0f, 40.0f, 0.0f, 0.0f}, {50.0f, 50.0f, 0.0f, 0.0f});
  for (int a = 0; a < 4; ++a)
    for (int j = 0; j < 4; ++j) {
      const float expected = a == 0 && j == 0 ? 55.0f : a == 1 && j == 1 ? 45.0f : 0.0f;
      EXPECT_EQ(M[a][j], expected) << "cell " << a << "," << j;
    }
}

TEST(FRAT, TableAlreadyAtItsTargetsIsUnchanged) {
  Matrix4 M = {{{10, 5, 0, 5}, {4, 8, 12, 0}, {0, 2, 6, 8}, {1, 3, 0, 36}}};
  const Matrix4 before = M;
  // Row sums 20, 24, 16, 40; column sums 15, 18, 18, 49.
  FRAT(M, {20, 24, 16, 40}, {15, 18, 18, 49});
  for (int a = 0; a < 4; ++a)
    for (int j = 0; j < 4; ++j) EXPECT_SAME_FLOAT(M[a][j], before[a][j]);
}

TEST(FRAT, AllZeroTableStaysZero) {
  Matrix4 M{};
  FRAT(M, {25, 25, 25, 25}, {40, 30, 20, 10});
  for (const auto& row : M)
    for (float v : row) EXPECT_SAME_FLOAT(v, 0.0f);  // no NaN, no -0
}

TEST(FRAT, ZeroRowKeepsZerosAndTheOtherRowsAreNotScaledUpForIt) {
  Matrix4 M{};
  M[0][0] = 30.0f;
  M[0][1] = 20.0f;
  FRAT(M, {50.0f, 50.0f, 0.0f, 0.0f}, {60.0f, 40.0f, 0.0f, 0.0f});
  // Each iteration: 0.5 x (30 + 60) = 45 and 0.5 x (20 + 40) = 30, a row of 75, not 50 or 100.
  EXPECT_EQ(M[0][0], 45.0f);
  EXPECT_EQ(M[0][1], 30.0f);
  for (int a = 1; a < 4; ++a)
    for (int j = 0; j < 4; ++j) EXPECT_SAME_FLOAT(M[a][j], 0.0f);
}

TEST(FRAT, ZeroColumnWithAPositiveTargetStaysZero) {
  // The worker tables: a fourth column of zeros (target 0), and here also a second column of
  // zeros against a positive target.
  Matrix4 M = {{{10, 0, 5, 0}, {20, 0, 15, 0}, {5, 0, 25, 0}, {0, 0, 20, 0}}};
  FRAT(M, {10, 40, 30, 20}, {45, 30, 25, 0});
  for (int a = 0; a < 4; ++a) {
    EXPECT_SAME_FLOAT(M[a][1], 0.0f);
    EXPECT_SAME_FLOAT(M[a][3], 0.0f);
  }
  EXPECT_SAME_FLOAT(M[3][0], 0.0f);
  EXPECT_GT(M[3][2], 0.0f);
}

TEST(FRAT, CarriesOutExactlyFourIterationsWithoutConvergenceTest) {
  const Matrix4 seed = {{{12, 7, 3, 1}, {9, 14, 6, 2}, {4, 8, 11, 5}, {1, 3, 6, 8}}};
  const std::array<float, 4> R = {18.5f, 31.25f, 27.0f, 23.25f}, C = {22.0f, 35.5f, 28.0f, 14.5f};
  Matrix4 M = seed;
  FRAT(M, R, C);
  for (int iterations = 3; iterations <= 5; ++iterations) {
    ref::Table4 expected = as_ref(seed);
    ref::frat(expected, R, C, iterations);
    bool same = true;
    for (int a = 0; a < 4; ++a)
      for (int j = 0; j < 4; ++j) same = same && ref::bits(M[a][j]) == ref::bits(expected[a][j]);
    EXPECT_EQ(same, iterations == 4) << iterations << " iterations";
  }
  // After four iterations the row sums are near their targets but not on them.
  float row0 = ((M[0][0] + M[0][1]) + M[0][2]) + M[0][3];
  EXPECT_NE(row0, R[0]);
  EXPECT_NEAR(row0, R[0], 0.5f);
}

// Each row is worked on four cells at a time: every cell must still come out bit for bit as the
// cell-by-cell reference gives it, zero rows and columns (and -0 sums) included.
TEST(FRAT, RowsWorkedSideBySideMatchTheCellByCellReference) {
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  for (int table = 0; table < 400; ++table) {
    Matrix4 M{};
    std::array<float, 4> R{}, C{};
    for (int a = 0; a < 4; ++a) {
      R[a] = static_cast<float>(next() % 4000) / 37.0f;
      C[a] = static_cast<float>(next() % 4000) / 41.0f;
      for (int j = 0; j < 4; ++j) M[a][j] = static_cast<float>(next() % 1000) / 7.0f;
    }
    const int zero_row = table % 5, zero_column = (table / 5) % 5;  // 4: none
    for (int k = 0; k < 4; ++k) {
      if (zero_row < 4) M[static_cast<size_t>(zero_row)][static_cast<size_t>(k)] = table % 2 ? -0.0f : 0.0f;
      if (zero_column < 4) M[static_cast<size_t>(k)][static_cast<size_t>(zero_column)] = 0.0f;
    }
    ref::Table4 expected = as_ref(M);
    ref::frat(expected, R, C, 4);
    FRAT(M, R, C);
    for (int a = 0; a < 4; ++a)
      for (int j = 0; j < 4; ++j) ASSERT_EQ(ref::bits(M[a][j]), ref::bits(expected[a][j])) << "table " << table << " cell " << a << "," << j;
  }
}

// ---------------------------------------------------------------------------------------------
// PREFRAT

struct Zone {
  Table<float, 2> SEEDW{"SEEDW", {{{1, 12}, {0, 1}}}};
  Table<float, 2> SEEDP{"SEEDP", {{{1, 16}, {0, 1}}}};
  Shares shares;
  ref::Seed seed;
  ref::Targets targets;

  void set_w(int cell, int k, float v) { SEEDW(cell, k) = seed.w[k][cell - 1] = v; }
  void set_p(int cell, int k, float v) { SEEDP(cell, k) = seed.p[k][cell - 1] = v; }
  void set_v(int a, int k, float v) { shares.VSHR(a, k) = targets.v[k][a] = v; }
  void set_wt(int w, int k, float v) { shares.WSHR(w, k) = targets.w[k][w] = v; }
  void set_pt(int p, int k, float v) { shares.PSHR(p, k) = targets.p[k][p - 1] = v; }

  void expect_reference() {
    PREFRAT(SEEDW, SEEDP, shares);
    ref::prefrat(seed, targets);
    for (int k = 0; k <= 1; ++k) {
      for (int j = 1; j <= 12; ++j) EXPECT_SAME_FLOAT(SEEDW(j, k), seed.w[k][j - 1]) << "worker cell " << j << " class " << k;
      for (int j = 1; j <= 16; ++j) EXPECT_SAME_FLOAT(SEEDP(j, k), seed.p[k][j - 1]) << "person cell " << j << " class " << k;
    }
  }
};

TEST(PREFRAT, EachSeedTableIsBalancedToItsOwnClassTargets) {
  // Distinct seeds and targets in all four tables, so that a table balanced against the other
  // class's targets, or the persons against the worker targets, shows.
  Zone z;
  for (int k = 0; k <= 1; ++k) {
    for (int j = 1; j <= 12; ++j) z.set_w(j, k, static_cast<float>((j * 5 + 3 * k) % 9) + 0.5f);
    for (int j = 1; j <= 16; ++j) z.set_p(j, k, static_cast<float>((j * 7 + k) % 10) + 0.25f);
  }
  const float v[2][4] = {{12.5f, 40.0f, 35.0f, 12.5f}, {4.0f, 26.0f, 45.0f, 25.0f}};
  const float w[2][3] = {{30.0f, 45.0f, 25.0f}, {10.0f, 38.0f, 52.0f}};
  const float p[2][4] = {{28.0f, 34.0f, 18.0f, 20.0f}, {0.0f, 22.0f, 30.0f, 48.0f}};
  for (int k = 0; k <= 1; ++k) {
    for (int a = 0; a <= 3; ++a) z.set_v(a, k, v[k][a]);
    for (int i = 0; i <= 2; ++i) z.set_wt(i, k, w[k][i]);
    for (int i = 1; i <= 4; ++i) z.set_pt(i, k, p[k][i - 1]);
  }
  z.expect_reference();
}

TEST(PREFRAT, WorkerCellsAreRowsOfThreeAndPersonCellsRowsOfFour) {
  // A single seed cell per table: the balancing keeps it alone, and the rescale makes it 100,
  // wherever the layout puts it.
  for (int cell = 1; cell <= 12; ++cell) {
    Zone z;
    z.set_w(cell, 1, 7.0f);
    const int a = (cell - 1) / 3, w = (cell - 1) % 3;
    z.set_v(a, 1, 100.0f);
    z.set_wt(w, 1, 100.0f);
    PREFRAT(z.SEEDW, z.SEEDP, z.shares);
    for (int j = 1; j <= 12; ++j) EXPECT_EQ(z.SEEDW(j, 1), j == cell ? 100.0f : 0.0f) << "seed cell " << cell;
  }
  for (int cell = 1; cell <= 16; ++cell) {
    Zone z;
    z.set_p(cell, 0, 3.0f);
    const int a = (cell - 1) / 4, p = (cell - 1) % 4 + 1;
    z.set_v(a, 0, 100.0f);
    z.set_pt(p, 0, 100.0f);
    PREFRAT(z.SEEDW, z.SEEDP, z.shares);
    for (int j = 1; j <= 16; ++j) EXPECT_EQ(z.SEEDP(j, 0), j == cell ? 100.0f : 0.0f) << "seed cell " << cell;
  }
}

TEST(PREFRAT, RescalesTheBalancedTableToATotalOf100) {
  // The zero-row example of FRAT ends at 45 and 30 (total 75); the rescale gives 60 and 40.
  Zone z;
  z.set_w(1, 0, 30.0f);  // no autos, no workers
  z.set_w(2, 0, 20.0f);  // no autos, one worker
  z.set_v(0, 0, 50.0f);
  z.set_v(1, 0, 50.0f);
  z.set_wt(0, 0, 60.0f);
  z.set_wt(1, 0, 40.0f);
  PREFRAT(z.SEEDW, z.SEEDP, z.shares);
  EXPECT_EQ(z.SEEDW(1, 0), 45.0f * 100.0f / 75.0f);
  EXPECT_EQ(z.SEEDW(2, 0), 30.0f * 100.0f / 75.0f);
  EXPECT_EQ(z.SEEDW(1, 0), 60.0f);
  EXPECT_EQ(z.SEEDW(2, 0), 40.0f);
  for (int j = 3; j <= 12; ++j) EXPECT_EQ(z.SEEDW(j, 0), 0.0f);
}

TEST(PREFRAT, WorkedExampleIsLeftAt55And45) {
  Zone z;
  z.set_p(1, 1, 50.0f);  // no autos, 1 person
  z.set_p(6, 1, 50.0f);  // 1 auto, 2 persons
  z.set_v(0, 1, 60.0f);
  z.set_v(1, 1, 40.0f);
  z.set_pt(1, 1, 50.0f);
  z.set_pt(2, 1, 50.0f);
  PREFRAT(z.SEEDW, z.SEEDP, z.shares);
  EXPECT_EQ(z.SEEDP(1, 1), 55.0f);
  EXPECT_EQ(z.SEEDP(6, 1), 45.0f);
}

TEST(PREFRAT, AllZeroSeedIsWrittenBackAsZeros) {
  Zone z;
  for (int k = 0; k <= 1; ++k) {
    for (int a = 0; a <= 3; ++a) z.set_v(a, k, 25.0f);
    for (int w = 0; w <= 2; ++w) z.set_wt(w, k, 30.0f + static_cast<float>(w));
    for (int p = 1; p <= 4; ++p) z.set_pt(p, k, 25.0f);
  }
  PREFRAT(z.SEEDW, z.SEEDP, z.shares);
  for (int k = 0; k <= 1; ++k) {
    for (int j = 1; j <= 12; ++j) EXPECT_SAME_FLOAT(z.SEEDW(j, k), 0.0f);
    for (int j = 1; j <= 16; ++j) EXPECT_SAME_FLOAT(z.SEEDP(j, k), 0.0f);
  }
}

TEST(PREFRAT, ZoneWithZeroTargetsOfOneFamilyMatchesTheReference) {
  // Worker targets all zero: every cell's column half vanishes, the row half remains.
  Zone z;
  for (int j = 1; j <= 12; ++j) z.set_w(j, 0, static_cast<float>(j));
  for (int j = 1; j <= 16; ++j) z.set_p(j, 0, static_cast<float>(17 - j) * 0.75f);
  const float v[4] = {7.0f, 33.0f, 41.0f, 19.0f};
  for (int a = 0; a <= 3; ++a) z.set_v(a, 0, v[a]);
  for (int p = 1; p <= 4; ++p) z.set_pt(p, 0, 10.0f * static_cast<float>(p));
  z.expect_reference();
}

}  // namespace
}  // namespace mirab65
