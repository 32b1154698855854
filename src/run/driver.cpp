// The run driver: start-up checks, the banner, the loop over the alternatives of the run control
// file with the twelve steps of each, and the closing line.
#include "run/driver.h"

#include <cstdio>
#include <chrono>
#include <exception>
#include <functional>
#include <streambuf>
#include <memory>
#include <algorithm>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <ostream>
#include <system_error>
#include <tuple>
#include <utility>

#include "control/control.h"
#include "balance/balance.h"
#include "check/check.h"
#include "cli/cli.h"
#include "export/comparison.h"
#include "export/export.h"
#include "gis/gis.h"
#include "export/manifest.h"
#include "export/sha256.h"
#include "input/input.h"
#include "platform/platform.h"
#include "record/input_file.h"
#include "record/sink.h"
#include "record/text.h"
#include "reports/reports.h"
#include "model/state.h"
#include "run/version.h"
#include "stratify/stratify.h"
#include "summary/summary.h"
#include "tripgen/tripgen.h"

namespace mirab65 {

State::State(const std::filesystem::path& dir_, std::ostream& console) : dir(dir_), con(console) {}

namespace {

const Layout kBanner(
    "/,1X,'*** MIRAB65 TRIP GENERATION',/,/,' +--------+---------+---------+',/,"
    "' |  AREA  |  YRALT  |  ZONES  |',/,' +--------+---------+---------+'");
const Layout kRow("' |   ',A2,'   |   ',A3,'   |  ',I4,'   |'");
const Layout kTwoBlank("/");
const Layout kSeparatorError("' SEPARATOR CARD EXPECTED - FATAL DATA INPUT ERROR'");
const Layout kClosing("' +--------+---------+---------+',/");

// The regional input code of the suite control file; it must be present and non-blank.
void check_suite_control(State& s) {
  InputFile ctl(s.dir, "QORVEX.CTL");
  std::string code = "   ";
  scan_keys(ctl, "FILEIN  ", layouts::filein_code, [&](const Record& rec) { code = rec.a(0, 3); });
  if (trim_right(code).empty())
    s.con.stop({{"REGIONAL FILEIN INFO NOT FOUND FROM"}, {"FILE QORVEX.CTL  --  CORRECT AND RERUN"}, {"ABNORMAL STOP"}});
}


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
  } catch (...) {
    // What the file holds up to a fault in it; the run meets the fault itself.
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

// Standard output held back while the input checker reads the inputs beside the run: what the
// run writes meanwhile is kept and let through once the checker's findings are on standard error,
// so that they come before the run's console as they would from a checker run first. `ready` is
// asked at each write whether that time has come (and lets it through itself when it has).
class HeldOutput : public std::streambuf {
 public:
  explicit HeldOutput(std::ostream& out) : out_(out) {}
  void on_write(std::function<void()> ready) { ready_ = std::move(ready); }
  // Writes what is held; from now on every write goes straight through.
  void release() {
    if (open_) return;
    open_ = true;
    out_.write(held_.data(), static_cast<std::streamsize>(held_.size()));
    held_.clear();
    held_.shrink_to_fit();
  }

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    xsputn(&ch, 1);
    return c;
  }
  std::streamsize xsputn(const char* text, std::streamsize n) override {
    if (!open_ && ready_) ready_();
    if (open_) out_.write(text, n);
    else held_.append(text, static_cast<size_t>(n));
    return n;
  }
  int sync() override {
    if (open_) out_.flush();
    return 0;
  }

 private:
  std::ostream& out_;
  std::string held_;
  bool open_ = false;
  std::function<void()> ready_;
};

// What the run does beside the legacy steps: the input checker, on a thread of its own beside the
// first steps, its findings written before the run's console; and with --export the files of
// every alternative, the summary page and the manifest at the end.
class Extras {
 public:
  Extras(const RunOptions& options, const std::vector<std::string>& args, std::ostream& err, HeldOutput* held)
      : options_(options), err_(err), held_(held) {
    if (held_) held_->on_write([this] { poll(); });
    manifest_.command_line.push_back("mirab65");
    manifest_.command_line.insert(manifest_.command_line.end(), options.command_line.begin(), options.command_line.end());
    if (options.command_line.empty()) manifest_.command_line.insert(manifest_.command_line.end(), args.begin(), args.end());
  }

  ~Extras() {
    if (handoff_) handoff_->give(nullptr);  // a checker still waiting reads the file itself
  }

