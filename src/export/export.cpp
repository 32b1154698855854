// The files of one alternative for today's tools: their names, and which of them this build
// writes.
#include "export/export.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "model/state.h"
#include "omx/omx.h"

namespace mirab65::exports {

Formats Formats::built_in() {
#if MIRAB65_HAVE_JSON
  constexpr bool json = true;
#else
  constexpr bool json = false;
#endif
  // OMX support is asked of the omx module by a call, JSON support is fixed by the preprocessor
  // above. An undefined MIRAB65_HAVE_JSON counts as 0 in #if and so gives false.
  return Formats{omx::available(), json};
}

// Area "AB", code "30A" and "zero_auto.csv" give "AB_30A_zero_auto.csv".
std::string export_name(const std::string& area, const std::string& yralt, std::string_view what) {
  std::string name = area;
  name += '_';
  name += yralt;
  name += '_';
  name += what;
  return name;
}

void write_alternative(const ExportTables& t, const AlternativeResults& r, const std::filesystem::path& dir,
                       std::vector<std::string>& warnings) {
  write_alternative(t, r, dir, warnings, Formats::built_in());
}

void write_alternative(const ExportTables& t, const AlternativeResults& r, const std::filesystem::path& dir,
                       std::vector<std::string>& warnings, const Formats& formats) {
  // close() is not called on this path, so finished files that earlier runs listed stay; the
  // constructor still clears their leftover temporary files.
  ExportDirectory directory(dir, new_run_id());
  // However the writing ends, the directory's list of this run's files goes with it.
  struct Close {
    ExportDirectory& directory;
    ~Close() { directory.close_without_manifest(); }
  } close{directory};
  // The writer is a temporary object: its destructor discards unfinished files at the end of this
  // statement, before `close` removes the list and `directory` goes.
  AlternativeWriter(directory, formats).finish(t, r, warnings);
}

ExportTables ExportTables::of(const State& s) {
  // Initialized by position: ZONEW and ZONEP have the same type, as have HH0C and HHWC, so a swap
  // would compile. The tables are bound by reference, so `s` must outlive the result.
  return ExportTables{s.alt.AREA, s.alt.YRALT, s.alt.ZONESI, s.alt.ZONESA, s.alt.ZONE1, s.strat.ZONEW, s.strat.ZONEP,
                      s.zones.HH0C, s.zones.HHWC, s.school.TRIPS, s.pass_values.ZAP, s.reports.DECK};
}

AlternativeWriter::AlternativeWriter(ExportDirectory& dir, Formats formats) : dir_(dir), formats_(formats) {}

AlternativeWriter::~AlternativeWriter() {
  // Waiting comes first, since a thread still running could create its file after the discard.
  // wait() does not rethrow the thread's exception, as get() would.
  if (households_.valid()) households_.wait();
  for (const std::string& name : started_) dir_.discard(name);
}

void AlternativeWriter::stratified(const ExportTables& tables) {
  if (households_.valid()) return;
  const std::string name = export_name(tables.area, tables.yralt, "households.csv");
  // Noted before the thread starts, so that the destructor discards the file however the start or
  // the writing ends.
  started_.push_back(name);
  // The copy of `tables` still refers to the caller's tables, which must stay alive and unchanged
  // until the thread ends. The path and temporary name are taken here, so the thread does not use
  // this object.
  households_ = std::async(std::launch::async, [tables, dir = dir_.path(), file = dir_.temporary(name)] {
    return write_households(tables, dir, file);
  });
}

namespace {

// In tests: waits here at the alternative that the pause variable names, having made its file.
void test_pause(const std::string& yralt) {
  const char* pause = std::getenv(kTestPauseVariable);
  if (!pause) return;
  const std::string text = pause;
  // Split at the first colon, so FILE may hold others: "30A:C:\x" gives "30A" and "C:\x".
  const size_t colon = text.find(':');
  if (colon == std::string::npos || text.substr(0, colon) != yralt) return;
  if (std::FILE* f = std::fopen(text.substr(colon + 1).c_str(), "wb")) std::fclose(f);
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

void AlternativeWriter::write(const AlternativeResults& r, std::string_view what, std::vector<ManifestFile>& sealed,
                              const std::function<FileDigest(const std::filesystem::path&, const std::string&)>& write_file) {
  const std::string name = export_name(r.area, r.yralt, what);
  started_.push_back(name);
  // If write_file throws, `sealed` gains nothing, but the name is already in started_ for the
  // destructor.
  sealed.push_back(ExportDirectory::seal(name, write_file(dir_.path(), dir_.temporary(name))));
}

// In the order of the files' names in the tables of the guide, which the manifest keeps.
void AlternativeWriter::finish(const ExportTables& t, const AlternativeResults& r, std::vector<std::string>& warnings) {
  stratified(t);  // where the driver did not tell it
  const auto name = [&](std::string_view what) { return export_name(r.area, r.yralt, what); };
  std::vector<ManifestFile> sealed;
  write(r, "trip_ends.csv", sealed, [&](const auto& dir, const auto& file) { return write_trip_ends(r, dir, file); });
  write(r, "zone_inputs.csv", sealed, [&](const auto& dir, const auto& file) { return write_zone_inputs(r, dir, file); });
  // Two files are sealed by now, so the household table later goes in at index 2, before
  // auto_ownership.csv, though it is collected last.
  const size_t households_at = sealed.size();
  write(r, "auto_ownership.csv", sealed,
        [&](const auto& dir, const auto& file) { return write_auto_ownership(t, dir, file); });
  write(r, "zero_auto.csv", sealed, [&](const auto& dir, const auto& file) { return write_zero_auto(t, dir, file); });
  write(r, "school_trips.csv", sealed, [&](const auto& dir, const auto& file) { return write_school_trips(t, dir, file); });
  if (formats_.omx)
    write(r, "school_trips.omx", sealed, [&](const auto& dir, const auto& file) {
      return write_school_matrices(t, dir, file, name("school_trips.omx"), warnings);
    });
  if (formats_.json)
    write(r, "summary.json", sealed, [&](const auto& dir, const auto& file) { return write_summary(r, dir, file); });
  // The household table's thread, last: its diagnostic comes out of get().
  sealed.insert(sealed.begin() + static_cast<std::ptrdiff_t>(households_at),
                ExportDirectory::seal(name("households.csv"), households_.get()));
  test_pause(r.yralt);
  dir_.commit(sealed);
  // Reached only when commit has not thrown; the destructor then has nothing to discard.
  started_.clear();
  if (!formats_.omx)
    warnings.push_back(name("school_trips.omx") +
                       " is not written: this program was built without the HDF5 library (see mirab65 --version)");
  if (!formats_.json)
    warnings.push_back(name("summary.json") +
                       " is not written: this program was built without the JSON library (see mirab65 --version)");
}

}  // namespace mirab65::exports
