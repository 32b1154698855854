// Checks across the zonal files: values no region holds, values far from the region's other
// zones, zones whose seed has no households, and employment that no rate attracts trips to.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "check/inputs.h"
#include "platform/platform.h"
#include "record/text.h"
#include "model/limits.h"

namespace mirab65::check {

namespace {

// Averages per household above these are taken for slips (a zone average, not one household's).
constexpr double kMaxPersons = 10.0;
constexpr double kMaxWorkers = 5.0;
constexpr double kMaxVehicles = 6.0;
// A zone average this many times the region's median, and this much above it, stands out; the
// region needs this many zones with households for a median to mean something.
constexpr double kOutlierTimes = 3.0;
constexpr double kOutlierAbove[3] = {3.0, 2.0, 3.0};  // persons, workers, vehicles
constexpr size_t kOutlierZones = 10;

const char* const kMeasure[3] = {"persons", "workers", "vehicles"};

std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

double median_of(std::vector<double> v) {
  if (v.empty()) return 0;
  const size_t n = v.size();
  std::nth_element(v.begin(), v.begin() + static_cast<long>(n / 2), v.end());
  const double upper = v[n / 2];
  if (n % 2) return upper;
  return (*std::max_element(v.begin(), v.begin() + static_cast<long>(n / 2)) + upper) / 2;
}

namespace {

long long measure(const ZoneData& d, int m, int k) {
  return m == 0 ? d.persons[k] : m == 1 ? d.workers[k] : d.vehicles[k];
}

}  // namespace

namespace {

// Records after the ones the run reads. Records of external stations that have their own station
// record are placeholders; any other is either a station that gets no trips or a record nothing
// reads.
void check_unread(Findings& out, const AltContext& c, const Zonal& z) {
  for (const Unread& u : z.unread) {
    int stations_without = 0, first_station = 0, others = 0;
    for (int zone : u.zones) {
      if (zone > c.alt.ZONESI && zone <= c.alt.ZONESA) {
        if (z.stations.count(zone)) continue;
        if (stations_without++ == 0) first_station = zone;
      } else {
        ++others;
      }
    }
    others += u.count - static_cast<int>(u.zones.size());
    if (stations_without == 0 && others == 0) continue;
    std::string message = std::to_string(u.count) + (u.count == 1 ? " record follows " : " records follow ") +
                          "the " + std::to_string(u.read) + " that " +
                          (u.shared ? "the run reads (the most internal zones of any alternative of area " + c.alt.AREA + ")"
                                    : "the run control file gives as internal zones of alternative " + c.label()) +
                          ": " + (u.count == 1 ? "it is" : "they are") + " never read";
    if (stations_without > 0)
      message += "; " + std::to_string(stations_without) + (stations_without == 1 ? " of them is for zone " : " of them are for zones from ") +
                 std::to_string(first_station) + ", an external station of this alternative without a station record: " +
                 (stations_without == 1 ? "it gets" : "they get") + " no trips; check the zone counts of the run control file";
    out.add(u.file, u.first_line, "unread", message + " (" + u.what + ")");
    if (!u.shared)
      out.add(c.control, c.control_line + 2, "zone-count",
              "alternative " + c.label() + " has " + std::to_string(c.alt.ZONESI) + " internal zones, but " + u.file +
                  " holds " + std::to_string(u.read + u.count) + " " + u.what +
                  " (one a zone): the run models the first " + std::to_string(c.alt.ZONESI) +
                  " alone; check this count against the zonal files");
  }
}

// Values no zone holds, in each children class: fewer persons than households, more workers than
// persons, more vehicles per household than any zone average.
void check_classes(Findings& out, const AltContext& c, const Zonal& z) {
  const std::string households = file_name(c.files.FZDATA1B);
  const char* const kClass[2] = {"households without children", "households with children"};
  for (const ZoneData& d : z.households) {
    for (int k = 0; k < 2; ++k) {
      // The words are made only for a finding: most zones have none.
      auto of = [&] { return "zone " + std::to_string(d.zone) + ", " + kClass[k] + ": "; };
      const long long hh = d.hh[k], persons = d.persons[k], workers = d.workers[k], vehicles = d.vehicles[k];
      if (hh > 0 && persons < hh)
        out.add(households, d.line, "plausibility",
                of() + std::to_string(hh) + " households but " + std::to_string(persons) +
                    " persons, fewer than one a household: the run takes them as they stand; check the record for a "
                    "digit too many or a shifted field");
      else if (hh == 0 && persons > 0)
        out.add(households, d.line, "plausibility",
                of() + std::to_string(persons) + " persons but no households: they make no household trips");
      if (workers > persons)
        out.add(households, d.line, "plausibility",
                of() + "more workers (" + std::to_string(workers) + ") than persons (" + std::to_string(persons) +
                    "): the run takes them as they stand");
      if (hh > 0 && static_cast<double>(vehicles) > kMaxVehicles * static_cast<double>(hh))
        out.add(households, d.line, "plausibility",
                of() + number(static_cast<double>(vehicles) / static_cast<double>(hh)) +
                    " vehicles per household (more than " + number(kMaxVehicles) +
                    "): the zone's cells and trips follow that average; check the record for a shifted field");
    }
    const long long hh = d.hh[0] + d.hh[1];
    if (hh <= 0) continue;
    const double per[2] = {static_cast<double>(d.persons[0] + d.persons[1]) / static_cast<double>(hh),
                           static_cast<double>(d.workers[0] + d.workers[1]) / static_cast<double>(hh)};
    const double most[2] = {kMaxPersons, kMaxWorkers};
    for (int m = 0; m < 2; ++m)
      if (per[m] > most[m])
        out.add(households, d.line, "plausibility",
                "zone " + std::to_string(d.zone) + ": " + number(per[m]) + " " + kMeasure[m] + " per household (more than " +
                    number(most[m]) + "): the zone's cells and trips follow that average; check the record for a shifted field");
  }
}

// Averages far from the region's other zones: unusual for the region, which a zone of its own kind
// (a university, a retirement village) may be (a note; values no zone can hold are warnings).
void check_averages(Findings& out, const AltContext& c, const Zonal& z) {
  const std::string households = file_name(c.files.FZDATA1B);
  for (int m = 0; m < 3; ++m) {
    std::vector<double> values;
    auto average = [m](const ZoneData& d) {
      return static_cast<double>(measure(d, m, 0) + measure(d, m, 1)) / static_cast<double>(d.hh[0] + d.hh[1]);
    };
    for (const ZoneData& d : z.households)
      if (d.hh[0] + d.hh[1] > 0) values.push_back(average(d));
    if (values.size() < kOutlierZones) continue;
    const double mid = median_of(values);
    for (const ZoneData& d : z.households) {
      if (d.hh[0] + d.hh[1] <= 0) continue;
      const double v = average(d);
      if (v > kOutlierTimes * mid && v > mid + kOutlierAbove[m])
        out.add(households, d.line, "ratio",
                "zone " + std::to_string(d.zone) + ": " + number(v) + " " + kMeasure[m] +
                    " per household, far above the region's " + number(mid) + " (the median of its zones): check the record, if it "
                    "is not a zone of its own kind");
    }
  }
}

// The reference zones: numbers the reference-zone file holds no record of (a warning), reference
// zones that the condensing leaves out (a note: the run says so itself), and zones whose seed has no
// households where the console does not say so.
void check_references(Findings& out, const AltContext& c, const Zonal& z, const ReferenceScan& references) {
  const std::string reference_file = file_name(c.files.FSTP60);
  if (!c.scenario_known || !platform::file_exists(c.dir, reference_file)) return;
  const std::string households = file_name(c.files.FZDATA1B);
  for (const ZoneData& d : z.households) {
    auto zone = [&] { return "zone " + std::to_string(d.zone) + ": reference zone " + std::to_string(d.reference); };
    if (d.reference < 0 || d.reference > MAXZONES) {
      out.add(households, d.line, "reference",
              zone() + " is outside 0-" + std::to_string(MAXZONES) +
                  ": the run will stop at this zone with a subscript diagnostic (exit status 2)");
      continue;
    }
    if (references.with_households(d.reference)) continue;
    const std::string console = " (the console says \"not in STP, reset to 0\")";
    const std::string effect = c.base ? "the run takes the reference record of the zone's own number all the same (scenario BASE)"
                                      : "the zone takes the seed of reference zone 0";
    if (!references.has_record(d.reference)) {
      // A number the file holds no record of at all is most often one typed wrong: the console
      // line alone is easily missed among the others of its kind.
      out.add(households, d.line, "reference-missing",
              zone() + " has no record in " + reference_file + ": " + effect + console + "; check the number");
    } else {
      out.add(households, d.line, "reference-note",
               zone() + " has records in " + reference_file + " but no households, so the run leaves it out of the "
               "reference table: " + effect + console);
    }
  }

  // Zones whose seed has no households, where the console does not say so: they get no cells and
  // make no household trips.
  int silent = 0, first = 0;
  for (const ZoneData& d : z.households) {
    if (d.hh[0] + d.hh[1] <= 0) continue;
    const bool named = references.with_households(d.reference);
    const bool empty = c.base ? named && !references.with_households(d.zone) : !named && !references.with_households(0);
    if (empty && silent++ == 0) first = d.zone;
  }
  if (silent > 0)
    out.add(reference_file, 0, "seed",
            std::to_string(silent) + (silent == 1 ? " zone" : " zones") + " with households (first: zone " +
                std::to_string(first) + ") take their seed from " +
                (c.base ? "the reference record with their own number (scenario BASE)"
                        : "reference zone 0, as their own reference zone is not in the file,") +
                ", which holds no households: in alternative " + c.label() + (silent == 1 ? " that zone gets" : " those zones get") +
                " no household cells and no household trips");
}

// Employment that no rate attracts trips to.
void check_unrated_jobs(Findings& out, const AltContext& c, const Zonal& z, const std::set<int>& rated_area_types) {
  if (rated_area_types.empty()) return;
  const std::string employment = file_name(c.files.FZDATA2);
  for (const Zonal::Jobs& j : z.jobs) {
    const int zone = j.zone;
    if (j.total <= 0) continue;
    const int type = zone >= 1 && zone <= MAXZONES ? z.area_type[static_cast<size_t>(zone)] : 5;
    if (type < 0 || type > 5 || rated_area_types.count(type)) continue;
    out.add(employment, j.line, "no-rates",
            "zone " + std::to_string(zone) + " has " + std::to_string(j.total) + " jobs, but the rate file gives no "
            "attraction rates for its area type " + std::to_string(type) + ": they attract no trips");
  }
}

// Area types that zones have, without the attraction (or origin) record of a purpose that has
// records at other area types: the zones of that area type get none of that purpose's trips.
// (An area type with no attraction rates at all is told with the zones' employment.)
void check_missing_rates(Findings& out, const AltContext& c, const Zonal& z, const RateRecords& rates) {
  int zones[6] = {}, first[6] = {};
  for (int zone = c.alt.ZONESI; zone >= 1 && zone <= MAXZONES; --zone) {
    const int t = z.area_type[static_cast<size_t>(zone)];
    if (t < 0 || t > 5) continue;
    ++zones[t];
    first[t] = zone;
  }
  const std::string name = file_name(c.files.FGRATEB);
  for (const auto& [key, lines] : rates.lines) {
    const auto [type, purpose] = key;
    for (int t = 0; t <= 5; ++t) {
      if (lines[static_cast<size_t>(t)] != 0 || zones[t] == 0 || (type == 'A' && !rates.rated.count(t))) continue;
      // Said at the record of the nearest area type that has one.
      long at = 0;
      for (int d = 1; d <= 5 && at == 0; ++d)
        for (int u : {t - d, t + d})
          if (u >= 0 && u <= 5 && at == 0) at = lines[static_cast<size_t>(u)];
      const std::string what = type == 'A' ? "attraction" : "origin";
      out.add(name, at, "missing-rate",
              "the file has " + what + " (" + std::string(1, type) + ") records of purpose " + std::to_string(purpose) +
                  " at other area types but none at area type " + std::to_string(t) + ", which " +
                  std::to_string(zones[t]) + (zones[t] == 1 ? " zone has" : " zones have") + " (first: zone " +
                  std::to_string(first[t]) + "): " + (zones[t] == 1 ? "it gets" : "they get") + " no " + what +
                  "s of purpose " + std::to_string(purpose) + "; add the record (a deleted line?)");
    }
  }
}

}  // namespace

void check_zones(Findings& out, const AltContext& c, const Zonal& z, const ReferenceScan& references,
                 const RateRecords& rates) {
  check_unread(out, c, z);
  check_classes(out, c, z);
  check_averages(out, c, z);
  check_references(out, c, z, references);
  check_unrated_jobs(out, c, z, rates.rated);
  check_missing_rates(out, c, z, rates);
}

}  // namespace mirab65::check
