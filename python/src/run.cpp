// The run in-process, exactly as the command line runs it (run_command_line, the console and
// standard error captured), with an observer that copies each alternative's results out of the
// model's tables as the run reaches them; and the input checker alone.
#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <array>
#include <cfenv>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "check/check.h"
#include "control/control.h"
#include "core.h"
#include "export/export.h"
#include "model/state.h"
#include "results/results.h"
#include "run/driver.h"
#include "run/observer.h"
#include "tripgen/tripgen.h"

namespace py = pybind11;

namespace mirab65::python {

namespace {

// One finding as the package hands it on: file, line, note, kind, message, alternative.
struct FindingRow {
  std::string file;
  long line;
  bool note;
  std::string kind, message, alternative;
};

std::vector<FindingRow> rows_of(const std::vector<check::Finding>& findings) {
  std::vector<FindingRow> out;
  for (const check::Finding& f : findings) out.push_back({f.file, f.line, f.note, f.kind, f.message, f.alternative});
  return out;
}

// What an alternative leaves, copied from the tables while the run is at its points.
struct Kept {
  AlternativeResults results;
  int zone1 = 0;
  std::vector<float> percent, households;        // the household cells, 56 per internal zone, in the export's order
  std::vector<int64_t> cells;                    // the same rows' zone, children class, cell and autos
  std::vector<int64_t> workers, persons;         // the workers of a worker cell, the persons of a person cell (else 0)
  std::vector<uint8_t> person_cell;              // 1 for a person cell, 0 for a worker cell
  std::vector<std::array<int, 4>> school_trips;  // origin, school zone, type, trips
  std::vector<std::array<long long, 8>> zero_auto;  // per internal zone, purposes 1-8
};

// The household cells after the stratification, as the household table of --export has them:
// worker cells 1-12 without, then with children; person cells 1-16 without, then with children.
void keep_cells(const State& s, Kept& k) {
  const int zones = s.alt.ZONESI;
  k.percent.clear();
  k.households.clear();
  k.cells.clear();
  k.workers.clear();
  k.persons.clear();
  k.person_cell.clear();
  k.percent.reserve(static_cast<size_t>(zones) * 56);
  k.households.reserve(static_cast<size_t>(zones) * 56);
  k.cells.reserve(static_cast<size_t>(zones) * 56 * 4);
  for (int zone = 1; zone <= zones; ++zone) {
    const float hh[2] = {static_cast<float>(s.zones.HH0C(zone)), static_cast<float>(s.zones.HHWC(zone))};
    auto add = [&](float percent, int children, int cell, int autos, int workers, int persons) {
      k.percent.push_back(percent);
      k.households.push_back(percent * hh[children] / 100.0f);
      k.cells.insert(k.cells.end(), {zone, children, cell, autos});
      k.workers.push_back(workers);
      k.persons.push_back(persons);
      k.person_cell.push_back(persons > 0 ? 1 : 0);
    };
    for (int c = 0; c <= 1; ++c)
      for (int cell = 1; cell <= 12; ++cell) add(s.strat.ZONEW(zone, cell, c), c, cell, (cell - 1) / 3, (cell - 1) % 3, 0);
    for (int c = 0; c <= 1; ++c)
      for (int cell = 1; cell <= 16; ++cell) add(s.strat.ZONEP(zone, cell, c), c, cell, (cell - 1) / 4, 0, (cell - 1) % 4 + 1);
  }
}

void keep_schools(const State& s, Kept& k) {
  k.school_trips.clear();
  for (const SchoolTables::Trip& t : s.school.TRIPS) k.school_trips.push_back({t.zone, t.school, t.type, t.trips});
  k.zero_auto.clear();
  k.zone1 = s.alt.ZONE1;
  for (int zone = 1; zone <= s.alt.ZONESI; ++zone) {
    std::array<long long, 8> row{};
    for (int p = 1; p <= 8; ++p) row[static_cast<size_t>(p - 1)] = zero_auto_trips(s.pass_values.ZAP(s.alt.ZONE1 + zone - 1, p));
    k.zero_auto.push_back(row);
  }
}

// Reads only, as every observer does: nothing here changes the run. Should taking the results
// fail (memory, say), the run goes on as it is and the failure is told once it has ended.
class Collector : public RunObserver {
 public:
  void findings(const check::Report& report) override {
    guarded([&] {
      findings_ = rows_of(report.findings);
      reported_ = true;
    });
  }
  void alternative_started(const State&) override {
    guarded([&] { current_ = std::make_unique<Kept>(); });
  }
  void stratified(const State& s) override {
    guarded([&] { keep_cells(s, *current_); });
  }
  void schools_assigned(const State& s) override {
    guarded([&] { keep_schools(s, *current_); });
  }
  void alternative_done(const State& s) override {
    guarded([&] {
      current_->results = exports::collect(s);
      done_.push_back(std::move(current_));
    });
  }
  void finished(int, const std::vector<std::string>& message) override {
    guarded([&] { stop_ = message; });
  }

