// The files of one alternative for today's tools: their names, and which of them this build
// writes.
#include "export/export.h"

#include <future>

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
  AlternativeWriter writer(dir, formats);
  writer.stratified(s);
  writer.schools_assigned(s);
  writer.finish(s, r, warnings);
}

AlternativeWriter::AlternativeWriter(std::filesystem::path dir, Formats formats)
    : dir_(std::move(dir)), formats_(formats) {}

AlternativeWriter::~AlternativeWriter() {
  if (worker_.valid() && !schools_told_) schools_.set_value(false);
  if (started_.empty()) return;
  if (worker_.valid()) worker_.wait();
  for (const std::filesystem::path& file : started_) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);  // not what stood in its way
  }
}

std::string AlternativeWriter::begin(const State& s, std::string_view what) {
  const std::string name = export_name(s.alt.AREA, s.alt.YRALT, what);
  started_.push_back(dir_ / platform::path_of(name));
  return name;
}

// The household table is the largest file by far (56 rows per internal zone, each with two
// single-precision values to turn into text), and making the OMX file (starting the HDF5
// library, creating the file) takes longer than writing its matrices: both are done while the
// trip steps run.
void AlternativeWriter::stratified(const State& s) {
  const std::string households = begin(s, "households.csv");
  const std::string omx = formats_.omx ? begin(s, "school_trips.omx") : std::string();
  const std::string school_trips = begin(s, "school_trips.csv");
  const std::string zero_auto = begin(s, "zero_auto.csv");
  worker_ = std::async(std::launch::async, [this, &s, households, omx, school_trips, zero_auto,
                                            schools = schools_.get_future()]() mutable {
    std::vector<std::string> warnings;
    write_households(s, dir_, households);
    std::unique_ptr<SchoolMatrices> matrices;
    if (!omx.empty()) matrices = std::make_unique<SchoolMatrices>(s, dir_, omx);
    if (!schools.get()) return warnings;  // the alternative stopped before its school step
    if (matrices) matrices->write(s, warnings);
    write_school_trips(s, dir_, school_trips);
    write_zero_auto(s, dir_, zero_auto);
    return warnings;
  });
}

void AlternativeWriter::schools_assigned(const State&) {
  if (!worker_.valid() || schools_told_) return;
  schools_.set_value(true);
  schools_told_ = true;
}

void AlternativeWriter::finish(const State& s, const AlternativeResults& r, std::vector<std::string>& warnings) {
  schools_assigned(s);  // the alternative has ended: its school step is done
  write_trip_ends(r, dir_, begin(s, "trip_ends.csv"));
  write_zone_inputs(r, dir_, begin(s, "zone_inputs.csv"));
  write_auto_ownership(s, dir_, begin(s, "auto_ownership.csv"));
  if (formats_.json) write_summary(r, dir_, begin(s, "summary.json"));
  // The thread's files, once it is done; a diagnostic of its comes out of get().
  if (worker_.valid())
    for (std::string& w : worker_.get()) warnings.push_back(std::move(w));
  const auto name = [&](std::string_view what) { return export_name(r.area, r.yralt, what); };
  if (!formats_.omx)
    warnings.push_back(name("school_trips.omx") +
                       " is not written: this program was built without the HDF5 library (see mirab65 --version)");
  if (!formats_.json)
    warnings.push_back(name("summary.json") +
                       " is not written: this program was built without the JSON library (see mirab65 --version)");
  started_.clear();
}

}  // namespace mirab65::exports
