// The run driver: start-up checks, the banner, the loop over the alternatives of the run control
// file with the twelve steps of each, and the closing line.
#include "run/driver.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>

#include "control/control.h"
#include "balance/balance.h"
#include "check/check.h"
#include "cli/cli.h"
#include "export/comparison.h"
#include "export/export.h"
#include "gis/gis.h"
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


// What the run does beside the legacy steps: the input checker before the first alternative, and
// with --export the files of every alternative and the summary page at the end.
class Extras {
 public:
  Extras(const RunOptions& options, std::ostream& err) : options_(options), err_(err) {}

  // Once the start-up checks have passed.
  void start(State& s, const std::string& control) {
    summary_.control_file = control;
    const platform::LocalTime t = platform::local_time();
    char started[32];
    std::snprintf(started, sizeof started, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    summary_.started = started;
    summary_.version = version_line();
    summary_.inputs_checked = options_.check;
    if (options_.check) {
      // The checker never changes the run: should it fail itself, the run goes on without it.
      try {
        report_ = check::check_inputs(s.dir, control);
      } catch (const std::exception& e) {
        err_ << "mirab65: warning: the input checker could not finish (" << e.what() << "); the run goes on\n";
        checker_failed_ = true;
      }
      check::print(report_, err_);
      summary_.warnings = report_.findings;
      summary_.warnings_total = report_.total;
    }
    if (!options_.export_dir.empty()) {
      export_dir_ = s.dir / options_.export_dir;
      std::error_code ec;
      std::filesystem::create_directories(export_dir_, ec);
      if (!std::filesystem::is_directory(export_dir_))
        throw Diagnostic(export_dir_.string() + ": cannot make the directory for the exports");
      if (!options_.baseline_dir.empty()) {
        const std::string shown =
            options_.baseline_shown.empty() ? options_.baseline_dir.string() : options_.baseline_shown;
        summary_.baseline = exports::read_baseline(s.dir / options_.baseline_dir, shown, summary_.version);
        summary_.has_baseline = true;
        for (const std::string& note : summary_.baseline.notes) err_ << "mirab65: note: " << note << '\n';
      }
      if (!options_.zones_layer.empty()) {
        const std::string shown = options_.zones_shown.empty() ? options_.zones_layer.string() : options_.zones_shown;
        if (gis::available()) {
          summary_.layer = std::make_shared<const gis::ZoneLayer>(
              gis::read_zone_layer(s.dir / options_.zones_layer, shown, options_.zone_field));
        } else {
          err_ << "mirab65: warning: " << shown
               << ": no maps are drawn: this program was built without the GDAL library (see mirab65 --version)\n";
        }
      }
    }
  }

  // The exports of an alternative as its steps go: after the stratification, after the school
  // step, and after its last step.
  void stratified(const State& s) {
    if (export_dir_.empty()) return;
    writer_.emplace(export_dir_, exports::Formats::built_in());
    writer_->stratified(s);
  }
  void schools_assigned(const State& s) {
    school_warnings(s);
    if (writer_) writer_->schools_assigned(s);
  }
  void alternative_done(const State& s) {
    if (!writer_) return;
    AlternativeResults r = exports::collect(s);
    r.program = summary_.version;
    for (const InputFileInfo& f : r.inputs) r.input_warnings += report_.in_file(f.name);
    std::vector<std::string> warnings;
    writer_->finish(s, r, warnings);
    writer_.reset();
    if (summary_.layer) gis::write_trip_ends_gpkg(*summary_.layer, r, export_dir_, exports::export_name(r.area, r.yralt, "trip_ends.gpkg"));
    for (const std::string& w : warnings) err_ << "mirab65: warning: " << w << '\n';
    summary_.alternatives.push_back(std::move(r));
  }

  // Whether a run that completed ends with exit status 3 under --strict: the checker warned (notes
  // do not count), or a school step listed errors.
  bool strict_failure() const { return options_.strict && (report_.total > 0 || checker_failed_ || school_errors_ > 0); }

  // At the end of the run, however it ended: the exports of an alternative that did not end are
  // taken back, and the summary page is written. A page that cannot be written is a diagnostic.
  void finish(int status, const std::string& ended) {
    writer_.reset();
    if (export_dir_.empty()) return;
    summary_.exit_status = status;
    summary_.ended = ended;
    const exports::Baseline* baseline = summary_.has_baseline ? &summary_.baseline : nullptr;
    summary_.pairs = exports::pair_alternatives(summary_.alternatives, baseline);
    exports::write_changes(summary_.alternatives, summary_.pairs, baseline, export_dir_);
    summary::write_page(summary_, export_dir_ / "summary.html");
  }

 private:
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

  const RunOptions& options_;
  std::ostream& err_;
  check::Report report_;
  std::filesystem::path export_dir_;
  summary::RunSummary summary_;
  std::optional<exports::AlternativeWriter> writer_;  // the exports of the alternative in hand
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
  check_suite_control(s);
  if (args.size() != 1) s.con.stop({{" Control file not specified"}, {" noargs =", static_cast<int>(args.size())}});
  InputFile ctl(s.dir, args[0]);
  extras.start(s, args[0]);
  // Made only once the start-up checks have passed, so that a run that cannot start leaves the
  // ZAP.TEM of an earlier run as it was.
  OutputFile zap(s.dir, "ZAP.TEM");
  s.con.write(kBanner, {});

  while (read_alternative(ctl, s.alt)) {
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
  State s(dir, out);
  Extras extras(options, err);
  try {
    status = run_all(s, args, extras);
  } catch (const FatalStop&) {
    status = 1;
    ended = "the run stopped on an error in the data (exit status 1); the console says what and where";
  } catch (const Diagnostic& d) {
    s.con.flush();
    err << "mirab65: " << d.what() << '\n';
    status = 2;
    ended = std::string("the run stopped (exit status 2): ") + d.what();
  }
  s.con.flush();
  if (status == 0 && extras.strict_failure()) {
    status = 3;
    ended = "the run completed, with warnings (exit status 3 under --strict)";
  }
  try {
    extras.finish(status, ended);
  } catch (const Diagnostic& d) {
    err << "mirab65: " << d.what() << '\n';
    if (status == 0) status = 2;
  }
  return status;
}

int check_only(const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out,
               std::ostream& err) {
  const check::Report report = check::check_inputs(dir, args.at(0));
  check::print(report, err);
  out << "mirab65: " << (report.total == 0 ? std::string("no findings") : std::to_string(report.total) +
                                                                              (report.total == 1 ? " finding" : " findings"))
      << " in the inputs of " << args.at(0) << '\n';
  return report.total == 0 ? 0 : 1;
}

}  // namespace mirab65