  std::vector<FindingRow> findings_;
  bool reported_ = false;
  std::unique_ptr<Kept> current_;
  std::vector<std::unique_ptr<Kept>> done_;
  std::vector<std::string> stop_;
  std::string failed_;  // what went wrong in taking the results; empty where nothing did

 private:
  template <typename Body>
  void guarded(Body&& body) {
    if (!failed_.empty()) return;
    try {
      body();
    } catch (const std::exception& e) {
      failed_ = e.what();
    } catch (...) {
      failed_ = "an unknown error";
    }
  }
};

template <typename T>
py::array_t<T> array_of(const std::vector<T>& v) {
  return py::array_t<T>(static_cast<py::ssize_t>(v.size()), v.data());
}

// The values of `v` as an array of the given shape that owns them (no copy).
template <typename T>
py::array_t<T> array_taking(std::vector<T>& v, std::vector<py::ssize_t> shape) {
  auto* owned = new std::vector<T>(std::move(v));
  py::capsule free(owned, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(shape, owned->data(), free);
}

py::list findings_list(const std::vector<FindingRow>& rows) {
  py::list out;
  for (const FindingRow& f : rows) out.append(py::make_tuple(f.file, f.line, f.note, f.kind, f.message, f.alternative));
  return out;
}

py::dict statistics_of(const AlternativeResults::Statistics& st) {
  py::dict d;
  d["population"] = st.population;
  d["population_without_children"] = st.population_without_children;
  d["population_with_children"] = st.population_with_children;
  d["households"] = st.households;
  d["households_without_children"] = st.households_without_children;
  d["households_with_children"] = st.households_with_children;
  d["vehicles"] = st.vehicles;
  d["vehicles_without_children"] = st.vehicles_without_children;
  d["vehicles_with_children"] = st.vehicles_with_children;
  d["workers"] = st.workers;
  d["workers_without_children"] = st.workers_without_children;
  d["workers_with_children"] = st.workers_with_children;
  d["employment"] = st.employment;
  d["industrial_employment"] = st.industrial_employment;
  d["commercial_employment"] = st.commercial_employment;
  d["service_employment"] = st.service_employment;
  d["public_school_enrollment"] = st.public_school_enrollment;
  d["grade_school_enrollment"] = st.public_school_enrollment_by_type[1];
  d["middle_school_enrollment"] = st.public_school_enrollment_by_type[2];
  d["high_school_enrollment"] = st.public_school_enrollment_by_type[3];
  d["non_public_school_enrollment"] = st.non_public_school_enrollment;
  d["college_enrollment"] = st.college_enrollment;
  d["school_and_college_enrollment"] =
      st.public_school_enrollment + st.non_public_school_enrollment + st.college_enrollment;
  d["hotel_motel_units"] = st.hotel_motel_units;
  d["home_based_productions"] = st.home_based_productions;
  d["home_based_attractions"] = st.home_based_attractions;
  d["productions"] = st.productions;
  d["attractions"] = st.attractions;
  d["population_per_household"] = st.population_per_household;
  d["employment_per_population"] = st.employment_per_population;
  d["service_to_total_employment"] = st.service_to_total_employment;
  d["trips_per_household"] = st.trips_per_household;
  d["trips_per_employee"] = st.trips_per_employee;
  d["internal_person_productions"] = st.internal_person_productions;
  d["internal_person_trips_per_household"] = st.internal_person_trips_per_household;
  py::list by_workers, by_persons;
  for (int k = 0; k <= 1; ++k)
    for (int a = 0; a <= 3; ++a) {
      for (int w = 0; w < 3; ++w)
        by_workers.append(py::dict(py::arg("children") = k, py::arg("autos") = a, py::arg("workers") = w,
                                   py::arg("households") = st.households_by_workers[k][a][w]));
      for (int p = 0; p < 4; ++p)
        by_persons.append(py::dict(py::arg("children") = k, py::arg("autos") = a, py::arg("persons") = p + 1,
                                   py::arg("households") = st.households_by_persons[k][a][p]));
    }
  d["households_by_workers"] = by_workers;
  d["households_by_persons"] = by_persons;
  return d;
}

// The zones' trip ends as arrays: zone, station, area type, and [zones, 12] productions and
// attractions.
void add_zones(const AlternativeResults& r, py::dict& d) {
  const auto n = static_cast<py::ssize_t>(r.zones.size());
  py::array_t<int32_t> zone(n), area_type(n), p({n, py::ssize_t{12}}), a({n, py::ssize_t{12}});
  py::array_t<bool> station(n);
  auto pz = p.mutable_unchecked<2>();
  auto az = a.mutable_unchecked<2>();
  for (py::ssize_t i = 0; i < n; ++i) {
    const ZoneResult& z = r.zones[static_cast<size_t>(i)];
    zone.mutable_at(i) = z.zone;
    station.mutable_at(i) = z.station;
    area_type.mutable_at(i) = z.area_type;
    for (py::ssize_t k = 0; k < 12; ++k) {
      pz(i, k) = z.productions[static_cast<size_t>(k + 1)];
      az(i, k) = z.attractions[static_cast<size_t>(k + 1)];
    }
  }
  d["zone"] = zone;
  d["station"] = station;
  d["area_type"] = area_type;
  d["productions"] = p;
  d["attractions"] = a;
}

py::dict alternative_of(Kept& k) {
  const AlternativeResults& r = k.results;
  py::dict d;
  d["area"] = r.area;
  d["yralt"] = r.yralt;
  d["title"] = r.title;
  d["zonesi"] = r.zonesi;
  d["zonesa"] = r.zonesa;
  d["zone1"] = k.zone1;
  d["scenario"] = r.scenario;
  d["balattr"] = r.balattr;
  add_zones(r, d);
  const auto rows = static_cast<py::ssize_t>(k.percent.size());
  d["percent"] = array_taking(k.percent, {rows});
  d["households"] = array_taking(k.households, {rows});
  d["cells"] = array_taking(k.cells, {rows, py::ssize_t{4}});
  d["workers"] = array_taking(k.workers, {rows});
  d["persons"] = array_taking(k.persons, {rows});
  d["person_cell"] = array_taking(k.person_cell, {rows});
  std::vector<int32_t> trips;
  for (const auto& t : k.school_trips) trips.insert(trips.end(), t.begin(), t.end());
  d["school_trips"] = array_of(trips).reshape({static_cast<py::ssize_t>(k.school_trips.size()), py::ssize_t{4}});
  std::vector<int64_t> zap;
  for (const auto& z : k.zero_auto) zap.insert(zap.end(), z.begin(), z.end());
  d["zero_auto"] = array_of(zap).reshape({static_cast<py::ssize_t>(k.zero_auto.size()), py::ssize_t{8}});
  d["statistics"] = statistics_of(r.statistics);
  std::vector<double> up(r.unbalanced_productions.begin() + 1, r.unbalanced_productions.end());
  std::vector<double> ua(r.unbalanced_attractions.begin() + 1, r.unbalanced_attractions.end());
  std::vector<long long> bp(r.balanced_productions.begin() + 1, r.balanced_productions.end());
  std::vector<long long> ba(r.balanced_attractions.begin() + 1, r.balanced_attractions.end());
  std::vector<double> f(r.balance_factors.begin() + 1, r.balance_factors.end());
  d["unbalanced_productions"] = array_of(up);
  d["unbalanced_attractions"] = array_of(ua);
  d["balanced_productions"] = array_of(bp);
  d["balanced_attractions"] = array_of(ba);
  d["balance_factors"] = array_of(f);
  d["origin_factors"] = py::make_tuple(r.origin_factors[1], r.origin_factors[2]);
  py::list errors;
  for (const SchoolErrorInfo& e : r.school_errors) errors.append(py::make_tuple(e.file, e.zone, e.school_zone, e.message));
  d["school_errors"] = errors;
  return d;
}

// The floating-point environment of the calling thread, put back as it was whatever the run
// sets on it (the run turns on flush-to-zero on its thread).
class SavedFloatingPoint {
 public:
  SavedFloatingPoint() { std::fegetenv(&env_); }
  ~SavedFloatingPoint() { std::fesetenv(&env_); }
  SavedFloatingPoint(const SavedFloatingPoint&) = delete;
  SavedFloatingPoint& operator=(const SavedFloatingPoint&) = delete;

 private:
  std::fenv_t env_;
};

// The run of `args` (the command line after the program's name) from `cwd`, the GIL released
// while it goes.
py::dict run_in(const std::string& cwd, const std::vector<std::string>& args) {
  std::ostringstream out, err;
  Collector collector;
  int status;
  {
    py::gil_scoped_release released;
    SavedFloatingPoint saved;
    status = run_command_line(args, cwd, out, err, &collector);
  }
  py::dict d;
  d["exit_status"] = status;
  d["console"] = py::bytes(out.str());
  d["messages"] = py::bytes(err.str());
  d["findings"] = findings_list(collector.findings_);
  d["findings_reported"] = collector.reported_;
  d["stop"] = collector.stop_;
  d["failed"] = collector.failed_;
  py::list alternatives;
  for (auto& k : collector.done_) alternatives.append(alternative_of(*k));
  d["alternatives"] = alternatives;
  return d;
}

py::list check_in(const std::string& dir, const std::string& control) {
  check::Report report;
  {
    py::gil_scoped_release released;
    SavedFloatingPoint saved;
    report = check::check_inputs(dir, control);
  }
  return findings_list(rows_of(report.all));
}

// The input files of an alternative by kind, named as the run names them (the auto ownership
// file among them, which the run reads where it is there).
py::dict input_names(const std::string& area, const std::string& yralt) {
  static const char* const kinds[] = {"profile", "reference", "area_type", "household", "employment",
                                      "generator", "rates", "auto_ownership", "school", "stations"};
  const std::vector<std::string> names = exports::alternative_input_names(area, alternative_files(area, yralt));
  py::dict d;
  for (size_t i = 0; i < names.size() && i < std::size(kinds); ++i) d[kinds[i]] = names[i];
  return d;
}

}  // namespace

void add_run(py::module_& m) {
  m.def("input_names", &input_names, py::arg("area"), py::arg("yralt"),
        "The input files of the alternative AREA YRALT by kind, as the run names them.");
  m.def("run", &run_in, py::arg("cwd"), py::arg("args"),
        "The program's run of the command line `args` from the directory `cwd`, in-process.");
  m.def("check", &check_in, py::arg("directory"), py::arg("control"),
        "The input checker's findings for the run control file `control` in `directory`.");
}

}  // namespace mirab65::python
