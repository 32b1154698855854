// The files of one alternative for today's tools: their names, and which of them this build
// writes.
#include "export.h"

#include <future>

#include "omx.h"
#include "state.h"

namespace mirab65::exports {

Formats Formats::built_in() {
#if MIRAB65_HAVE_JSON
  constexpr bool json = true;
#else
  constexpr bool json = false;
#endif
  return Formats{omx::available(), json};
}

std::string export_name(const std::string& area, const std::string& yralt, std::string_view what) {
  std::string name = area;
  name += '_';
  name += yralt;
  name += '_';
  name += what;
  return name;
}

void write_alternative(const State& s, const AlternativeResults& r, const std::filesystem::path& dir,
                       std::vector<std::string>& warnings) {
  write_alternative(s, r, dir, warnings, Formats::built_in());
}

void write_alternative(const State& s, const AlternativeResults& r, const std::filesystem::path& dir,
                       std::vector<std::string>& warnings, const Formats& formats) {
  const auto name = [&](std::string_view what) { return export_name(r.area, r.yralt, what); };
  // The household table is the largest by far (56 rows per internal zone, each with two
  // single-precision values to turn into text), so it is written on a thread of its own while
  // the other files are written here. It reads the state only; nothing else writes it meanwhile.
  // Leaving this function, by a return or a diagnostic, waits for the thread; a diagnostic of
  // its own comes out of get().
  auto households = std::async(std::launch::async, [&] { write_households(s, dir, name("households.csv")); });
  write_trip_ends(r, dir, name("trip_ends.csv"));
  write_auto_ownership(s, dir, name("auto_ownership.csv"));
  write_zero_auto(s, dir, name("zero_auto.csv"));
  write_school_trips(s, dir, name("school_trips.csv"));
  if (formats.omx)
    write_school_matrices(s, dir, name("school_trips.omx"), warnings);
  else
    warnings.push_back(name("school_trips.omx") +
                       " is not written: this program was built without the HDF5 library (see mirab65 --version)");
  if (formats.json)
    write_summary(r, dir, name("summary.json"));
  else
    warnings.push_back(name("summary.json") +
                       " is not written: this program was built without the JSON library (see mirab65 --version)");
  households.get();
}

}  // namespace mirab65::exports
