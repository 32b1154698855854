// What goes around the legacy run (see extras.h).
#include "run/extras.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

#include "control/control.h"
#include "export/comparison.h"
#include "export/legacy_files.h"
#include "export/sha256.h"
#include "gis/gis.h"
#include "model/state.h"
#include "platform/platform.h"
#include "record/input_file.h"
#include "record/text.h"
#include "run/observer.h"
#include "run/version.h"

namespace mirab65 {

namespace {

// The alternatives of the run control file, in order, as the driver will read them: up to the
// "99" separator, a separator that stops the run, or the end of the file. Reads only.
std::vector<Alternative> control_alternatives(const std::filesystem::path& dir, const std::string& control) {
  std::vector<Alternative> out;
  try {
    InputFile ctl(dir, control);
    Alternative alt;
    while (read_alternative(ctl, alt)) {
      out.push_back(alt);
      const std::string separator = read_separator(ctl);
      if (separator != "  ") break;
    }
  } catch (const FatalStop&) {
    // What the file holds up to a fault in it; the run meets the fault itself.
  } catch (const Diagnostic&) {
  }
  return out;
}

// The size and SHA-256 of every file of `names` that is there, by name; made on a thread of its
// own while the run goes.
std::map<std::string, exports::ManifestFile> digests(const std::filesystem::path& dir, const std::vector<std::string>& names) {
  std::map<std::string, exports::ManifestFile> out;
  for (const std::string& name : names) {
    if (out.count(name) || !platform::file_exists(dir, name)) continue;
    try {
      const exports::FileDigest d = exports::digest_file(dir, name);
      out[name] = {name, d.bytes, d.sha256};
    } catch (const Diagnostic&) {
      // Not readable: the run meets it, and the manifest lists only what could be read.
    }
  }
  return out;
}
}  // namespace

RunExtras::RunExtras(State& s, const RunOptions& options, const std::vector<std::string>& args, std::ostream& err,
                     HeldOutput* held)
    : s_(s), options_(options), err_(err), held_(held) {
  if (held_) held_->on_write([this] { poll(); });
  manifest_.command_line.push_back("mirab65");
  manifest_.command_line.insert(manifest_.command_line.end(), options.command_line.begin(), options.command_line.end());
  if (options.command_line.empty()) manifest_.command_line.insert(manifest_.command_line.end(), args.begin(), args.end());
}

RunExtras::~RunExtras() {
  if (handoff_) handoff_->give(nullptr);  // a checker still waiting reads the file itself
}

void RunExtras::open() {
  if (options_.export_dir.empty()) return;
  manifest_.started = platform::iso8601_now();
  manifest_.program = version_line();
  manifest_.run_id = exports::new_run_id();
  summary_.run_id = manifest_.run_id;
  directory_.emplace(s_.dir / options_.export_dir, manifest_.run_id);
  if (!directory_->warning().empty()) err_ << "mirab65: warning: " << directory_->warning() << '\n';
}

void RunExtras::start(const std::string& control) {
  summary_.control_file = control;
  const platform::LocalTime t = platform::local_time();
  char started[32];
  std::snprintf(started, sizeof started, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
  summary_.started = started;
  summary_.version = version_line();
  summary_.inputs_checked = options_.check;
  // The zone layer is read and drawn for the maps once the checker has begun, on this thread (a
  // thread of its own saved no time); a layer that cannot be read stops the run before it
  // begins, as the baseline does.
  using Drawn = std::pair<std::shared_ptr<const gis::ZoneLayer>, std::shared_ptr<const gis::Drawing>>;
  std::future<Drawn> layer;
  const std::string layer_shown =
      options_.zones_shown.empty() ? options_.zones_layer.string() : options_.zones_shown;
  if (directory_ && !options_.zones_layer.empty() && gis::available()) {
    int region = 0;  // the internal zones of the run control file's alternatives: what the maps show
    for (const Alternative& alt : control_alternatives(s_.dir, control)) region = std::max(region, alt.ZONESI);
    layer = std::async(std::launch::deferred, [path = s_.dir / options_.zones_layer, layer_shown, field = options_.zone_field, region] {
      auto read = std::make_shared<const gis::ZoneLayer>(gis::read_zone_layer(path, layer_shown, field));
      auto drawing = std::make_shared<const gis::Drawing>(gis::draw_layer(*read, region));
      return Drawn{std::move(read), std::move(drawing)};
    });
  }
  if (options_.check) {
    // The checker reads only inputs, which no step writes, and scans the reference-zone files
    // itself rather than on a thread of its own: the run has the other core. The first
    // alternative's reference-zone file it takes from the run's own reading.
    const std::vector<Alternative> alternatives = control_alternatives(s_.dir, control);
    if (!alternatives.empty()) {
      const Alternative& first = alternatives.front();
      handoff_.emplace(file_name(alternative_files(first.AREA, first.YRALT).FSTP60));
      s_.reference_handoff = &*handoff_;
    }
    check::CheckOptions options{.reference_threads = false, .reference = handoff_ ? &*handoff_ : nullptr};
    checker_ = std::async(std::launch::async, [dir = s_.dir, control, options] {
      platform::enable_flush_to_zero();
      return check::check_inputs(dir, control, options);
    });
  }
  if (!directory_) return;
  // What these may write on standard error comes after the checker's findings.
  if (!options_.baseline_dir.empty() || !options_.zones_layer.empty()) checked();
  if (!options_.baseline_dir.empty()) {
    const std::string shown =
        options_.baseline_shown.empty() ? options_.baseline_dir.string() : options_.baseline_shown;
    summary_.baseline = exports::read_baseline(s_.dir / options_.baseline_dir, shown, summary_.version);
    summary_.has_baseline = true;
    for (const std::string& note : summary_.baseline.notes) err_ << "mirab65: note: " << note << '\n';
  }
  if (layer.valid()) {
    std::tie(summary_.layer, summary_.drawing) = layer.get();
  } else if (!options_.zones_layer.empty()) {
    err_ << "mirab65: warning: " << layer_shown
         << ": no maps are drawn: this program was built without the GDAL library (see mirab65 --version)\n";
  }
  // The alternatives the run control file lists, and the digests of their inputs, made while
  // the run goes.
  std::vector<std::string> names{"QORVEX.CTL", control};
  for (const Alternative& alt : control_alternatives(s_.dir, control)) {
    summary::ControlAlternative c{alt.AREA, alt.YRALT, "not run", {}};
    summary_.control.push_back(c);
    const std::vector<std::string> inputs =
        exports::alternative_input_names(alt.AREA, alternative_files(alt.AREA, alt.YRALT));
    names.insert(names.end(), inputs.begin(), inputs.end());
    inputs_of_.push_back(inputs);
  }
  input_names_ = names;
  digests_ = std::async(std::launch::async, [dir = s_.dir, names] { return digests(dir, names); });
}

void RunExtras::checked() {
  if (handoff_) handoff_->give(nullptr);  // the checker reads the file itself if the run has not
  if (reported_) return;
  reported_ = true;
  if (checker_.valid()) {
    // The checker never changes the run: should it fail itself, the run goes on without it.
    try {
      report_ = checker_.get();
    } catch (const std::exception& e) {
      err_ << "mirab65: warning: the input checker could not finish (" << e.what() << "); the run goes on\n";
      checker_failed_ = true;
    }
    check::print(report_, err_, false);
    summary_.warnings = report_.findings;
    summary_.warnings_total = report_.total;
    if (options_.observer) options_.observer->findings(report_);
  }
  if (held_) held_->release();
}

void RunExtras::alternative_started() {
  in_hand_ = s_.alt.AREA + " " + s_.alt.YRALT;
  stopped_area_ = s_.alt.AREA;
  stopped_yralt_ = s_.alt.YRALT;
  schools_done_ = false;
  ++started_;
  if (options_.observer) options_.observer->alternative_started(s_);
}

void RunExtras::stratified() {
  if (options_.observer) options_.observer->stratified(s_);
  if (!directory_) return;
  writer_.emplace(*directory_, exports::Formats::built_in());
  writer_->stratified(exports::ExportTables::of(s_));
}

void RunExtras::schools_assigned() {
  schools_done_ = true;
  if (!s_.school.ERRORS.empty()) checked();
  school_warnings();
  if (options_.observer) options_.observer->schools_assigned(s_);
}

void RunExtras::alternative_done() {
  if (options_.observer) options_.observer->alternative_done(s_);
  if (!directory_) return;
  checked();
  AlternativeResults r = exports::collect(s_);
  r.program = summary_.version;
  r.run_id = manifest_.run_id;
  for (const InputFileInfo& f : r.inputs) r.input_warnings += report_.in_file(f.name);
  std::vector<std::string> warnings;
  writer_->finish(exports::ExportTables::of(s_), r, warnings);
  writer_.reset();
  if (summary_.layer) {
    // The zones' trip ends for GIS tools, under a temporary name until complete like every export.
    const std::string gpkg = exports::export_name(r.area, r.yralt, "trip_ends.gpkg");
    try {
      gis::write_trip_ends_gpkg(*summary_.layer, r, directory_->path(), directory_->temporary(gpkg));
      directory_->commit({directory_->seal(gpkg)});
    } catch (...) {
      // Whatever stops the writing, no part of the file is left behind; the stop goes on.
      directory_->discard(gpkg);
      throw;
    }
  }
  // The legacy files as the steps left them, before a later alternative of the area replaces them.
  exports::keep_legacy_files(*directory_, s_.dir, r.area, r.yralt, exports::legacy_output_names(s_.alt, s_.files));
  for (const std::string& w : warnings) err_ << "mirab65: warning: " << w << '\n';
  if (auto* c = control_entry()) {
    c->status = "completed";
    c->school_errors = r.school_errors;
  }
  in_hand_.clear();
  summary_.alternatives.push_back(std::move(r));
}

bool RunExtras::strict_failure() {
  checked();
  return options_.strict && (report_.total > 0 || checker_failed_ || school_errors_ > 0);
}

int RunExtras::finish(int status, const std::string& ended, const std::vector<std::string>& message) {
  const int final_status = close_exports(status, ended, message);
  if (options_.observer) options_.observer->finished(final_status, message);
  return final_status;
}

int RunExtras::close_exports(int status, const std::string& ended, const std::vector<std::string>& message) {
  checked();
  writer_.reset();
  if (!directory_) return status;
  const bool stopped = status != 0 && status != 3;
  if (auto* c = control_entry(); c && stopped) {
    c->status = "stopped";
    if (schools_done_)
      for (const SchoolTables::Error& e : s_.school.ERRORS) c->school_errors.push_back({e.file, e.zone, e.school_zone, e.message});
  }
  summary_.exit_status = status;
  summary_.ended = ended;
  if (stopped) {
    summary_.stopped_at = in_hand_;
    summary_.stop_message = message;
    manifest_.stop = exports::ManifestStop{in_hand_.empty() ? "" : stopped_area_, in_hand_.empty() ? "" : stopped_yralt_,
                                           message};
  }
  try {
    const exports::Baseline* baseline = summary_.has_baseline ? &summary_.baseline : nullptr;
    summary_.pairs = exports::pair_alternatives(summary_.alternatives, baseline);
    manifest_.comparisons = exports::manifest_comparisons(summary_.alternatives, summary_.pairs, baseline);
    const auto [trips, inputs] = exports::write_changes(summary_.alternatives, summary_.pairs, baseline,
                                                        directory_->path(), directory_->temporary(""));
    const std::string page = "summary.html";
    const exports::FileDigest written =
        summary::write_page(summary_, directory_->path() / platform::path_of(directory_->temporary(page)));
    directory_->commit({exports::ExportDirectory::seal(exports::kTripChanges, trips),
                        exports::ExportDirectory::seal(exports::kInputChanges, inputs),
                        exports::ExportDirectory::seal(page, written)});
  } catch (const Diagnostic& d) {
    err_ << "mirab65: " << d.what() << '\n';
    if (status == 0) {
      status = 2;
      summary_.exit_status = status;
      manifest_.stop = exports::ManifestStop{"", "", {std::string("mirab65: ") + d.what()}};
    }
  }
  manifest_.exit_status = status;
  if (summary_.has_baseline) manifest_.baseline = exports::manifest_baseline(summary_.baseline);
  manifest_.alternatives.clear();
  for (size_t i = 0; i < summary_.control.size(); ++i) {
    const summary::ControlAlternative& c = summary_.control[i];
    exports::ManifestAlternative a{c.area, c.yralt, c.status, findings_of(i), {}};
    for (const SchoolErrorInfo& e : c.school_errors) a.school_errors.push_back({e.file, e.zone, e.school_zone, e.message});
    manifest_.alternatives.push_back(std::move(a));
  }
  manifest_.inputs = inputs_read();
  manifest_.finished = platform::iso8601_now();
  if (!exports::manifests_available()) {
    err_ << "mirab65: warning: " << kManifestMissing << '\n';
    directory_->close_without_manifest();
    return status;
  }
  try {
    directory_->close(manifest_);
  } catch (const Diagnostic& d) {
    err_ << "mirab65: " << d.what() << '\n';
    if (status == 0) status = 2;
  }
  return status;
}

void RunExtras::poll() {
  if (!reported_ && checker_.valid() && checker_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
    checked();
}

void RunExtras::school_warnings() {
  static constexpr size_t kListed = 20;
  const auto& errors = s_.school.ERRORS;
  school_errors_ += static_cast<int>(errors.size());
  const std::string alternative = "alternative " + s_.alt.AREA + " " + s_.alt.YRALT;
  for (size_t k = 0; k < errors.size() && k < kListed; ++k) {
    const SchoolTables::Error& e = errors[k];
    std::string words;  // the error file's line, its runs of blanks made one
    for (char c : e.message)
      if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
    err_ << "mirab65: warning: " << e.file << ": " << alternative
         << (e.zone > 0 ? ", zone " + std::to_string(e.zone) : std::string()) << ": " << trim_right(words)
         << " (the school step lists this in its error file; the run goes on)\n";
  }
  if (errors.size() > kListed)
    err_ << "mirab65: warning: " << errors.front().file << ": " << alternative << ": and " << errors.size() - kListed
         << " more school errors, listed in that file\n";
}

summary::ControlAlternative* RunExtras::control_entry() {
  if (in_hand_.empty() || started_ == 0 || started_ > summary_.control.size()) return nullptr;
  return &summary_.control[started_ - 1];
}

std::vector<exports::ManifestFinding> RunExtras::findings_of(size_t index) const {
  std::vector<exports::ManifestFinding> out;
  if (index >= inputs_of_.size()) return out;
  for (const check::Finding& f : report_.findings)
    for (const std::string& name : inputs_of_[index])
      if (f.file == name) {
        out.push_back({f.file, f.line, f.message, f.count});
        break;
      }
  return out;
}

std::vector<exports::ManifestFile> RunExtras::inputs_read() {
  if (!digests_.valid()) return {};
  const std::map<std::string, exports::ManifestFile> known = digests_.get();
  std::vector<std::string> names{input_names_.begin(), input_names_.begin() + std::min<size_t>(2, input_names_.size())};
  for (size_t i = 0; i < summary_.control.size() && i < inputs_of_.size(); ++i)
    if (summary_.control[i].status != "not run") names.insert(names.end(), inputs_of_[i].begin(), inputs_of_[i].end());
  std::vector<exports::ManifestFile> out;
  std::set<std::string> seen;
  for (const std::string& name : names)
    if (auto f = known.find(name); f != known.end() && seen.insert(name).second) out.push_back(f->second);
  return out;
}

}  // namespace mirab65
