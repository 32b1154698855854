// The run driver: start-up checks, the banner, the loop over the alternatives of the run control
// file with the twelve steps of each, and the closing line.
#include "run/driver.h"

#include <exception>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "balance/balance.h"
#include "check/check.h"
#include "control/control.h"
#include "input/input.h"
#include "model/state.h"
#include "platform/platform.h"
#include "record/input_file.h"
#include "record/sink.h"
#include "record/text.h"
#include "reports/reports.h"
#include "run/extras.h"
#include "run/held_output.h"
#include "stratify/stratify.h"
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

// The twelve steps of one alternative. The report file is opened when its first page is due and
// handed to each step that writes a page of it; ZAP.TEM is the run's. The exports of the
// alternative start as soon as what they need is there.
void run_steps(State& s, LineSink& zap, RunExtras& extras) {
  INOUT65(s);
  STP60(s);
  READAT65(s);
  READSPGN(s);
  READRATE(s);
  MAKESEED(s);
  extras.stratified();
  OutputFile report(s.dir, file_name(s.files.FGEN));
  REPORT1(s, report);
  CALCPA65(s, report, zap);
  ADJPA65(s, report);
  SCHOOL65(s);
  extras.schools_assigned();
  REPORT2(s, report);
  report.close();
  A1DECK65(s);
  extras.alternative_done();
}

// An alternative. The work files a stop leaves behind hold what the steps before it made.
void run_alternative(State& s, LineSink& zap, RunExtras& extras) {
  try {
    run_steps(s, zap, extras);
  } catch (...) {
    // However the alternative ends early (a stop, a diagnostic or anything else), the work files
    // it had made are left as the steps before it made them; the stop goes on.
    try {
      write_held_seeds(s);
      write_held_cells(s);
    } catch (...) {
      // Nothing that goes wrong here may take the place of the stop being reported: a work file
      // that cannot be written stays as it was.
    }
    throw;
  }
}

int run_all(State& s, const std::vector<std::string>& args, RunExtras& extras) {
  extras.open();
  check_suite_control(s);
  if (args.size() != 1) s.con.stop({{" Control file not specified"}, {" noargs =", static_cast<int>(args.size())}});
  InputFile ctl(s.dir, args[0]);
  extras.start(args[0]);
  // Made only once the start-up checks have passed, so that a run that cannot start leaves the
  // ZAP.TEM of an earlier run as it was.
  OutputFile zap(s.dir, "ZAP.TEM");
  s.con.write(kBanner, {});

  while (read_alternative(ctl, s.alt)) {
    extras.alternative_started();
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
  // The caller's floating-point mode is its own again when the run ends, however it ends.
  struct FloatingPointMode {
    unsigned saved = platform::floating_point_mode();
    ~FloatingPointMode() { platform::restore_floating_point_mode(saved); }
  } caller_mode;
  platform::enable_flush_to_zero();
  int status = 0;
  std::string ended = "the run completed";
  std::vector<std::string> message;  // the stop message
  // With the checker the console is held until its findings are written.
  HeldOutput held(out);
  std::ostream held_out(&held);
  State s(dir, options.check ? held_out : out);
  RunExtras extras(s, options, args, err, options.check ? &held : nullptr);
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
  return extras.finish(status, ended, message);
}

int check_only(const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out,
               std::ostream& err, bool json) {
  const check::Report report = check::check_inputs(dir, args.at(0));
  if (json) {
    check::print_json(report, out);
    return report.total == 0 ? 0 : 1;
  }
  check::print(report, err, true);
  const auto count = [](int n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); };
  out << "mirab65: ";
  if (report.total == 0 && report.notes == 0) out << "no findings";
  else if (report.total == 0) out << "no warnings";
  else out << count(report.total, " warning", " warnings");
  if (report.notes > 0) out << " and " << count(report.notes, " note", " notes");
  out << " in the inputs of " << args.at(0) << '\n';
  return report.total == 0 ? 0 : 1;
}

}  // namespace mirab65
