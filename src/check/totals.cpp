// Across files: the special generators' attractions of the non-home-based purposes against what
// the region can produce of them. The run scales each zone's origins of such a purpose by the
// region's productions less the generators' attractions; where the generators attract more than
// the region can produce, that factor is negative, and so is a zone's production.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "check/inputs.h"
#include "model/limits.h"

namespace mirab65::check {

namespace {
const char* const kPurpose[3] = {"", "NHBW", "NHBO"};
}  // namespace

void check_generator_totals(Findings& out, const AltContext& c, const Zonal& z, const std::vector<Generator>& generators,
                            const RateRecords& rates) {
  for (int p = 7; p <= 8; ++p) {
    // The generators' attractions of the purpose, zone by zone in slot order as the run applies
    // them; and what production generators add, or set in place of a zone's own productions.
    std::map<int, double> attracted;
    // By zone: the most it can produce of the purpose, from its own households and hotels (every
    // household at the largest rate of its class, every hotel unit at all the hotel rates
    // together), then as its production generators change it in slot order.
    std::map<int, double> produced;
    std::map<int, bool> generated;  // by zone: a production generator of the purpose stands there
    for (const ZoneData& d : z.households)
      produced[d.zone] = d.hh[0] * static_cast<double>(rates.most[p][0]) + d.hh[1] * static_cast<double>(rates.most[p][1]) +
                         std::max(d.hotel, 0) * static_cast<double>(rates.hotel[p]);
    long line = 0;
    double largest = 0;
    for (const Generator& g : generators) {
      if (g.zone < 1 || g.zone > c.alt.ZONESI) continue;
      const double st = g.percent[p] * (static_cast<double>(static_cast<float>(g.trips) * 0.01f));
      const bool replace = g.treatment == 'T' || g.treatment == 't';
      double& a = attracted[g.zone];
      double& made = produced[g.zone];
      if (g.end == 'A' || g.end == 'a') {
        if (g.treatment == '+') a += st;
        else if (g.treatment == '-') a -= st;
        else if (replace && st != 0) a = st;
        if (st > largest) {
          largest = st;
          line = g.line;
        }
      } else if (g.end == 'P' || g.end == 'p') {
        if (st != 0) generated[g.zone] = true;
        if (g.treatment == '+') made += st;
        else if (replace && st != 0) made = st;
      }
    }
    double attractions = 0, most = 0;
    for (const auto& [zone, a] : attracted) attractions += a;
    for (const auto& [zone, m] : produced) most += m;
    if (attractions <= 0) continue;
    if (attractions <= most) continue;
    // The zones whose productions of the purpose then come out negative: those with origins (jobs)
    // and no production generator of the purpose to make up for it.
    int first = 0;
    for (const Zonal::Jobs& j : z.jobs)
      if (j.total > 0 && j.zone >= 1 && !generated.count(j.zone)) {
        first = j.zone;
        break;
      }
    if (first == 0) continue;
    out.add(file_name(c.files.FZDATA3B), line, "generator-totals",
            "the special generators attract " + std::to_string(std::lround(attractions)) + " " + kPurpose[p - 6] +
                " trips (purpose " + std::to_string(p) + ") in alternative " + c.label() +
                ", more than the region's households, hotels and production generators can produce at most (" +
                std::to_string(std::lround(most)) + "): the balance factor of the purpose's origins comes out negative, "
                "and with it the productions of zones with jobs and no production generator of the purpose (first: zone " +
                std::to_string(first) + "); the run will stop with \"Negative productions\" (exit status 1); lower the "
                "generators' trips or percentages of the purpose");
  }
}

}  // namespace mirab65::check
