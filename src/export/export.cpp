// The files of one alternative for today's tools: their names, and which of them this build
// writes.
#include "export.h"

#include <future>

#include "omx.h"
#include "platform.h"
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
  AlternativeWriter writer(dir, formats);
  writer.stratified(s);
  writer.schools_assigned(s);
  writer.finish(s, r, warnings);
}

AlternativeWriter::AlternativeWriter(std::filesystem::path dir, Formats formats)
    : dir_(std::move(dir)), formats_(formats) {}

AlternativeWriter::~AlternativeWriter() {
  if (matrices_.valid() && !schools_told_) schools_.set_value(false);
  if (started_.empty()) return;
  if (households_.valid()) households_.wait();
  if (matrices_.valid()) matrices_.wait();
  for (const std::filesystem::path& file : started_) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);  // not what stood in its way
  }
}

// The household table is the largest by far (56 rows per internal zone, each with two
// single-precision values to turn into text); it needs nothing the later steps make. Making the
// OMX file (starting the HDF5 library, creating the file) takes longer than writing its
// matrices, so it is done now too, and the matrices are written as soon as the school step is
// done.
void AlternativeWriter::stratified(const State& s) {
  const std::string name = export_name(s.alt.AREA, s.alt.YRALT, "households.csv");
  started_.push_back(dir_ / platform::path_of(name));
  households_ = std::async(std::launch::async, [this, &s, name] { write_households(s, dir_, name); });
  if (!formats_.omx) return;
  const std::string omx = export_name(s.alt.AREA, s.alt.YRALT, "school_trips.omx");
  started_.push_back(dir_ / platform::path_of(omx));
  matrices_ = std::async(std::launch::async, [this, &s, omx, schools = schools_.get_future()]() mutable {
    std::vector<std::string> warnings;
    SchoolMatrices file(s, dir_, omx);
    if (schools.get()) file.write(s, warnings);
    return warnings;
  });
}

void AlternativeWriter::schools_assigned(const State&) {
  if (!matrices_.valid() || schools_told_) return;
  schools_.set_value(true);
  schools_told_ = true;
}

void AlternativeWriter::finish(const State& s, const AlternativeResults& r, std::vector<std::string>& warnings) {
  schools_assigned(s);  // the alternative has ended: its school step is done
  const auto name = [&](std::string_view what) { return export_name(r.area, r.yralt, what); };
  // Each file is taken back, with the others, should a later one fail.
  const auto begin = [&](std::string_view what) {
    const std::string file = name(what);
    started_.push_back(dir_ / platform::path_of(file));
    return file;
  };
  write_trip_ends(r, dir_, begin("trip_ends.csv"));
  write_auto_ownership(s, dir_, begin("auto_ownership.csv"));
  write_zero_auto(s, dir_, begin("zero_auto.csv"));
  write_school_trips(s, dir_, begin("school_trips.csv"));
  // The files of the threads, once they are done; a diagnostic of theirs comes out of get().
  if (matrices_.valid())
    for (std::string& w : matrices_.get()) warnings.push_back(std::move(w));
  else if (!formats_.omx)
    warnings.push_back(name("school_trips.omx") +
                       " is not written: this program was built without the HDF5 library (see mirab65 --version)");
  if (formats_.json)
    write_summary(r, dir_, begin("summary.json"));
  else
    warnings.push_back(name("summary.json") +
                       " is not written: this program was built without the JSON library (see mirab65 --version)");
  if (households_.valid()) households_.get();
  started_.clear();
}

}  // namespace mirab65::exports
