// The run driver: start-up checks, the banner, the loop over the alternatives of the run control
// file with the twelve steps of each, and the closing line.
#include "driver.h"

#include <memory>
#include <ostream>

#include "alternative.h"
#include "balance.h"
#include "input.h"
#include "platform.h"
#include "record/input_file.h"
#include "record/sink.h"
#include "record/text.h"
#include "reports.h"
#include "state.h"
#include "stratify.h"
#include "tripgen.h"

namespace mirab65 {

State::State(const std::filesystem::path& dir_, std::ostream& console) : dir(dir_), con(console) {}

namespace {

const Layout kCode("A3");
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
  scan_keys(ctl, "FILEIN  ", kCode, [&](const Record& rec) { code = rec.a(0, 3); });
  if (trim_right(code).empty())
    s.con.stop({{"REGIONAL FILEIN INFO NOT FOUND FROM"}, {"FILE QORVEX.CTL  --  CORRECT AND RERUN"}, {"ABNORMAL STOP"}});
}

// The twelve steps of one alternative. The report file is opened when its first page is due and
// handed to each step that writes a page of it; ZAP.TEM is the run's.
void run_alternative(State& s, LineSink& zap) {
  INOUT65(s);
  STP60(s);
  READAT65(s);
  READSPGN(s);
  READRATE(s);
  MAKESEED(s);
  OutputFile report(s.dir, file_name(s.files.FGEN));
  REPORT1(s, report);
  CALCPA65(s, report, zap);
  ADJPA65(s, report);
  SCHOOL65(s);
  REPORT2(s, report);
  report.close();
  A1DECK65(s);
}

int run_all(State& s, const std::vector<std::string>& args) {
  check_suite_control(s);
  if (args.size() != 1) s.con.stop({{" Control file not specified"}, {" noargs =", static_cast<int>(args.size())}});
  InputFile ctl(s.dir, args[0]);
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
    run_alternative(s, zap);
    if (separator == "99") break;
  }
  s.con.write(kClosing, {});
  zap.close();
  return 0;
}

}  // namespace

int run(const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out, std::ostream& err) {
  platform::enable_flush_to_zero();
  int status = 0;
  State s(dir, out);
  try {
    status = run_all(s, args);
  } catch (const FatalStop&) {
    status = 1;
  } catch (const Diagnostic& d) {
    s.con.flush();
    err << "mirab65: " << d.what() << '\n';
    status = 2;
  }
  s.con.flush();
  return status;
}

}  // namespace mirab65
