// A second, independent single-precision model of the stratification arithmetic: the cubic
// curves, the target shares, the Fratar balancing and the rescale to 100, each written out step
// by step in the order the model prescribes. Tests compare the operations with it bit for bit.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "stratify/stratify.h"

namespace mirab65::testing::ref {

inline uint32_t bits(float v) { return std::bit_cast<uint32_t>(v); }

// Exact float equality that also tells the values apart when printed.
#define EXPECT_SAME_FLOAT(actual, expected)                                                                         \
  EXPECT_EQ(::mirab65::testing::ref::bits(actual), ::mirab65::testing::ref::bits(expected))                          \
      << #actual " = " << std::hexfloat << (actual) << ", expected " << (expected) << std::defaultfloat

// Coefficients 1-4 (constant, linear, square, cube) of curves 0-4 for children classes 0-1.
using Family = std::array<std::array<std::array<float, 4>, 5>, 2>;
using Slots = std::array<float, 5>;

struct Curves {
  Family veh{}, wrk{}, per{};
  float avgv[2] = {0, 0}, avgw[2] = {0, 0}, avgp[2] = {0, 0};

  // Copies the curves into the rate tables the operations read.
  void store(RateTables& r) const {
    for (int k = 0; k <= 1; ++k) {
      for (int v = 0; v <= 4; ++v)
        for (int c = 1; c <= 4; ++c) {
          r.VEHCV(k, v, c) = veh[k][v][c - 1];
          r.WRKCV(k, v, c) = wrk[k][v][c - 1];
          r.PERCV(k, v, c) = per[k][v][c - 1];
        }
      r.AVGV(k) = avgv[k];
      r.AVGW(k) = avgw[k];
      r.AVGP(k) = avgp[k];
    }
  }
};

// c1 + c2 a + c3 a^2 + c4 a^3 as ((c4 a + c3) a + c2) a + c1.
inline float cubic(const std::array<float, 4>& c, float a) {
  float v = c[3] * a;
  v = v + c[2];
  v = v * a;
  v = v + c[1];
  v = v * a;
  v = v + c[0];
  return v;
}

// kind: 1 vehicles, 2 workers, 3 persons. `a` is the centred value.
inline Slots curve(int kind, const Family& f, int k, float a) {
  Slots s{};
  for (int v = 0; v <= 4; ++v) {
    if (kind == 3 && v == 0) continue;
    s[v] = cubic(f[k][v], a);
  }
  if (kind == 2) s[2] = s[2] + s[3];
  for (float& x : s)
    if (x < 0.0f) x = 0.0f;
  float q = s[2] + s[1];
  q = q + s[3];
  q = q + s[4];
  q = q + s[0];
  if (q > 0.000001f)
    for (float& x : s) x = x * 100.0f / q;
  return s;
}

// A zone's seed: worker cells 1-12 at [k][cell-1], person cells 1-16 at [k][cell-1].
struct Seed {
  float w[2][12] = {};
  float p[2][16] = {};
};

// Target shares: autos 0-3, workers 0-2, persons 1-4 at [k][persons-1].
struct Targets {
  float v[2][4] = {};
  float w[2][3] = {};
  float p[2][4] = {};
};

// Zone averages: [0] class 0, [1] class 1.
struct Averages {
  float veh[2] = {0, 0}, wrk[2] = {0, 0}, per[2] = {0, 0};
};

// New shares from seed shares and the zone's and seed's curves, then the rescale to 100.
template <int N>
void pivot(float (&share)[N], const float (&seed_share)[N], const Slots& zone, const Slots& seed, int first_slot) {
  for (int i = 0; i < N; ++i) {
    const int slot = first_slot + i;
    if (seed[slot] > 0.00001f) share[i] = seed_share[i] * zone[slot] / seed[slot];
  }
  float t = share[0];
  for (int i = 1; i < N; ++i) t = t + share[i];
  if (t > 0.00001f)
    for (int i = 0; i < N; ++i) share[i] = 100.0f * share[i] / t;
}

// The target shares of one zone; `t` holds the previous zone's shares on entry.
inline void getsum(const Seed& seed, const Averages& avg, const Curves& cv, Targets& t) {
  for (int k = 0; k <= 1; ++k) {
    float SV[4], SW[3], SP[4];
    for (int a = 0; a <= 3; ++a) SV[a] = (seed.w[k][3 * a] + seed.w[k][3 * a + 1]) + seed.w[k][3 * a + 2];
    for (int w = 0; w <= 2; ++w) SW[w] = ((seed.w[k][w] + seed.w[k][3 + w]) + seed.w[k][6 + w]) + seed.w[k][9 + w];
    for (int p = 0; p <= 3; ++p) SP[p] = ((seed.p[k][p] + seed.p[k][4 + p]) + seed.p[k][8 + p]) + seed.p[k][12 + p];

    const Slots zv = curve(1, cv.veh, k, avg.veh[k] - cv.avgv[k]);
    const Slots zw = curve(2, cv.wrk, k, avg.wrk[k] - cv.avgw[k]);
    const Slots zp = curve(3, cv.per, k, avg.per[k] - cv.avgp[k]);
    for (int pass = 1; pass <= 5; ++pass) {
      const float sveh = ((2.0f * SV[2] + SV[1]) + 3.2f * SV[3]) / 100.0f;
      const float swrk = (2.2f * SW[2] + SW[1]) / 100.0f;
      const float sper = (((2.0f * SP[1] + SP[0]) + 3.0f * SP[2]) + 4.2f * SP[3]) / 100.0f;
      const Slots sv = curve(1, cv.veh, k, sveh - cv.avgv[k]);
      const Slots sw = curve(2, cv.wrk, k, swrk - cv.avgw[k]);
      const Slots sp = curve(3, cv.per, k, sper - cv.avgp[k]);
      pivot(t.v[k], SV, zv, sv, 0);
      pivot(t.w[k], SW, zw, sw, 0);
      pivot(t.p[k], SP, zp, sp, 1);
    }
  }
}

using Table4 = std::array<std::array<float, 4>, 4>;

// Four averaged row and column adjustments; no convergence test, no rescale.
inline void frat(Table4& m, const std::array<float, 4>& r, const std::array<float, 4>& c, int iterations = 4) {
  for (int it = 0; it < iterations; ++it) {
    float rs[4], cs[4];
    for (int a = 0; a < 4; ++a) {
      rs[a] = ((m[a][0] + m[a][1]) + m[a][2]) + m[a][3];
      if (rs[a] == 0.0f) rs[a] = 9.0E25f;
    }
    for (int j = 0; j < 4; ++j) {
      cs[j] = ((m[0][j] + m[1][j]) + m[2][j]) + m[3][j];
      if (cs[j] == 0.0f) cs[j] = 9.0E25f;
    }
    Table4 next{};
    for (int a = 0; a < 4; ++a)
      for (int j = 0; j < 4; ++j) next[a][j] = 0.5f * (r[a] * m[a][j] / rs[a] + m[a][j] * c[j] / cs[j]);
    m = next;
  }
}

// Sum of the sixteen cells row by row, a zero sum taken as 1.
inline float table_sum(const Table4& m) {
  float s = 0.0f;
  for (int a = 0; a < 4; ++a)
    for (int j = 0; j < 4; ++j) s = s + m[a][j];
  return s == 0.0f ? 1.0f : s;
}

// The four balancings of a zone, each rescaled to 100.
inline void prefrat(Seed& seed, const Targets& t) {
  for (int k = 0; k <= 1; ++k) {
    Table4 m{};
    for (int a = 0; a < 4; ++a)
      for (int w = 0; w < 3; ++w) m[a][w] = seed.w[k][3 * a + w];
    frat(m, {t.v[k][0], t.v[k][1], t.v[k][2], t.v[k][3]}, {t.w[k][0], t.w[k][1], t.w[k][2], 0.0f});
    const float s = table_sum(m);
    for (int a = 0; a < 4; ++a)
      for (int w = 0; w < 3; ++w) seed.w[k][3 * a + w] = m[a][w] * 100.0f / s;
  }
  for (int k = 0; k <= 1; ++k) {
    Table4 m{};
    for (int a = 0; a < 4; ++a)
      for (int p = 0; p < 4; ++p) m[a][p] = seed.p[k][4 * a + p];
    frat(m, {t.v[k][0], t.v[k][1], t.v[k][2], t.v[k][3]}, {t.p[k][0], t.p[k][1], t.p[k][2], t.p[k][3]});
    const float s = table_sum(m);
    for (int a = 0; a < 4; ++a)
      for (int p = 0; p < 4; ++p) seed.p[k][4 * a + p] = m[a][p] * 100.0f / s;
  }
}

}  // namespace mirab65::testing::ref
