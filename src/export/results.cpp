// The results an alternative leaves for the exports, taken from the state after its last step;
// the statistics figures are made exactly as the statistics page makes them.
#include <system_error>

#include "export/export.h"
#include "platform/platform.h"
#include "record/text.h"
#include "reports/reports.h"
#include "model/state.h"

namespace mirab65::exports {

// Gathers one alternative's results for the exports out of the model state, changing nothing in
// that state. The entry is collect, which copies codes and totals, has the statistics helper fill
// the figures, then builds one ZoneResult per zone and sums over them. Two of its last figures
// depend on that order: they need the finished zone list and the household total. The input names
// are made in one place, and collect pairs them with the file sizes found on disk.
std::vector<std::string> alternative_input_names(const std::string& area, const AltFiles& f) {
  return {"PROFILE.MAS",         file_name(f.FSTP60),  file_name(f.FAT),
          file_name(f.FZDATA1B), file_name(f.FZDATA2), file_name(f.FZDATA3B),
          file_name(f.FGRATEB),  "aown_" + area + ".csv", file_name(f.FSCHOOL),
          file_name(f.FZDATA4B)};
}

namespace {

// The sizes are those on disk when collect runs. The error_code form of file_size does not throw,
// so a file that is absent or cannot be measured is left out of the list and the export goes on.
std::vector<InputFileInfo> input_files(const std::filesystem::path& dir, const std::string& area, const AltFiles& f) {
  std::vector<InputFileInfo> files;
  for (const std::string& name : alternative_input_names(area, f)) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(dir / platform::path_of(name), ec);
    if (!ec) files.push_back({name, bytes});
  }
  return files;
}

// The figures of the statistics page, from the values and tables it prints them from.
void statistics(const StratValues& h, const PassTables& t, const PassValues& r, const SchoolTables& school,
                const SchoolValues& sv, const BalanceTables& b, AlternativeResults::Statistics& st) {
  for (int k = 0; k <= 1; ++k)
    for (int a = 0; a <= 3; ++a) {
      // The tables number their rows from 1, with autos as the slower index: for 2 autos and w = 1
      // the worker row is 3 * 2 + 1 + 1 = 8 of 12. The person rows run the same way, four to an
      // auto class, up to 4 * 3 + 3 + 1 = 16.
      for (int w = 0; w < 3; ++w) st.households_by_workers[k][a][w] = whole(h.HHW(3 * a + w + 1, k), "a household cell");
      for (int p = 0; p < 4; ++p) st.households_by_persons[k][a][p] = whole(h.HHP(4 * a + p + 1, k), "a household cell");
    }
  st.population = r.TOTPOP;
  st.population_without_children = t.TP0C;
  st.population_with_children = t.TPWC;
  // This total is TOTHH made whole, not the sum of the two counts below it; vehicles and workers,
  // in contrast, are added up from their two parts.
  st.households = whole(r.TOTHH, "TOTHH");
  st.households_without_children = t.THH0C;
  st.households_with_children = t.THHWC;
  st.vehicles_without_children = t.TV0C;
  st.vehicles_with_children = t.TVWC;
  st.vehicles = st.vehicles_without_children + st.vehicles_with_children;
  st.workers_without_children = t.TW0C;
  st.workers_with_children = t.TWWC;
  st.workers = st.workers_without_children + st.workers_with_children;
  st.employment = r.TOTEMP;
  st.industrial_employment = t.TEIND;
  st.commercial_employment = t.TECOM;
  st.service_employment = t.TESER;
  st.public_school_enrollment = sv.SCHENR;
  // School types count from 1 here, as they do in the trip records, so slot 0 is not filled.
  for (int type = 1; type <= 3; ++type) st.public_school_enrollment_by_type[static_cast<size_t>(type)] = school.TROLL(type);
  st.non_public_school_enrollment = r.TOTENR1;
  st.college_enrollment = r.TOTENR2;
  st.hotel_motel_units = t.THM;

  const float pop = static_cast<float>(r.TOTPOP), emp = static_cast<float>(r.TOTEMP);
  st.population_per_household = statistics_ratio(pop, r.TOTHH);
  st.employment_per_population = statistics_ratio(emp, pop);
  st.service_to_total_employment = statistics_ratio(static_cast<float>(r.TOTSER), emp);
  const TripTotals totals = trip_totals(b);
  // Made whole before the ratios, so that trips per household and per employee divide the same
  // number that st.productions shows.
  const int trips = whole(totals.productions, "the total productions");
  st.home_based_productions = whole(totals.home_based_productions, "the home-based productions");
  st.home_based_attractions = whole(totals.home_based_attractions, "the home-based attractions");
  st.productions = trips;
  st.attractions = whole(totals.attractions, "the total attractions");
  st.trips_per_household = statistics_ratio(static_cast<float>(trips), r.TOTHH);
  st.trips_per_employee = statistics_ratio(static_cast<float>(trips), emp);
}

}  // namespace

