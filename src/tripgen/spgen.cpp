// Special generator trips in a zone: their own activity comes out of the zone's measures before
// the rates apply, and their trips are added to, subtracted from or put in place of the zone's.
#include <algorithm>

#include "tripgen/tripgen.h"

namespace mirab65 {

namespace {

// The slots whose host zone is I, in slot order.
std::vector<int> slots_of(const SpgenTables& g, int I) {
  std::vector<int> out;
  for (int n = 1; n <= MAXSPGEN; ++n)
    if (g.SPGEN(n, 0) == I) out.push_back(n);
  return out;
}

}  // namespace

GeneratorSlots::GeneratorSlots(const SpgenTables& g, int zones) : start_(static_cast<size_t>(std::max(zones, 0)) + 2, 0) {
  auto indexed = [&](int host) { return host >= 1 && host <= zones; };
  for (int n = 1; n <= MAXSPGEN; ++n)
    if (indexed(g.SPGEN(n, 0))) ++start_[static_cast<size_t>(g.SPGEN(n, 0)) + 1];
  for (size_t z = 1; z < start_.size(); ++z) start_[z] += start_[z - 1];
  slots_.resize(static_cast<size_t>(start_.back()));
  std::vector<int> next(start_.begin(), start_.end() - 1);
  for (int n = 1; n <= MAXSPGEN; ++n)
    if (indexed(g.SPGEN(n, 0))) slots_[static_cast<size_t>(next[static_cast<size_t>(g.SPGEN(n, 0))]++)] = n;
}

std::span<const int> GeneratorSlots::of(int zone) const {
  if (zone < 1 || static_cast<size_t>(zone) + 1 >= start_.size()) return {};
  const size_t first = static_cast<size_t>(start_[static_cast<size_t>(zone)]);
  const size_t last = static_cast<size_t>(start_[static_cast<size_t>(zone) + 1]);
  return std::span<const int>(slots_).subspan(first, last - first);
}

void SESPGEN(const SpgenTables& g, int I, ZoneActivity& z) { SESPGEN(g, I, slots_of(g, I), z); }

void SESPGEN(const SpgenTables& g, int /*I*/, std::span<const int> slots, ZoneActivity& z) {
  for (int n : slots) {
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

void PASPGEN(const SpgenTables& g, PassTables& t, int I, Trips& P, Trips& A) { PASPGEN(g, t, I, slots_of(g, I), P, A); }

void PASPGEN(const SpgenTables& g, PassTables& t, int I, std::span<const int> slots, Trips& P, Trips& A) {
  for (int n : slots) {
    const double f = static_cast<double>(static_cast<float>(g.SPGEN(n, 1)) * 0.01f);
    Trips ST{};
    for (int K = 1; K <= kPurposes; ++K) ST[K] = static_cast<double>(static_cast<float>(g.SPGEN(n, 1 + K))) * f;
    const char end = g.SPGENFL(n, 1), how = g.SPGENFL(n, 2);
    if (end == 'P' || end == 'p') {
      for (int K = 1; K <= kPurposes; ++K) {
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
