// Across the zonal files: counts of a zone far above those of the region's other zones.
#include <algorithm>
#include <string>
#include <vector>

#include "check/inputs.h"
#include "record/text.h"

namespace mirab65::check {

namespace {

// A count of a zone more than this many times what nine zones in ten of the region hold at most,
// in a region of this many zones with any.
constexpr double kCountFarTimes = 5.0;
constexpr size_t kCountZones = 10;
// A zone's measure per household this many times the region's median (or a third of it) is out
// of line.
constexpr double kApartTimes = 3.0;

}  // namespace

// Counts far above those of the region's other zones, field by field: a warning where the zone's
// own other fields do not follow (a digit typed twice, or a 0 too many: 1299 typed 12990, changes
// one field, and the zone's ratios with it, against the region's and against the same zone's in
// the area's other alternatives), a note where they do (a CBD, a university, a new town: a large
// zone whose every ratio is ordinary).
void check_counts(Findings& out, const AltContext& c, const Zonal& z, const std::vector<OtherHouseholds>& others) {
  const std::string households = file_name(c.files.FZDATA1B);
  const char* const kField[8] = {"households without children", "households with children",
                                 "vehicles of households without children", "vehicles of households with children",
                                 "workers of households without children", "workers of households with children",
                                 "persons of households without children", "persons of households with children"};
  auto field = [](const ZoneData& d, int f) {
    const int k = f % 2;
    return f < 2 ? d.hh[k] : f < 4 ? d.vehicles[k] : f < 6 ? d.workers[k] : d.persons[k];
  };
  // The region's median of each measure per household (vehicles, workers, persons) by class,
  // made when a zone first needs them.
  double mid[3][2];
  bool made = false;
  auto medians = [&] {
    if (made) return;
    made = true;
    std::vector<double> v;
    for (int m = 0; m < 3; ++m)
      for (int k = 0; k < 2; ++k) {
        v.clear();
        for (const ZoneData& d : z.households)
          if (d.hh[k] > 0) v.push_back(static_cast<double>(field(d, 2 * (m + 1) + k)) / d.hh[k]);
        mid[m][k] = median_of(v);
      }
  };
  // Whether the measure per household `m` (0 vehicles, 1 workers, 2 persons) of class k is out of
  // line with the region's, or with the same zone's in another alternative of the area: above it
  // (`high`) or below it.
  auto apart_at = [&](const ZoneData& d, int k, int m, bool high) {
    medians();
    auto apart = [high](double r, double base) { return base > 0 && (high ? r > kApartTimes * base : r * kApartTimes < base); };
    const double r = static_cast<double>(field(d, 2 * (m + 1) + k)) / d.hh[k];
    if (apart(r, mid[m][k])) return true;
    for (const OtherHouseholds& o : others) {
      const size_t at = static_cast<size_t>(d.zone) - 1;
      if (at >= o.zones->size() || (*o.zones)[at].zone != d.zone || (*o.zones)[at].hh[k] <= 0) continue;
      const ZoneData& e = (*o.zones)[at];
      if (apart(r, static_cast<double>(field(e, 2 * (m + 1) + k)) / e.hh[k])) return true;
    }
    return false;
  };
  // Whether the zone's other fields do not follow its field f. A count of households typed with a
  // digit too many leaves every measure per household a tenth of what it was: persons per
  // household (the steadiest) far below the line, or vehicles and workers both. A zone planned with
  // few vehicles (dense housing near transit) has them low alone, with ordinary persons and
  // workers per household. A vehicle, worker or person count typed so is far above the line in its
  // own measure (a large count whose measure is low is one of a large zone's households).
  auto out_of_line = [&](const ZoneData& d, int f) {
    const int k = f % 2;
    if (d.hh[k] <= 0) return true;
    if (f >= 2) return apart_at(d, k, f / 2 - 1, true);
    return apart_at(d, k, 2, false) || (apart_at(d, k, 0, false) && apart_at(d, k, 1, false));
  };
  std::vector<int> values;
  for (int f = 0; f < 8; ++f) {
    values.clear();
    for (const ZoneData& d : z.households)
      if (field(d, f) > 0) values.push_back(field(d, f));
    if (values.size() < kCountZones) continue;
    // Nine zones in ten hold at most `high`.
    const size_t at = values.size() * 9 / 10;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
    const double high = values[at];
    for (const ZoneData& d : z.households) {
      if (field(d, f) <= kCountFarTimes * high) continue;
      const std::string what = "zone " + std::to_string(d.zone) + ": " + std::to_string(field(d, f)) + " " + kField[f] +
                               ", far above the region's other zones (nine in ten of those with any hold at most " +
                               std::to_string(static_cast<long long>(high)) + ")";
      if (out_of_line(d, f))
        out.add(households, d.line, "outlier",
                what + ", and the zone's other fields do not follow it: check for a digit typed twice or a 0 too many");
      else
        out.add(households, d.line, "large",
                what + (f < 2 ? "; its persons and workers per household are ordinary" : f < 4 ? "; its vehicles per household are ordinary"
                        : f < 6 ? "; its workers per household are ordinary" : "; its persons per household are ordinary") +
                    ": a large zone, if intended");
    }
  }
}

}  // namespace mirab65::check
