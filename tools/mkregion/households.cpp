// Households of a reference zone by children class, persons, autos and workers.
#include "households.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mkregion {

namespace {

// Turns a zone's average persons, workers and autos into a full table of fractional household
// counts, and maps table cells to record positions and records. For each children class the fits
// run in a fixed order: the persons distribution first, then the worker probability that uses it,
// then the auto score that uses both. The position and record mappings share no state with the
// table, but must agree with it on which cells can hold households.
constexpr double kAutoCuts[3] = {-1.9, 0.2, 2.1};

// Needs f to rise with its argument. A target outside the range f reaches ends at lo or hi rather
// than failing.
template <typename Fn>
double solve(Fn f, double target, double lo, double hi) {
  for (int n = 0; n < 60; ++n) {
    double mid = (lo + hi) / 2;
    if (f(mid) < target) lo = mid;
    else hi = mid;
  }
  return (lo + hi) / 2;
}

// Poisson(lam) over classes 0..n-1, the last class taking the tail.
void capped_poisson(double lam, int n, double* out) {
  double term = std::exp(-lam), sum = 0;
  for (int k = 0; k < n - 1; ++k) {
    out[k] = term;
    sum += term;
    term *= lam / (k + 1);
  }
  // Rounding can bring the sum just above 1, so the tail is held at zero or more.
  out[n - 1] = std::max(0.0, 1.0 - sum);
}

void binomial(int n, double q, double* out) {
  static const int choose[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
  for (int k = 0; k <= n; ++k) out[k] = choose[n][k] * std::pow(q, k) * std::pow(1 - q, n - k);
}

// A higher s lowers the cumulative shares and so moves households to more autos. With s = 0.2 the
// second cut gives 0.5, so half have at most one auto.
void ordered_logit(double s, double* out) {
  double cdf[4];
  for (int i = 0; i < 3; ++i) cdf[i] = 1 / (1 + std::exp(-(kAutoCuts[i] - s)));
  cdf[3] = 1.0;
  out[0] = cdf[0];
  for (int i = 1; i < 4; ++i) out[i] = cdf[i] - cdf[i - 1];
}


}  // namespace

void household_table(const Profile& pr, HouseholdTable& t) {
  // Cells without households, such as one person with children, are not written below and must
  // read as zero.
  std::memset(t, 0, sizeof t);
  for (int c = 0; c <= 1; ++c) {
    const double share = c == 0 ? 1 - pr.with_children : pr.with_children;
    const int pmin = c == 0 ? 1 : 2, ncls = 6 - pmin;
    double pdist[5];
    auto pmean = [&](double lam) {
      double d[5], m = 0;
      capped_poisson(lam, ncls, d);
      // The open class of five or more counts as 5.4 persons.
      for (int k = 0; k < ncls; ++k) m += (k < ncls - 1 ? pmin + k : 5.4) * d[k];
      return m;
    };
    capped_poisson(solve(pmean, pr.p[c], 0.01, 6.0), ncls, pdist);
    auto workers_of = [&](int persons) {
      int adults = c == 0 ? std::min(persons, 3) : (persons == 2 ? 1 : persons < 5 ? 2 : 3);
      int most = persons == 1 ? 1 : persons == 2 ? 2 : 3;
      return std::min(adults, most);
    };
    auto wmean = [&](double q) {
      double m = 0;
      for (int k = 0; k < ncls; ++k) {
        double wd[4];
        int n = workers_of(pmin + k);
        binomial(n, q, wd);
        for (int w = 0; w <= n; ++w) m += pdist[k] * w * wd[w];
      }
      return m;
    };
    const double q = solve(wmean, pr.w[c], 0.0, 1.0);
    auto vmean = [&](double s) {
      double m = 0;
      for (int k = 0; k < ncls; ++k) {
        int persons = pmin + k, n = workers_of(persons);
        double wd[4];
        binomial(n, q, wd);
        for (int w = 0; w <= n; ++w) {
          double a[4];
          ordered_logit(s + 0.35 * w + 0.15 * std::min(persons, 4), a);
          m += pdist[k] * wd[w] * (a[1] + 2 * a[2] + 3.2 * a[3]);
        }
      }
      return m;
    };
    const double s = solve(vmean, pr.v[c], -8.0, 8.0);
    for (int k = 0; k < ncls; ++k) {
      int persons = pmin + k, n = workers_of(persons);
      double wd[4];
      binomial(n, q, wd);
      for (int w = 0; w <= n; ++w) {
        double a[4];
        ordered_logit(s + 0.35 * w + 0.15 * std::min(persons, 4), a);
        for (int au = 0; au < 4; ++au) t[c][persons][au][w] = pr.households * share * pdist[k] * wd[w] * a[au];
      }
    }
  }
}

// Position (1-176) of a household count in a reference-zone record.
int position(int c, int p, int a, int w) {
  struct Block {
    int start, group;
  };
  static const Block with_children[6] = {{0, 0}, {0, 0}, {4, 4}, {21, 5}, {42, 5}, {63, 5}};
  static const Block without_children[6] = {{0, 0}, {85, 3}, {98, 4}, {115, 5}, {136, 5}, {157, 5}};
  const Block& b = c == 1 ? with_children[p] : without_children[p];
  if (b.group == 0 || w > b.group - 2) return 0;  // no such households
  // The last slot of each auto group is never returned. Two persons without children, one auto and
  // two workers give 98 + 1 + 4 + 2 = 105.
  return b.start + 1 + a * b.group + w;
}

// Which records a reference zone's households are split into, by children class and persons.
bool in_part(int parts, int part, int c, int p) {
  // Each children class and size from 1 to 5 falls in exactly one part, so no household is written
  // twice.
  switch (parts) {
    case 2:
      return part == (c == 1 ? 0 : 1);
    case 3:
      return part == (c == 1 ? 0 : p <= 2 ? 1 : 2);
    default:
      return part == (c == 1 ? (p <= 3 ? 0 : 1) : (p <= 2 ? 2 : 3));
  }
}

}  // namespace mkregion
