// The summary of an alternative as JSON: its codes, title and zone counts, the input files it
// read, the figures of its statistics page, its trips by purpose before and after balancing with
// the balance factors, and its public school trips by type. Written with the JSON library where
// the build found it.
#include <charconv>
#include <stdexcept>
#include <string_view>

#include "export/export.h"
#include "record/sink.h"

#if MIRAB65_HAVE_JSON
#include <nlohmann/json.hpp>

#endif

namespace mirab65::exports {

#if !MIRAB65_HAVE_JSON

// Turns the collected results of an alternative into indented JSON text and writes that text to a
// file, returning the file's size and digest. The text is built in memory first, with keys in the
// order they are added, then written line by line, closed and read back for the digest. Without
// the JSON library the text is empty and writing throws, so a caller can tell from the empty text
// that there is no summary.
std::string summary_json(const AlternativeResults&) { return ""; }

FileDigest write_summary(const AlternativeResults&, const std::filesystem::path& dir, const std::string& name) {
  // A logic_error and not a Diagnostic: calling this in such a build is a mistake of the program,
  // not of its input.
  throw std::logic_error((dir / name).string() + ": this program was built without the JSON library");
}

#else

namespace {

using Json = nlohmann::ordered_json;

// A single-precision value as the double that its shortest text reads as, so that the file
// shows 2.59 for the float nearest 2.59 and reading it back as a float gives that float.
double as_float_text(float v) {
  char text[32];
  // to_chars picks the shortest digits that give the same float back and adds no terminating zero,
  // hence the end pointer handed to from_chars. Cast directly, the float nearest 2.59 would show
  // as about 2.5899999.
  const char* end = std::to_chars(text, text + sizeof text, v).ptr;
  double d = 0;
  std::from_chars(text, end, d);
  return d;
}

// Most figures are copied as collect left them; the single-precision ratios go through
// as_float_text, while the trips per internal household are already a double and go in directly.
Json statistics(const AlternativeResults::Statistics& st) {
  Json j;
  j["population"] = st.population;
  j["population_without_children"] = st.population_without_children;
  j["population_with_children"] = st.population_with_children;
  j["households"] = st.households;
  j["households_without_children"] = st.households_without_children;
  j["households_with_children"] = st.households_with_children;
  j["vehicles"] = st.vehicles;
  j["vehicles_without_children"] = st.vehicles_without_children;
  j["vehicles_with_children"] = st.vehicles_with_children;
  j["workers"] = st.workers;
  j["workers_without_children"] = st.workers_without_children;
  j["workers_with_children"] = st.workers_with_children;
  j["employment"] = st.employment;
  j["industrial_employment"] = st.industrial_employment;
  j["commercial_employment"] = st.commercial_employment;
  j["service_employment"] = st.service_employment;
  j["public_school_enrollment"] = st.public_school_enrollment;
  for (size_t t = 1; t <= 3; ++t)
    j[std::string(kSchoolTypes[t]) + "_school_enrollment"] = st.public_school_enrollment_by_type[t];
  j["non_public_school_enrollment"] = st.non_public_school_enrollment;
  j["college_enrollment"] = st.college_enrollment;
  // This sum exists only in the JSON; the results hold just its three parts.
  j["school_and_college_enrollment"] =
      st.public_school_enrollment + st.non_public_school_enrollment + st.college_enrollment;
  j["hotel_motel_units"] = st.hotel_motel_units;
  j["home_based_productions"] = st.home_based_productions;
  j["home_based_attractions"] = st.home_based_attractions;
  j["productions"] = st.productions;
  j["attractions"] = st.attractions;
  j["population_per_household"] = as_float_text(st.population_per_household);
  j["employment_per_population"] = as_float_text(st.employment_per_population);
  j["service_to_total_employment"] = as_float_text(st.service_to_total_employment);
  j["trips_per_household"] = as_float_text(st.trips_per_household);
  j["trips_per_employee"] = as_float_text(st.trips_per_employee);
  j["internal_person_productions"] = st.internal_person_productions;
  j["internal_person_trips_per_household"] = st.internal_person_trips_per_household;
  // Flat lists with one object per cell, so each entry names its own row: 2 * 4 * 3 = 24 entries
  // by workers and 2 * 4 * 4 = 32 by persons.
  Json by_workers = Json::array(), by_persons = Json::array();
  for (int k = 0; k <= 1; ++k)
    for (int a = 0; a <= 3; ++a) {
      const size_t kk = static_cast<size_t>(k), aa = static_cast<size_t>(a);
      // The worker index is the number written, 0 to 2, whereas the person index is written plus
      // one, 1 to 4. The JSON library makes an object of a braced list when each item is a pair
      // starting with a string.
      for (int w = 0; w < 3; ++w)
        by_workers.push_back(
            {{"children", k}, {"autos", a}, {"workers", w}, {"households", st.households_by_workers[kk][aa][static_cast<size_t>(w)]}});
      for (int p = 0; p < 4; ++p)
        by_persons.push_back({{"children", k},
                              {"autos", a},
                              {"persons", p + 1},
                              {"households", st.households_by_persons[kk][aa][static_cast<size_t>(p)]}});
    }
  j["households_by_workers"] = std::move(by_workers);
  j["households_by_persons"] = std::move(by_persons);
  return j;
}

}  // namespace

std::string summary_json(const AlternativeResults& r) {
  Json j;
  j["version"] = r.program;
  j["run_id"] = r.run_id;
  j["area"] = r.area;
  j["yralt"] = r.yralt;
  j["title"] = r.title;
  j["scenario"] = r.scenario;
  j["balattr"] = r.balattr;
  // Stations are the zones beyond the internal ones: 110 zones with 100 internal give 10 stations.
  j["zones"] = {{"internal", r.zonesi}, {"stations", r.zonesa - r.zonesi}, {"all", r.zonesa}};
  Json inputs = Json::array();
  for (const InputFileInfo& f : r.inputs) inputs.push_back({{"name", f.name}, {"bytes", f.bytes}});
  j["input_files"] = std::move(inputs);
  j["input_warnings"] = r.input_warnings;
  j["statistics"] = statistics(r.statistics);
  Json purposes = Json::array();
  // Purposes count from 1, matching the slots collect fills; the unbalanced figures are from
  // before balancing, the plain ones from after it.
  for (size_t k = 1; k <= size_t{kPurposes}; ++k)
    purposes.push_back({{"purpose", k},
                        {"code", kPurposeCodes[k]},
                        {"unbalanced_productions", r.unbalanced_productions[k]},
                        {"unbalanced_attractions", r.unbalanced_attractions[k]},
                        {"productions", r.balanced_productions[k]},
                        {"attractions", r.balanced_attractions[k]},
                        {"balance_factor", r.balance_factors[k]}});
  j["purposes"] = std::move(purposes);
  j["origin_balance_factors"] = {{"nhbw", r.origin_factors[1]}, {"nhbo", r.origin_factors[2]}};
  Json school;
  // Summed from the three types as they are written, so the entry for all agrees with the entries
  // above it.
  long long all = 0;
  for (size_t t = 1; t <= 3; ++t) {
    school[std::string(kSchoolTypes[t])] = r.school_trips_by_type[t];
    all += r.school_trips_by_type[t];
  }
  school["all"] = all;
  j["school_trips"] = std::move(school);
  Json errors = Json::array();
  for (const SchoolErrorInfo& e : r.school_errors)
    errors.push_back({{"file", e.file}, {"zone", e.zone}, {"school_zone", e.school_zone}, {"message", e.message}});
  j["school_errors"] = std::move(errors);
  // Text that is not UTF-8 (a title typed in another code page) shows as U+FFFD.
  return j.dump(2, ' ', false, Json::error_handler_t::replace);
}

FileDigest write_summary(const AlternativeResults& r, const std::filesystem::path& dir, const std::string& name) {
  const std::string text = summary_json(r);
  OutputFile out(dir, name);
  std::string_view rest = text;
  while (!rest.empty()) {
    // Line feeds inside JSON strings are escaped, so each one found here is layout. The text has
    // no line feed at its end: the last search finds none, substr then takes the whole remainder,
    // and the empty rest ends the loop.
    const size_t end = rest.find('\n');
    out.line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  // The file has to be closed before digest_file opens it, so that the digest covers the complete
  // contents. Reading it back also counts the line ends as they stand on disk, which the text in
  // memory may not show.
  out.close();
  return digest_file(dir, name);
}

#endif

}  // namespace mirab65::exports
