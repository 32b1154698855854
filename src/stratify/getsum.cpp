// Disaggregation curves: target shares of autos, workers and persons for one zone, pivoting the
// seed's own marginal shares on the ratio of the curves at the zone's averages to the curves at
// the seed's averages.
#include "stratify/stratify.h"

namespace mirab65 {

CurveFamily::CurveFamily(const Table<float, 3>& coefficients, CurveKind k, const Table<float, 1>& averages) : kind(k) {
  for (int cls = 0; cls <= 1; ++cls) {
    average[cls] = averages(cls);
    for (int v = 0; v <= 4; ++v)
      for (int n = 1; n <= 4; ++n) c[cls][v][n] = coefficients(cls, v, n);
  }
}

void CurveFamily::curves(float& x0, float& x1, Curve& c0, Curve& c1) const {
  float* x[2] = {&x0, &x1};
  Curve* out[2] = {&c0, &c1};
  for (int k = 0; k <= 1; ++k) {
    float a = *x[k] - average[k];
    *x[k] = a;
    Curve& cv = *out[k];
    cv.fill(0.0f);
    // Persons have no curve 0.
    for (int v = (kind == CurveKind::Persons ? 1 : 0); v <= 4; ++v)
      cv[v] = ((c[k][v][4] * a + c[k][v][3]) * a + c[k][v][2]) * a + c[k][v][1];
    // Two or more workers: curves 2 and 3 together.
    if (kind == CurveKind::Workers) cv[2] = cv[2] + cv[3];
    for (float& v : cv)
      if (v < 0.0f) v = 0.0f;
    float q = cv[2] + cv[1] + cv[3] + cv[4] + cv[0];
    if (q > 0.000001f)
      for (float& v : cv) v = v * 100.0f / q;
  }
}

CurveFamilies::CurveFamilies(const RateTables& rates)
    : vehicles(rates.VEHCV, CurveKind::Vehicles, rates.AVGV),
      workers(rates.WRKCV, CurveKind::Workers, rates.AVGW),
      persons(rates.PERCV, CurveKind::Persons, rates.AVGP) {}

void GETCURV(float& x0, float& x1, const Table<float, 3>& coefficients, CurveKind kind, const Table<float, 1>& averages,
             Curve& c0, Curve& c1) {
  CurveFamily(coefficients, kind, averages).curves(x0, x1, c0, c1);
}

namespace {

constexpr int kPasses = 5;

// Pivot of one family and class, pass after pass: the new share is seed share x zone curve /
// seed curve where the seed curve is large enough, otherwise the share keeps its value; then the
// rescale to 100. The pivoted values are the same at every pass, so they are worked out once; where
// every share is pivoted, each pass repeats the first.
template <int N>
void pivot_passes(float (&share)[N], const float (&seed_share)[N], const Curve& zone, const Curve& seed, int first_slot) {
  float target[N] = {};
  bool pivoted[N];
  bool every = true;
  for (int i = 0; i < N; ++i) {
    const int slot = first_slot + i;
    pivoted[i] = seed[slot] > 0.00001f;
    if (pivoted[i]) target[i] = seed_share[i] * zone[slot] / seed[slot];
    else every = false;
  }
  for (int pass = 0; pass < kPasses; ++pass) {
    for (int i = 0; i < N; ++i)
      if (pivoted[i]) share[i] = target[i];
    float t = 0;
    for (int i = 0; i < N; ++i) t += share[i];
    if (t > 0.00001f)
      for (int i = 0; i < N; ++i) share[i] = 100.0f * share[i] / t;
    if (every) break;
  }
}

}  // namespace

void GETSUM(const Table<float, 2>& SEEDW, const Table<float, 2>& SEEDP, const ZoneAverages& avg, const RateTables& rates,
            Shares& shares) {
  GETSUM(SEEDW, SEEDP, avg, CurveFamilies(rates), shares);
}

void GETSUM(const Table<float, 2>& SEEDW, const Table<float, 2>& SEEDP, const ZoneAverages& avg,
            const CurveFamilies& curves, Shares& shares) {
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
  const CurveFamily& vehicles = curves.vehicles;
  const CurveFamily& workers = curves.workers;
  const CurveFamily& persons = curves.persons;
  Curve zv[2], zw[2], zp[2];
  float x0 = avg.veh0, x1 = avg.veh1;
  vehicles.curves(x0, x1, zv[0], zv[1]);
  x0 = avg.wrk0, x1 = avg.wrk1;
  workers.curves(x0, x1, zw[0], zw[1]);
  x0 = avg.per0, x1 = avg.per1;
  persons.curves(x0, x1, zp[0], zp[1]);

  // The shares being pivoted, starting from those of the previous call.
  float V[2][4], W[2][3], P[2][4];
  for (int k = 0; k <= 1; ++k) {
    for (int a = 0; a <= 3; ++a) V[k][a] = shares.VSHR(a, k);
    for (int w = 0; w <= 2; ++w) W[k][w] = shares.WSHR(w, k);
    for (int p = 1; p <= 4; ++p) P[k][p - 1] = shares.PSHR(p, k);
  }

  // The seed's own averages; 3.2, 2.2 and 4.2 stand for the open-ended top classes. The seed
  // marginals do not change between the passes, so neither do these nor their curves.
  float sveh[2], swrk[2], sper[2];
  for (int k = 0; k <= 1; ++k) {
    sveh[k] = (2.0f * SV[k][2] + SV[k][1] + 3.2f * SV[k][3]) / 100.0f;
    swrk[k] = (2.2f * SW[k][2] + SW[k][1]) / 100.0f;
    sper[k] = (2.0f * SP[k][1] + SP[k][0] + 3.0f * SP[k][2] + 4.2f * SP[k][3]) / 100.0f;
  }
  Curve sv[2], sw[2], sp[2];
  vehicles.curves(sveh[0], sveh[1], sv[0], sv[1]);
  workers.curves(swrk[0], swrk[1], sw[0], sw[1]);
  persons.curves(sper[0], sper[1], sp[0], sp[1]);
  // Each family and class is pivoted on its own.
  for (int k = 0; k <= 1; ++k) {
    pivot_passes(V[k], SV[k], zv[k], sv[k], 0);
    pivot_passes(W[k], SW[k], zw[k], sw[k], 0);
    pivot_passes(P[k], SP[k], zp[k], sp[k], 1);
  }
  for (int k = 0; k <= 1; ++k) {
    for (int a = 0; a <= 3; ++a) shares.VSHR(a, k) = V[k][a];
    for (int w = 0; w <= 2; ++w) shares.WSHR(w, k) = W[k][w];
    for (int p = 1; p <= 4; ++p) shares.PSHR(p, k) = P[k][p - 1];
  }
}

}  // namespace mirab65
