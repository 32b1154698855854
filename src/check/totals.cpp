// Across files: the special generators' attractions of the non-home-based purposes against what
// the region can produce of them. The run scales each zone's origins of such a purpose by the
// region's productions less the generators' attractions; where the generators attract more than
// the region can produce, that factor is negative, and so is a zone's production.
#include <algorithm>
#include <cmath>
#include <vector>
#include <string>

#include "check/inputs.h"
#include "model/limits.h"

namespace mirab65::check {

namespace {
const char* const kPurpose[3] = {"", "NHBW", "NHBO"};
}  // namespace

void check_generator_totals(Findings& out, const AltContext& c, const Zonal& z, const std::vector<Generator>& generators,
                            const RateRecords& rates) {
  const size_t zones = static_cast<size_t>(std::clamp(c.alt.ZONESI, 0, MAXZONES)) + 1;
  // The most a zone can produce of purpose p from its own households and hotels: every household
  // at the largest rate of its class, every hotel unit at all the hotel rates together.
  auto own = [&](const ZoneData& d, int p) {
    return d.hh[0] * static_cast<double>(rates.most[p][0]) + d.hh[1] * static_cast<double>(rates.most[p][1]) +
           std::max(d.hotel, 0) * static_cast<double>(rates.hotel[p]);
  };
  auto own_of_zone = [&](int zone, int p) {
    const size_t at = static_cast<size_t>(zone) - 1;
    return at < z.households.size() && z.households[at].zone == zone ? own(z.households[at], p) : 0.0;
  };
  for (int p = 7; p <= 8; ++p) {
    if (std::none_of(generators.begin(), generators.end(), [p](const Generator& g) {
          return (g.end == 'A' || g.end == 'a') && g.percent[p] > 0;
        }))
      continue;
    // The generators' attractions of the purpose, zone by zone in slot order as the run applies
    // them; and the most each host zone produces as its production generators change it.
    std::vector<double> attracted(zones, 0), made(zones, -1);
    std::vector<char> generated(zones, 0);  // a production generator of the purpose stands there
    long line = 0;
    double largest = 0, most = 0, attractions = 0;
    for (const Generator& g : generators) {
      if (g.zone < 1 || static_cast<size_t>(g.zone) >= zones) continue;
      const size_t at = static_cast<size_t>(g.zone);
      const double st = g.percent[p] * (static_cast<double>(static_cast<float>(g.trips) * 0.01f));
      const bool replace = g.treatment == 'T' || g.treatment == 't';
      if (made[at] < 0) made[at] = own_of_zone(g.zone, p);
      if (g.end == 'A' || g.end == 'a') {
        if (g.treatment == '+') attracted[at] += st;
        else if (g.treatment == '-') attracted[at] -= st;
        else if (replace && st != 0) attracted[at] = st;
        if (st > largest) {
          largest = st;
          line = g.line;
        }
      } else if (g.end == 'P' || g.end == 'p') {
        if (st != 0) generated[at] = 1;
        if (g.treatment == '+') made[at] += st;
        else if (replace && st != 0) made[at] = st;
      }
    }
    for (const ZoneData& d : z.households) {
      const size_t at = static_cast<size_t>(d.zone);
      // A host zone as its generators left it (its record where own_of_zone took it), any other as it is.
      const bool host = at >= 1 && at < zones && made[at] >= 0 && at - 1 < z.households.size() && &z.households[at - 1] == &d;
      most += host ? made[at] : own(d, p);
    }
    for (double a : attracted) attractions += a;
    if (attractions <= 0) continue;
    if (attractions <= most) continue;
    // The zones whose productions of the purpose then come out negative: those with origins (jobs)
    // and no production generator of the purpose to make up for it.
    int first = 0;
    for (const Zonal::Jobs& j : z.jobs)
      if (j.total > 0 && j.zone >= 1 && (static_cast<size_t>(j.zone) >= zones || !generated[static_cast<size_t>(j.zone)])) {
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
