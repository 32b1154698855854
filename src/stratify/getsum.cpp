// Disaggregation curves: target shares of autos, workers and persons for one zone, pivoting the
// seed's own marginal shares on the ratio of the curves at the zone's averages to the curves at
// the seed's averages.
#include "run.h"

namespace mirab65 {

void GETCURV(float& x0, float& x1, const Table<float, 3>& coefficients, CurveKind kind, const Table<float, 1>& averages,
             Curve& c0, Curve& c1) {
  float* x[2] = {&x0, &x1};
  Curve* out[2] = {&c0, &c1};
  for (int k = 0; k <= 1; ++k) {
    float a = *x[k] - averages(k);
    *x[k] = a;
    Curve& c = *out[k];
    c.fill(0.0f);
    // Persons have no curve 0.
    for (int v = (kind == CurveKind::Persons ? 1 : 0); v <= 4; ++v)
      c[v] = ((coefficients(k, v, 4) * a + coefficients(k, v, 3)) * a + coefficients(k, v, 2)) * a + coefficients(k, v, 1);
    // Two or more workers: curves 2 and 3 together.
    if (kind == CurveKind::Workers) c[2] = c[2] + c[3];
    for (float& v : c)
      if (v < 0.0f) v = 0.0f;
    float q = c[2] + c[1] + c[3] + c[4] + c[0];
    if (q > 0.000001f)
      for (float& v : c) v = v * 100.0f / q;
  }
}

namespace {

constexpr int kPasses = 5;

// Pivot of one family and class: the new share is seed share x zone curve / seed curve where
// the seed curve is large enough, otherwise the share keeps its value; then the rescale to 100.
template <int N>
void pivot(Table<float, 2>& share, int first, int k, const float (&seed_share)[N], const Curve& zone, const Curve& seed,
           int first_slot) {
  for (int i = 0; i < N; ++i) {
    int slot = first_slot + i;
    if (seed[slot] > 0.00001f) share(first + i, k) = seed_share[i] * zone[slot] / seed[slot];
  }
  float t = 0;
  for (int i = 0; i < N; ++i) t += share(first + i, k);
  if (t > 0.00001f)
    for (int i = 0; i < N; ++i) share(first + i, k) = 100.0f * share(first + i, k) / t;
}

}  // namespace

void GETSUM(const Table<float, 2>& SEEDW, const Table<float, 2>& SEEDP, const ZoneAverages& avg, const RateTables& rates,
            Shares& shares) {
  // Seed marginals: autos and workers from the worker seed, persons from the person seed.
  float SV[2][4], SW[2][3], SP[2][4];
  for (int k = 0; k <= 1; ++k) {
    for (int a = 0; a <= 3; ++a) SV[k][a] = SEEDW(3 * a + 1, k) + SEEDW(3 * a + 2, k) + SEEDW(3 * a + 3, k);
    for (int w = 0; w <= 2; ++w) {
      SW[k][w] = 0;
      for (int a = 0; a <= 3; ++a) SW[k][w] += SEEDW(3 * a + w + 1, k);
    }
    for (int p = 1; p <= 4; ++p) {
      SP[k][p - 1] = 0;
      for (int a = 0; a <= 3; ++a) SP[k][p - 1] += SEEDP(4 * a + p, k);
    }
  }

  // Curves at the zone's averages.
  Curve zv[2], zw[2], zp[2];
  float x0 = avg.veh0, x1 = avg.veh1;
  GETCURV(x0, x1, rates.VEHCV, CurveKind::Vehicles, rates.AVGV, zv[0], zv[1]);
  x0 = avg.wrk0, x1 = avg.wrk1;
  GETCURV(x0, x1, rates.WRKCV, CurveKind::Workers, rates.AVGW, zw[0], zw[1]);
  x0 = avg.per0, x1 = avg.per1;
  GETCURV(x0, x1, rates.PERCV, CurveKind::Persons, rates.AVGP, zp[0], zp[1]);

  for (int pass = 0; pass < kPasses; ++pass) {
    // The seed's own averages; 3.2, 2.2 and 4.2 stand for the open-ended top classes.
    float sveh[2], swrk[2], sper[2];
    for (int k = 0; k <= 1; ++k) {
      sveh[k] = (2.0f * SV[k][2] + SV[k][1] + 3.2f * SV[k][3]) / 100.0f;
      swrk[k] = (2.2f * SW[k][2] + SW[k][1]) / 100.0f;
      sper[k] = (2.0f * SP[k][1] + SP[k][0] + 3.0f * SP[k][2] + 4.2f * SP[k][3]) / 100.0f;
    }
    Curve sv[2], sw[2], sp[2];
    GETCURV(sveh[0], sveh[1], rates.VEHCV, CurveKind::Vehicles, rates.AVGV, sv[0], sv[1]);
    GETCURV(swrk[0], swrk[1], rates.WRKCV, CurveKind::Workers, rates.AVGW, sw[0], sw[1]);
    GETCURV(sper[0], sper[1], rates.PERCV, CurveKind::Persons, rates.AVGP, sp[0], sp[1]);
    for (int k = 0; k <= 1; ++k) {
      pivot(shares.VSHR, 0, k, SV[k], zv[k], sv[k], 0);
      pivot(shares.WSHR, 0, k, SW[k], zw[k], sw[k], 0);
      pivot(shares.PSHR, 1, k, SP[k], zp[k], sp[k], 1);
    }
  }
}

}  // namespace mirab65
