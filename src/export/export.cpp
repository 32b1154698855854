// The files of one alternative for today's tools: their names, and which of them this build
// writes.
#include "export/export.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <future>
#include <thread>

#include "export/csv_file.h"
#include "omx/omx.h"
#include "platform/platform.h"
#include "model/state.h"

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
  ExportDirectory directory(dir, new_run_id());
  try {
    AlternativeWriter writer(directory, formats);
    writer.stratified(s);
    writer.schools_assigned();
    writer.finish(s, r, warnings);
  } catch (...) {
    directory.close_without_manifest();
    throw;
  }
  directory.close_without_manifest();
}

ThreadTables ThreadTables::of(const State& s) {
  return ThreadTables{s.alt.AREA, s.alt.YRALT, s.alt.ZONESI, s.alt.ZONESA, s.alt.ZONE1, s.strat.ZONEW, s.strat.ZONEP,
                      s.zones.HH0C, s.zones.HHWC, s.school.TRIPS, s.pass_values.ZAP};
}

AlternativeWriter::AlternativeWriter(ExportDirectory& dir, Formats formats) : dir_(dir), formats_(formats) {}

AlternativeWriter::~AlternativeWriter() {
  if (worker_.valid() && !schools_told_) schools_.set_value(false);
  if (started_.empty()) return;
  for (std::future<ThreadResult>* thread : {&worker_, &school_tables_, &matrices_})
    if (thread->valid()) thread->wait();
  for (auto& file : last_files_)
    if (file.second.valid()) file.second.wait();
  for (const std::string& name : started_) dir_.discard(name);
}

std::string AlternativeWriter::begin(const std::string& area, const std::string& yralt, std::string_view what) {
  const std::string name = export_name(area, yralt, what);
  started_.push_back(name);
  return dir_.temporary(name);
}

// The household table is the largest file by far (56 rows per internal zone, each with two
// single-precision values to turn into text), and making the OMX file (starting the HDF5
// library, creating the file, storing every chunk of its matrices as zero) takes longer than
// writing the chunks that hold trips: both are done while the trip steps run, each on a thread
// of its own, and a third writes the school trip and zero-auto tables as soon as the school step
// is done. Each thread takes the size and digest of its files as it writes them.
void AlternativeWriter::stratified(const State& s) {
  const ThreadTables tables = ThreadTables::of(s);
  const std::string households = begin(tables.area, tables.yralt, "households.csv");
  const std::string omx = formats_.omx ? begin(tables.area, tables.yralt, "school_trips.omx") : std::string();
  const std::string school_trips = begin(tables.area, tables.yralt, "school_trips.csv");
  const std::string zero_auto = begin(tables.area, tables.yralt, "zero_auto.csv");
  const std::shared_future<bool> schools = schools_.get_future().share();
  const auto seal = [tables](ThreadResult& result, std::string_view what, const FileDigest& d) {
    result.sealed.push_back(ExportDirectory::seal(export_name(tables.area, tables.yralt, what), d));
  };
  worker_ = std::async(std::launch::async, [this, tables, households, seal] {
    ThreadResult result;
    seal(result, "households.csv", write_households(tables, dir_.path(), households, row_makers()));
    return result;
  });
  school_tables_ = std::async(std::launch::async, [this, tables, school_trips, zero_auto, schools, seal] {
    ThreadResult result;
    if (!schools.get()) return result;  // the alternative stopped before its school step
    seal(result, "school_trips.csv", write_school_trips(tables, dir_.path(), school_trips));
    seal(result, "zero_auto.csv", write_zero_auto(tables, dir_.path(), zero_auto));
    return result;
  });
  if (omx.empty()) return;
  matrices_ = std::async(std::launch::async, [this, tables, omx, schools] {
    ThreadResult result;
    const std::string name = export_name(tables.area, tables.yralt, "school_trips.omx");
    SchoolMatrices matrices(tables.zonesa, dir_.path(), omx, name);
    if (!schools.get()) return result;
    result.sealed.push_back(ExportDirectory::seal(name, matrices.write(tables, result.warnings)));
    return result;
  });
}

