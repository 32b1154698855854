// Special generator trips in a zone: their own activity comes out of the zone's measures before
// the rates apply, and their trips are added to, subtracted from or put in place of the zone's.
#include "run.h"

namespace mirab65 {

void SESPGEN(const State& s, int I, ZoneActivity& z) {
  const SpgenTables& g = s.spgen;
  for (int n = 1; n <= 5000; ++n) {
    if (g.SPGEN(n, 0) != I) continue;
    // Each generator is removed in slot order, with the floor at 0 after each one.
    z.ETOT -= g.SPGEN(n, 14);
    z.ECOM -= g.SPGEN(n, 15);
    z.ESER -= g.SPGEN(n, 16);
    z.H = z.H - static_cast<float>(g.SPGEN(n, 18));
    z.HM -= g.SPGEN(n, 19);
    if (z.ETOT < 0) z.ETOT = 0;
    if (z.ECOM < 0) z.ECOM = 0;
    if (z.ESER < 0) z.ESER = 0;
    if (z.H < 0.0f) z.H = 0.0f;
    if (z.HM < 0) z.HM = 0;
  }
}

void PASPGEN(State& s, int I, Trips& P, Trips& A) {
  const SpgenTables& g = s.spgen;
  PassTables& t = s.pass;
  for (int n = 1; n <= 5000; ++n) {
    if (g.SPGEN(n, 0) != I) continue;
    const double f = static_cast<double>(static_cast<float>(g.SPGEN(n, 1)) * 0.01f);
    Trips ST{};
    for (int K = 1; K <= 12; ++K) ST[K] = static_cast<double>(static_cast<float>(g.SPGEN(n, 1 + K))) * f;
    const char end = g.SPGENFL(n, 1), how = g.SPGENFL(n, 2);
    if (end == 'P' || end == 'p') {
      for (int K = 1; K <= 12; ++K) {
        if (how == '+') {
          t.GENP(I, K) = t.GENP(I, K) + ST[K];
          P[K] = P[K] + ST[K];
        } else if (how == '-') {
          t.GENP(I, K) = t.GENP(I, K) - ST[K];
          P[K] = P[K] - ST[K];
          if (P[K] < 0.0) P[K] = 0.0;
        } else if ((how == 'T' || how == 't') && ST[K] != 0.0) {
          t.GENP(I, K) = ST[K];
          P[K] = ST[K];
        }
      }
    } else if (end == 'A' || end == 'a') {
      // Attraction generators act on school, college and non-home-based trips only, and stay
      // apart from the zone's own attractions.
      for (int K : {4, 5, 7, 8}) {
        if (how == '+') {
          t.GENA(I, K) = t.GENA(I, K) + ST[K];
        } else if (how == '-') {
          t.GENA(I, K) = t.GENA(I, K) - ST[K];
        } else if ((how == 'T' || how == 't') && ST[K] != 0.0) {
          t.GENA(I, K) = ST[K];
          A[K] = 0.0;
        }
      }
    }
  }
}

}  // namespace mirab65
