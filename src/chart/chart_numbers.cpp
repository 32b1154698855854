// Numbers of the charts: coordinates and values as text, round tick steps, thousands separators,
// and the bins of a histogram.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "chart/chart_parts.h"

namespace mirab65::chart {

namespace parts {

bool usable(double v) { return std::isfinite(v) && std::fabs(v) <= largest_value; }

std::string num(double v) {
  if (!std::isfinite(v)) v = 0;
  v = std::clamp(v, -1e7, 1e7);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

double power_of_ten(int e) {
  double p = 1;
  for (int i = 0; i < std::abs(e); ++i) p *= 10;
  return e < 0 ? 1 / p : p;
}

namespace {

// k times m x 10^e, rounded once, so that 3 x 0.1 is 0.3 and not 0.30000000000000004.
double multiple(long long k, int m, int e) {
  double km = static_cast<double>(k) * m;
  return e < 0 ? km / power_of_ten(-e) : km * power_of_ten(e);
}

// The smallest round step (1, 2 or 5 x 10^e) at least `raw`.
void round_step(double raw, int& m, int& e) {
  e = static_cast<int>(std::floor(std::log10(raw)));
  for (;; ++e) {
    for (int candidate : {1, 2, 5}) {
      if (multiple(1, candidate, e) >= raw * (1 - 1e-12)) {
        m = candidate;
        return;
      }
    }
  }
}

}  // namespace

std::string value_text(double v, int decimals, const std::string& unit) {
  bool automatic = decimals < 0;
  if (automatic) {
    double a = std::fabs(v);
    if (a >= 1000 || a == std::floor(a)) decimals = 0;
    else if (a >= 100) decimals = 1;
    else if (a >= 1) decimals = 2;
    else decimals = std::min(12, 2 - static_cast<int>(std::floor(std::log10(a))));
  }
  std::string s = format_number(v, decimals);
  if (automatic && s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
  }
  return s + unit;
}

}  // namespace parts

using namespace parts;

Ticks nice_ticks(double lo, double hi, int max_ticks, bool whole) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0, hi = 1;
  if (lo > hi) std::swap(lo, hi);
  lo = std::clamp(lo, -largest_value, largest_value);
  hi = std::clamp(hi, -largest_value, largest_value);
  double scale = std::max(std::fabs(lo), std::fabs(hi));
  if (hi - lo <= std::max(scale, 1.0) * 1e-12) {  // one value: reach to zero from it
    double v = (lo + hi) / 2;
    if (std::fabs(v) < 1e-12) v = 0;
    lo = std::min(v, 0.0);
    hi = v > 0 ? v : v < 0 ? 0.0 : 1.0;
  }
  // A range across zero has zero as a tick inside it: three ticks at least.
  max_ticks = std::clamp(max_ticks, lo < 0 && hi > 0 ? 3 : 2, 100);
  int m = 1, e = 0;
  round_step((hi - lo) / (max_ticks - 1), m, e);
  if (whole && e < 0) m = 1, e = 0;
  const int steps[3] = {1, 2, 5};
  int index = m == 1 ? 0 : m == 2 ? 1 : 2;
  long long first = 0, last = 0;
  for (;;) {
    double step = multiple(1, m, e);
    first = static_cast<long long>(std::floor(lo / step + 1e-9));
    last = static_cast<long long>(std::ceil(hi / step - 1e-9));
    if (last - first + 1 <= max_ticks) break;
    if (++index == 3) index = 0, ++e;
    m = steps[index];
  }
  Ticks t;
  t.step = multiple(1, m, e);
  t.decimals = std::max(0, -e);
  for (long long k = first; k <= last; ++k) t.values.push_back(multiple(k, m, e));
  return t;
}

std::string format_number(double value, int decimals) {
  if (!std::isfinite(value)) return "n/a";
  decimals = std::clamp(decimals, 0, 15);
  char buf[400];  // the largest double has 309 digits before the point
  std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(value));
  const std::string digits = buf;
  size_t point = digits.find('.');
  std::string whole = digits.substr(0, point);
  std::string out;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  if (point != std::string::npos) out += digits.substr(point);
  bool zero = digits.find_first_not_of("0.") == std::string::npos;
  return value < 0 && !zero ? "-" + out : out;
}

Bins bin_values(const std::vector<double>& values) {
  std::vector<double> v;
  for (double x : values)
    if (usable(x)) v.push_back(x);
  Bins out;
  if (v.empty()) return out;
  std::sort(v.begin(), v.end());
  double lo = v.front(), hi = v.back();
  double n = static_cast<double>(v.size());
  double width = 0;
  if (hi - lo <= std::max(std::fabs(lo), std::fabs(hi)) * 1e-12) {
    width = lo == 0 ? 1 : std::fabs(lo) / 10;
  } else {
    // The Freedman-Diaconis width (twice the interquartile range over the cube root of the count)
    // resists a few extreme zones; no more than 60 bins, and about 2 n^(1/3) when the middle
    // half of the values is a single value.
    auto quantile = [&](double q) {
      double pos = q * (n - 1);
      size_t k = static_cast<size_t>(pos);
      double next = k + 1 < v.size() ? v[k + 1] : v[k];
      return v[k] + (next - v[k]) * (pos - static_cast<double>(k));
    };
    double spread = quantile(0.75) - quantile(0.25);
    width = spread > 0 ? 2 * spread / std::cbrt(n) : (hi - lo) / std::ceil(2 * std::cbrt(n));
    width = std::max(width, (hi - lo) / 60);
  }
  int m = 1, e = 0;
  round_step(width, m, e);
  double step = multiple(1, m, e);
  long long first = static_cast<long long>(std::floor(lo / step));
  long long count = std::max(1LL, static_cast<long long>(std::ceil(hi / step - 1e-9)) - first);
  if (multiple(first + count, m, e) < hi) ++count;
  for (long long k = 0; k <= count; ++k) out.edges.push_back(multiple(first + k, m, e));
  out.counts.assign(static_cast<size_t>(count), 0);
  for (double x : v) {
    long long k = static_cast<long long>(std::floor((x - out.edges.front()) / step));
    k = std::clamp(k, 0LL, count - 1);
    // Rounding in the division may put a value on an edge into the bin beside it.
    if (x < out.edges[k] && k > 0) --k;
    if (x >= out.edges[k + 1] && k + 1 < count) ++k;
    out.counts[static_cast<size_t>(k)] += 1;
  }
  return out;
}

}  // namespace mirab65::chart
