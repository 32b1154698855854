// The input checker on good data, on a stream shared with the console, and with --strict and
// --check's own options.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_region.h"

namespace mirab65::check_test {
namespace {

// The example region's 2040 area-type file leaves out zone 36 on purpose: worth a note, no more.
TEST(InputChecker, TheExampleRegionHasNoWarning) {
  Region r;
  const RunResult c = run_program(r.dir, {"--check", "RUN.CTL"});
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.err, "mirab65: note: ATXY_40.DAT:36: zone 36 is not listed between zone 35 (line 35) and zone 37, nor anywhere else in the file: it takes "
                   "area type 5 and keeps the terminal code of the alternative before (0 in the first), as zones the file "
                   "leaves out do; a deleted line?\n");
  EXPECT_EQ(c.out, "mirab65: no warnings and 1 note in the inputs of RUN.CTL\n");
}

// The checker reads beside the run, but its warnings still come before anything the run writes:
// on one stream, as on a terminal, the run with the checker is its warnings followed by the run
// without it, whether the run completes, stops on the data or stops with a diagnostic.
TEST(InputChecker, ItsWarningsComeFirstOnAStreamSharedWithTheConsole) {
  // The first two edits let the run complete with status 0, the blank line stops it with status 2
  // and the record of the wrong zone with status 1, as the table of the --strict test shows.
  const Edit cases[] = {
      change_line("ZDATA1B.35A", 9, [](std::string& l) { l.replace(36, 6, "  9999"); }),
      change_line("SCHOOL.35A", 3, [](std::string& l) { l.replace(4, 6, "     4"); }),
      set_line("ZDATA1B.35A", 5, ""),
      change_line("ZDATA1B.35A", 5, [](std::string& l) { l.replace(0, 6, "     6"); }),
  };
  for (const Edit& edit : cases) {
    Region r;
    edit(r);
    // All four runs of a case use the same directory, so paths in their messages agree and need no
    // replacing, unlike in the first test.
    const RunResult with = run_program(r.dir, {"RUN.CTL"});
    const RunResult without = run_program(r.dir, {"--no-check", "RUN.CTL"});
    // Without at least one byte of warnings the comparison below would say nothing about their
    // order. It also keeps the next subtraction from wrapping, and being an ASSERT it leaves the
    // test before that line is reached.
    ASSERT_GT(with.err.size(), without.err.size());
    // The first test shows that the run's own text is the tail, so what stands in front of it is
    // the warnings. Both lengths come from the same directory, so they can be subtracted directly.
    const std::string warnings = with.err.substr(0, with.err.size() - without.err.size());
    // With the last argument true both streams arrive in `out`, in the order in which they were
    // written. That order is lost in the separate streams captured above.
    const RunResult one = run_program(r.dir, {"RUN.CTL"}, true);
    const RunResult plain = run_program(r.dir, {"--no-check", "RUN.CTL"}, true);
    EXPECT_EQ(one.status, plain.status);
    EXPECT_EQ(one.out, warnings + plain.out);
  }
}


// Good files as agencies keep them: the columns a layout skips, and those after a record, carry
// what other programs of the suite read. None of it is a finding. (The example region's two
// alternatives also share their area's employment and auto ownership files with 36 and 38
// internal zones.)
TEST(InputChecker, CodesLabelsNamesAndCommasInSkippedColumnsAreNoFinding) {
  struct Good {
    const char* what;
    Edit edit;
  };
  // The edits keep the real fields in place. replace(69, 9, ...) fills columns 70-78 with as many
  // characters as it removes, so nothing after them moves, and resize(16, ' ') pads or cuts a
  // record to 16 columns so that the added text begins in column 17.
  const Good goods[] = {
      {"district code in the household file's skipped columns, touching the EXURB field",
       every_line("ZDATA1B.35A", [](std::string& l) { l.replace(69, 9, "123456789"); })},
      {"zone name after the household record", every_line("ZDATA1B.35A", [](std::string& l) { l += "  NORTH END 4"; })},
      {"label in columns 5-9 of some area-type lines",
       [](const Region& r) {
         // Only three lines get the label, so it must pass even where it is not the habit of the
         // whole file. Five characters replace five, which keeps the fields behind it in their
         // columns.
         r.edit("ATXY_35.DAT", [](std::vector<std::string>& l) {
           for (size_t k = 0; k < 3; ++k) l.at(k).replace(4, 5, "CBD  ");
         });
       }},
      {"district tag and commas in the employment file's skipped columns",
       every_line("ZDATA2XY.TEM", [](std::string& l) { l.replace(46, 9, "DIST0012,"); })},
      {"record tag in columns 2-4 of the special generator records", every_line("ZDATA3B.35A", [](std::string& l) { l.replace(1, 3, "SG1"); }, '3')},
      {"airport name after column 16", every_line("ZDATA3B.35A", [](std::string& l) { l.resize(16, ' '); l += "1METRO FIELD"; }, 'A')},
      {"curve label in columns 2-5 of the D records", every_line("GRATEBXY.SYN", [](std::string& l) { l.replace(1, 4, "VEH1"); }, 'D')},
      {"school name after the record", every_line("SCHOOL.35A", [](std::string& l) { l += " LINCOLN ELEMENTARY 2"; })},
      {"area label and spreadsheet commas in the auto ownership file",
       every_line("aown_XY.csv", [](std::string& l) {
         l.replace(0, 7, "XY AREA");
         // The commas go to offsets 15, 23, 31 and so on. The first share fills offsets 16 to 22,
         // so a comma stands directly on either side of it and must not be taken as part of the
         // number. The loop bound keeps it within the line.
         for (size_t c = 15; c < l.size(); c += 8) l[c] = ',';
       })},
      {"station name after the record", every_line("ZDATA4B.35A", [](std::string& l) { l.resize(140, ' '); l += "7 I-95 NORTH"; }, '4')},
  };
  for (const Good& g : goods) {
    SCOPED_TRACE(g.what);
    Region r;
    g.edit(r);
    const RunResult c = run_program(r.dir, {"--check", "RUN.CTL"});
    EXPECT_EQ(c.status, 0) << c.err;
    // Only the word "warning" is ruled out, not all output, so a note would still be allowed.
    EXPECT_EQ(c.err.find("warning"), std::string::npos) << c.err;
  }
}


// --strict: a completed run with warnings of the checker or errors of the school step ends with 3;
// a run that stops keeps 1 or 2; without --strict nothing changes.
TEST(InputChecker, StrictEndsACompletedRunWithWarningsWithThree) {
  struct Case {
    const char* what;
    Edit edit;
    std::vector<std::string> args;
    int status;
  };
  const Edit none = [](const Region&) {};
  const Edit school = change_line("SCHOOL.35A", 3, [](std::string& l) { l.replace(4, 6, "     4"); });
  const Edit workers = change_line("ZDATA1B.35A", 9, [](std::string& l) { l.replace(36, 6, "  9999"); });
  const Edit no_households = [](const Region& r) {
    change_line("ZDATA1B.35A", 33, [](std::string& l) { l.replace(6, 6, "    51"); })(r);
    r.edit("STP60XY.SYN", [](std::vector<std::string>& l) {
      std::string empty(26, ' ');
      empty += "  51";
      for (int k = 0; k < 176; ++k) empty += "         0";
      l.push_back(empty);
    });
  };
  const Case cases[] = {
      {"clean region", none, {"--strict", "RUN.CTL"}, 0},
      {"a note only: a reference zone whose records hold no households", no_households, {"--strict", "RUN.CTL"}, 0},
      {"school errors", school, {"--strict", "--no-check", "RUN.CTL"}, 3},
      {"school errors without --strict", school, {"RUN.CTL"}, 0},
      {"checker warnings", workers, {"--strict", "RUN.CTL"}, 3},
      {"checker warnings without --strict", workers, {"RUN.CTL"}, 0},
      {"a stop", set_line("ZDATA1B.35A", 5, ""), {"--strict", "RUN.CTL"}, 2},
      {"a fatal stop", change_line("ZDATA1B.35A", 5, [](std::string& l) { l.replace(0, 6, "     6"); }), {"--strict", "RUN.CTL"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Region r;
    c.edit(r);
    const RunResult run = run_program(r.dir, c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (std::string(c.what).rfind("school errors", 0) == 0) {
      EXPECT_TRUE(warned(run.err, "SCHOOLXY.ERR: alternative XY 35A, zone 3: ENROLL 0 FOR SCHTAZ = 4")) << run.err;
    }
    if (std::string(c.what).rfind("a note only", 0) == 0) {
      const RunResult check = run_program(r.dir, {"--check", "RUN.CTL"});
      EXPECT_EQ(check.status, 0);
      EXPECT_EQ(check.out, "mirab65: no warnings and 2 notes in the inputs of RUN.CTL\n") << check.err;
    }
  }
}

TEST(InputChecker, CheckAloneNeedsOneControlFileName) {
  Region r;
  // The type of the list is deduced from its first element, which is why only that one is spelled
  // out. One call has no name and the other has two, and both must end in the same message with
  // nothing on standard output.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--check"}, {"--check", "A", "B"}}) {
    const RunResult c = run_program(r.dir, args);
    EXPECT_EQ(c.status, 2);
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(c.err, "mirab65: --check needs the name of the run control file, and only that (see 'mirab65 --help')\n");
  }
}


// --format is an option of --check alone: text (the default) or json, every finding as one JSON
// document on standard output (read back in tests/check/json_test.py).
TEST(InputChecker, FormatIsAnOptionOfTheCheckAlone) {
  Region r;
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"--format", "xml", "--check", "RUN.CTL"}, 2, "mirab65: option --format needs text or json (see 'mirab65 --help')\n"},
      {{"--format", "json", "RUN.CTL"}, 2,
       "mirab65: option --format needs --check: it is the form of the checker's findings (see 'mirab65 --help')\n"},
      {{"--check", "--format=text", "RUN.CTL"}, 0, run_program(r.dir, {"--check", "RUN.CTL"}).err},
#if MIRAB65_HAVE_JSON
      {{"--check", "--format", "json", "RUN.CTL"}, 0, ""},
#else
      {{"--check", "--format", "json", "RUN.CTL"}, 2,
       "mirab65: option --format json: this build has no JSON writer (it was built without nlohmann-json)\n"},
#endif
  };
  for (const Case& c : cases) {
    const RunResult run = run_program(r.dir, c.args);
    EXPECT_EQ(run.status, c.status) << c.args[1];
    EXPECT_EQ(run.err, c.err) << c.args[1];
  }
#if MIRAB65_HAVE_JSON
  const RunResult json = run_program(r.dir, {"--check", "--format", "json", "RUN.CTL"});
  EXPECT_EQ(json.out.rfind("{\n  \"findings\": [", 0), 0u) << json.out;
  EXPECT_NE(json.out.find("\"severity\": \"note\""), std::string::npos) << json.out;
#endif
}

}  // namespace
}  // namespace mirab65::check_test