void AlternativeWriter::schools_assigned() {
  if (!worker_.valid() || schools_told_) return;
  schools_.set_value(true);
  schools_told_ = true;
}

namespace {

// In tests: waits here at the alternative that the pause variable names, having made its file.
void test_pause(const std::string& yralt) {
  const char* pause = std::getenv(kTestPauseVariable);
  if (!pause) return;
  const std::string text = pause;
  const size_t colon = text.find(':');
  if (colon == std::string::npos || text.substr(0, colon) != yralt) return;
  if (std::FILE* f = std::fopen(text.substr(colon + 1).c_str(), "wb")) std::fclose(f);
  for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}

}  // namespace

void AlternativeWriter::start_file(const std::string& area, const std::string& yralt, std::string_view what,
                                   std::function<FileDigest(const std::filesystem::path&, const std::string&)> write) {
  const std::string temporary = begin(area, yralt, what);
  last_files_.emplace_back(export_name(area, yralt, what),
                           std::async(std::launch::async | std::launch::deferred,
                                      [this, write = std::move(write), temporary] { return write(dir_.path(), temporary); }));
}

void AlternativeWriter::zones_done(std::shared_ptr<const AlternativeResults> r) {
  if (zones_ || !r) return;
  zones_ = std::move(r);
  const std::shared_ptr<const AlternativeResults> zones = zones_;
  start_file(zones->area, zones->yralt, "trip_ends.csv",
             [zones](const std::filesystem::path& dir, const std::string& file) { return write_trip_ends(*zones, dir, file); });
  start_file(zones->area, zones->yralt, "zone_inputs.csv",
             [zones](const std::filesystem::path& dir, const std::string& file) { return write_zone_inputs(*zones, dir, file); });
}

void AlternativeWriter::finish(const State& s, const AlternativeResults& r, std::vector<std::string>& warnings) {
  schools_assigned();  // the alternative has ended: its school step is done
  if (!zones_) zones_done(std::make_shared<const AlternativeResults>(r));
  const auto name = [&](std::string_view what) { return export_name(r.area, r.yralt, what); };
  start_file(r.area, r.yralt, "auto_ownership.csv",
             [&s](const std::filesystem::path& dir, const std::string& file) { return write_auto_ownership(s, dir, file); });
  if (formats_.json)
    start_file(r.area, r.yralt, "summary.json",
               [&r](const std::filesystem::path& dir, const std::string& file) { return write_summary(r, dir, file); });
  // Every one of them is waited for before a failure goes on: the last two use `s` and `r`,
  // which the caller's unwinding would take away.
  std::vector<ManifestFile> sealed;
  std::exception_ptr failed;
  for (auto& [file, digest] : last_files_) {
    try {
      sealed.push_back(ExportDirectory::seal(file, digest.get()));
    } catch (...) {
      if (!failed) failed = std::current_exception();
    }
  }
  if (failed) std::rethrow_exception(failed);
  // The thread's files, once it is done; a diagnostic of its comes out of get().
  for (std::future<ThreadResult>* worker : {&worker_, &school_tables_, &matrices_}) {
    if (!worker->valid()) continue;
    ThreadResult thread = worker->get();
    for (std::string& w : thread.warnings) warnings.push_back(std::move(w));
    for (ManifestFile& f : thread.sealed) sealed.push_back(std::move(f));
  }
  // Renamed in the order of the files' names in the tables of the guide.
  std::vector<ManifestFile> ordered;
  for (std::string_view what : {"trip_ends.csv", "zone_inputs.csv", "households.csv", "auto_ownership.csv", "zero_auto.csv",
                                "school_trips.csv", "school_trips.omx", "summary.json"})
    for (ManifestFile& f : sealed)
      if (f.path == name(what)) ordered.push_back(std::move(f));
  test_pause(r.yralt);
  dir_.commit(ordered);
  started_.clear();
  if (!formats_.omx)
    warnings.push_back(name("school_trips.omx") +
                       " is not written: this program was built without the HDF5 library (see mirab65 --version)");
  if (!formats_.json)
    warnings.push_back(name("summary.json") +
                       " is not written: this program was built without the JSON library (see mirab65 --version)");
}

}  // namespace mirab65::exports