// Leaves program, run_id and input_warnings unset, although the summary prints them, so the caller
// has to fill those.
AlternativeResults collect(const State& s) {
  AlternativeResults r;
  r.area = s.alt.AREA;
  r.yralt = s.alt.YRALT;
  r.title = std::string(trim_right(s.alt.TITLE));
  r.zonesi = s.alt.ZONESI;
  r.zonesa = s.alt.ZONESA;
  r.scenario = std::string(trim_right(s.SCEN));
  r.balattr = s.bal.BALATTR;
  // Must come before the trips per internal household are worked out below, which read the
  // household total set here.
  statistics(s.strat_values, s.pass, s.pass_values, s.school, s.school_values, s.bal, r.statistics);

  const BalanceTables& b = s.bal;
  // ZONESA must not be negative: the cast would make it a huge size and reserve would throw.
  r.zones.reserve(static_cast<size_t>(s.alt.ZONESA));
  for (int k = 1; k <= kPurposes; ++k) {
    const size_t p = static_cast<size_t>(k);
    r.unbalanced_productions[p] = b.PTOT(k);
    r.unbalanced_attractions[p] = b.ATOT(k);
    r.balanced_productions[p] = b.ITOTP(k);
    r.balanced_attractions[p] = b.ITOTA(k);
    r.balance_factors[p] = b.BALF(k);
  }
  // The summary prints factor 1 as nhbw and factor 2 as nhbo.
  r.origin_factors[1] = b.BALFO(1);
  r.origin_factors[2] = b.BALFO(2);

  for (int i = 1; i <= s.alt.ZONESA; ++i) {
    ZoneResult z;
    z.zone = i;
    // Internal zones come first and stations after them: with ZONESI 100 and ZONESA 110, zones 101
    // to 110 are stations. These keep the ZoneResult defaults for area type, households, persons,
    // workers, vehicles and employment, but do get trip ends.
    z.station = i > s.alt.ZONESI;
    if (!z.station) {
      z.area_type = s.zones.AT(i);
      const ZoneTables& t = s.zones;
      // The cast widens the first operand, so the addition itself is done in long long.
      z.households = static_cast<long long>(t.HH0C(i)) + t.HHWC(i);
      z.persons = static_cast<long long>(t.P0C(i)) + t.PWC(i);
      z.workers = static_cast<long long>(t.W0C(i)) + t.WWC(i);
      z.vehicles = static_cast<long long>(t.V0C(i)) + t.VWC(i);
      z.employment = t.ETOT(i);
    }
    for (int k = 1; k <= kPurposes; ++k) {
      z.productions[static_cast<size_t>(k)] = b.KPP(i, k);
      z.attractions[static_cast<size_t>(k)] = b.KAA(i, k);
    }
    r.zones.push_back(z);
  }
  // The school zone is not checked here, so these totals include the records that the school
  // matrices leave out.
  for (const SchoolTables::Trip& trip : s.school.TRIPS) r.school_trips_by_type[static_cast<size_t>(trip.type)] += trip.trips;
  for (const ZoneResult& z : r.zones)
    if (!z.station)
      for (size_t k = 1; k <= kLastPersonPurpose; ++k) r.statistics.internal_person_productions += z.productions[k];
  // With no households the figure keeps its default, which avoids a division by zero. Otherwise
  // 45000 productions over 5000 households give 9.0, in double precision.
  if (r.statistics.households > 0)
    r.statistics.internal_person_trips_per_household =
        static_cast<double>(r.statistics.internal_person_productions) / static_cast<double>(r.statistics.households);
  for (const SchoolTables::Error& e : s.school.ERRORS) r.school_errors.push_back({e.file, e.zone, e.school_zone, e.message});
  r.inputs = input_files(s.dir, s.alt.AREA, s.files);
  return r;
}

}  // namespace mirab65::exports