  // Before anything else: the export directory is taken over (what a killed run left removed,
  // what earlier runs listed noted).
  void open(const State& s) {
    if (options_.export_dir.empty()) return;
    manifest_.started = platform::iso8601_now();
    manifest_.program = version_line();
    manifest_.run_id = exports::new_run_id();
    summary_.run_id = manifest_.run_id;
    directory_.emplace(s.dir / options_.export_dir, manifest_.run_id);
    if (!directory_->warning().empty()) err_ << "mirab65: warning: " << directory_->warning() << '\n';
  }

  // Once the start-up checks have passed.
  void start(State& s, const std::string& control) {
    summary_.control_file = control;
    const platform::LocalTime t = platform::local_time();
    char started[32];
    std::snprintf(started, sizeof started, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    summary_.started = started;
    summary_.version = version_line();
    summary_.inputs_checked = options_.check;
    // The zone layer is read and drawn for the maps on a thread of its own while the checker
    // reads the inputs; a layer that cannot be read stops the run before it begins, as the
    // baseline does.
    using Drawn = std::pair<std::shared_ptr<const gis::ZoneLayer>, std::shared_ptr<const gis::Drawing>>;
    std::future<Drawn> layer;
    const std::string layer_shown =
        options_.zones_shown.empty() ? options_.zones_layer.string() : options_.zones_shown;
    if (directory_ && !options_.zones_layer.empty() && gis::available())
      layer = std::async(std::launch::async, [path = s.dir / options_.zones_layer, layer_shown, field = options_.zone_field] {
        auto read = std::make_shared<const gis::ZoneLayer>(gis::read_zone_layer(path, layer_shown, field));
        auto drawing = std::make_shared<const gis::Drawing>(gis::draw_layer(*read));
        return Drawn{std::move(read), std::move(drawing)};
      });
    if (options_.check) {
      // The checker reads only inputs, which no step writes, and scans the reference-zone files
      // itself rather than on a thread of its own: the run has the other core. The first
      // alternative's reference-zone file it takes from the run's own reading.
      const std::vector<Alternative> alternatives = control_alternatives(s.dir, control);
      if (!alternatives.empty()) {
        const Alternative& first = alternatives.front();
        handoff_.emplace(file_name(alternative_files(first.AREA, first.YRALT).FSTP60));
        s.reference_handoff = &*handoff_;
      }
      check::CheckOptions options{.reference_threads = false, .reference = handoff_ ? &*handoff_ : nullptr};
      checker_ = std::async(std::launch::async, [dir = s.dir, control, options] {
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
      summary_.baseline = exports::read_baseline(s.dir / options_.baseline_dir, shown, summary_.version);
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
    for (const Alternative& alt : control_alternatives(s.dir, control)) {
      summary::ControlAlternative c{alt.AREA, alt.YRALT, "not run", {}};
      summary_.control.push_back(c);
      const std::vector<std::string> inputs =
          exports::alternative_input_names(alt.AREA, alternative_files(alt.AREA, alt.YRALT));
      names.insert(names.end(), inputs.begin(), inputs.end());
      inputs_of_.push_back(inputs);
    }
    input_names_ = names;
    digests_ = std::async(std::launch::async, [dir = s.dir, names] { return digests(dir, names); });
  }

  // The checker's findings on standard error, once it has ended (waiting for it), then the run's
  // console held meanwhile. Called before anything else goes to standard error; once only.
  void checked() {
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
    }
    if (held_) held_->release();
  }

  // The alternative read from the run control file is about to run.
  void alternative_started(const State& s) {
    in_hand_ = s.alt.AREA + " " + s.alt.YRALT;
    stopped_area_ = s.alt.AREA;
    stopped_yralt_ = s.alt.YRALT;
    schools_done_ = false;
    ++started_;
  }

  // The exports of an alternative as its steps go: after the stratification, after the school
  // step, and after its last step.
  void stratified(const State& s) {
    if (!directory_) return;
    writer_.emplace(*directory_, exports::Formats::built_in());
    writer_->stratified(s);
  }
  void schools_assigned(const State& s) {
    schools_done_ = true;
    if (!s.school.ERRORS.empty()) checked();
    school_warnings(s);
    if (!writer_) return;
    writer_->schools_assigned();
    // From here on no step changes the zones' trip ends or inputs: their tables are begun while
    // the last steps run.
    writer_->zones_done(std::make_shared<const AlternativeResults>(exports::collect(s)));
  }
  void alternative_done(const State& s) {
    if (!directory_) return;
    checked();
    AlternativeResults r = exports::collect(s);
    r.program = summary_.version;
    r.run_id = manifest_.run_id;
    for (const InputFileInfo& f : r.inputs) r.input_warnings += report_.in_file(f.name);
    std::vector<std::string> warnings;
    writer_->finish(s, r, warnings);
    writer_.reset();
    if (summary_.layer) {
      // The zones' trip ends for GIS tools, under a temporary name until complete like every export.
      const std::string gpkg = exports::export_name(r.area, r.yralt, "trip_ends.gpkg");
      try {
        gis::write_trip_ends_gpkg(*summary_.layer, r, directory_->path(), directory_->temporary(gpkg));
        directory_->commit({directory_->seal(gpkg)});
      } catch (...) {
        directory_->discard(gpkg);
        throw;
      }
    }
    for (const std::string& w : warnings) err_ << "mirab65: warning: " << w << '\n';
    if (auto* c = control_entry()) {
      c->status = "completed";
      c->school_errors = r.school_errors;
    }
    in_hand_.clear();
    summary_.alternatives.push_back(std::move(r));
  }

  // Whether a run that completed ends with exit status 3 under --strict: the checker warned (notes
  // do not count), or a school step listed errors.
  bool strict_failure() {
    checked();
    return options_.strict && (report_.total > 0 || checker_failed_ || school_errors_ > 0); }

  // At the end of the run, however it ended: the exports of an alternative that did not end are
  // taken back, the summary page is written, what earlier runs wrote and this one did not is
  // removed, and the manifest is written last. A page or manifest that cannot be written is a
  // diagnostic; the status is the run's exit status, `message` the lines of its stop message.
  // Returns the exit status, 2 where the page or manifest failed in a run that had not failed.
  int finish(const State& s, int status, const std::string& ended, std::vector<std::string> message) {
    checked();
    writer_.reset();
    if (!directory_) return status;
    const bool stopped = status != 0 && status != 3;
    if (auto* c = control_entry(); c && stopped) {
      c->status = "stopped";
      if (schools_done_)
        for (const SchoolTables::Error& e : s.school.ERRORS) c->school_errors.push_back({e.file, e.zone, e.school_zone, e.message});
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

 private:
  // On each write of the held console: the checker's findings and the console let through as soon
  // as the checker has ended.
  void poll() {
    if (!reported_ && checker_.valid() && checker_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
      checked();
  }

  // The school step's errors of the alternative, which its error file holds only until the next
  // alternative of the area replaces it: one warning each, the alternative named, the first few.
  void school_warnings(const State& s) {
    static constexpr size_t kListed = 20;
    const auto& errors = s.school.ERRORS;
    school_errors_ += static_cast<int>(errors.size());
    const std::string alternative = "alternative " + s.alt.AREA + " " + s.alt.YRALT;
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

  static constexpr const char* kManifestMissing =
      "manifest.json is not written: this program was built without the JSON library (see mirab65 --version)";

  // The entry of the alternative in hand among those of the run control file.
  summary::ControlAlternative* control_entry() {
    if (in_hand_.empty() || started_ == 0 || started_ > summary_.control.size()) return nullptr;
    return &summary_.control[started_ - 1];
  }

  // The checker's findings in the files the alternative at `index` reads.
  std::vector<exports::ManifestFinding> findings_of(size_t index) const {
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

  // The input files of the run control file and of the alternatives that ran, in the order first
  // read, each once.
  std::vector<exports::ManifestFile> inputs_read() {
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

  const RunOptions& options_;
  std::ostream& err_;
  HeldOutput* held_;  // the console, held while the checker runs; null where it is not held
  std::optional<ReferenceHandoff> handoff_;  // the first reference-zone file, read by the run for the checker
  std::future<check::Report> checker_;       // ended before the handoff goes
  bool reported_ = false;  // the checker's findings are written and the console let through
  check::Report report_;
  summary::RunSummary summary_;
  exports::Manifest manifest_;
  std::optional<exports::ExportDirectory> directory_;
  std::optional<exports::AlternativeWriter> writer_;  // the exports of the alternative in hand
  std::string in_hand_;                   // "AREA YRALT" of the alternative in hand; empty between them
  std::string stopped_area_, stopped_yralt_;
  bool schools_done_ = false;             // the school step of the alternative in hand is done
  size_t started_ = 0;                    // alternatives begun
  std::vector<std::vector<std::string>> inputs_of_;  // the input files of each alternative listed
  std::vector<std::string> input_names_;
  std::future<std::map<std::string, exports::ManifestFile>> digests_;
  bool checker_failed_ = false;
  int school_errors_ = 0;  // the school steps' errors of the run
};

// The twelve steps of one alternative. The report file is opened when its first page is due and
// handed to each step that writes a page of it; ZAP.TEM is the run's. The exports of the
// alternative start as soon as what they need is there.
void run_steps(State& s, LineSink& zap, Extras& extras) {
  INOUT65(s);
  STP60(s);
  READAT65(s);
  READSPGN(s);
  READRATE(s);
  MAKESEED(s);
  extras.stratified(s);
  OutputFile report(s.dir, file_name(s.files.FGEN));
  REPORT1(s, report);
  CALCPA65(s, report, zap);
  ADJPA65(s, report);
  SCHOOL65(s);
  extras.schools_assigned(s);
  REPORT2(s, report);
  report.close();
  A1DECK65(s);
  extras.alternative_done(s);
}

// An alternative. The work files a stop leaves behind hold what the steps before it made.
void run_alternative(State& s, LineSink& zap, Extras& extras) {
  try {
    run_steps(s, zap, extras);
  } catch (...) {
    try {
      write_held_seeds(s);
      write_held_cells(s);
    } catch (...) {
      // The stop is reported as it is; a work file that cannot be written stays as it was.
    }
    throw;
  }
}

int run_all(State& s, const std::vector<std::string>& args, Extras& extras) {
  extras.open(s);
  check_suite_control(s);
  if (args.size() != 1) s.con.stop({{" Control file not specified"}, {" noargs =", static_cast<int>(args.size())}});
  InputFile ctl(s.dir, args[0]);
  extras.start(s, args[0]);
  // Made only once the start-up checks have passed, so that a run that cannot start leaves the
  // ZAP.TEM of an earlier run as it was.
  OutputFile zap(s.dir, "ZAP.TEM");
  s.con.write(kBanner, {});

  while (read_alternative(ctl, s.alt)) {
    extras.alternative_started(s);
    s.con.write(kRow, {s.alt.AREA, s.alt.YRALT, s.alt.ZONESI});
    s.con.write(kTwoBlank, {});
    const std::string separator = read_separator(ctl);
    if (separator != "  " && separator != "99") {
      s.con.write(kSeparatorError, {});
      throw FatalStop{};
    }
    run_alternative(s, zap, extras);
    if (separator == "99") break;
  }
  s.con.write(kClosing, {});
  zap.close();
  return 0;
}

}  // namespace

int run(const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out, std::ostream& err,
        const RunOptions& options) {
  platform::enable_flush_to_zero();
  int status = 0;
  std::string ended = "the run completed";
  std::vector<std::string> message;  // the stop message
  // With the checker the console is held until its findings are written.
  HeldOutput held(out);
  std::ostream held_out(&held);
  State s(dir, options.check ? held_out : out);
  Extras extras(options, args, err, options.check ? &held : nullptr);
  try {
    status = run_all(s, args, extras);
  } catch (const FatalStop&) {
    status = 1;
    ended = "the run stopped on an error in the data (exit status 1)";
    message = s.con.stop_message();
  } catch (const Diagnostic& d) {
    extras.checked();
    s.con.flush();
    err << "mirab65: " << d.what() << '\n';
    status = 2;
    ended = std::string("the run stopped (exit status 2): ") + d.what();
    message = {std::string("mirab65: ") + d.what()};
  } catch (...) {
    // Not a way the run ends by itself: what it wrote goes out before the error is told.
    extras.checked();
    s.con.flush();
    throw;
  }
  extras.checked();
  s.con.flush();
  if (status == 0 && extras.strict_failure()) {
    status = 3;
    ended = "the run completed, with warnings (exit status 3 under --strict)";
  }
  return extras.finish(s, status, ended, std::move(message));
}

int check_only(const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out,
               std::ostream& err, bool json) {
  const check::Report report = check::check_inputs(dir, args.at(0));
  if (json) {
    check::print_json(report, out);
    return report.total == 0 ? 0 : 1;
  }
  check::print(report, err, true);
  out << "mirab65: " << (report.total == 0 ? std::string("no findings") : std::to_string(report.total) +
                                                                              (report.total == 1 ? " finding" : " findings"))
      << (report.notes == 0 ? std::string() : " and " + std::to_string(report.notes) + (report.notes == 1 ? " note" : " notes"))
      << " in the inputs of " << args.at(0) << '\n';
  return report.total == 0 ? 0 : 1;
}

}  // namespace mirab65
