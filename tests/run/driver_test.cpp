// The run driver through the real program in a directory of its own, and INOUT65 on a state:
// start-up checks, the console table, the stops and diagnostics, the file names and the scenario.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "control/control.h"
#include "run/driver.h"
#include "model/state.h"
#include "../support/region.h"
#include "../support/run_program.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65 {
namespace {

using testing::RunResult;
using testing::run_program;
using testing::TempDir;

// The banner opens with an empty line and goes out only once the start-up checks have passed: a
// run refused for its arguments or for QORVEX.CTL is expected without it, while a bad record
// inside RUN.CTL is reported after it.
const std::string kBanner =
    "\n"
    " *** MIRAB65 TRIP GENERATION\n"
    "\n"
    " +--------+---------+---------+\n"
    " |  AREA  |  YRALT  |  ZONES  |\n"
    " +--------+---------+---------+\n";
// The closing rule and its empty line mark a normal end. The tests for runs that stop early leave
// it out of the expected text, so a stray closing line makes them fail.
const std::string kClosing = " +--------+---------+---------+\n\n";

// A table row followed by its two empty lines.
std::string row(const std::string& area, const std::string& yralt, const std::string& zones) {
  // The codes go in as they stand, blanks included, and nothing is padded here. Callers pass
  // exactly 2, 3 and 4 characters, so a count of 5 is given as "   5"; the columns then come to 8,
  // 9 and 9 characters like the rules of the banner.
  return " |   " + area + "   |   " + yralt + "   |  " + zones + "   |\n\n\n";
}

// One group of seven run control records.
std::string group(const std::string& area, const std::string& yralt, const std::string& zonesi,
                  const std::string& zonesa, const std::string& separator) {
  return area + "\n" + yralt + "\n" + zonesi + "\n" + zonesa + "\n   1\nTEST REGION\n" + separator + "\n";
}

// A directory with a valid suite control file and profile; the run control file is the test's.
struct Region {
  // Every case makes its own Region, so a ZAP.TEM or PRODS file left by one run can't satisfy or
  // spoil the checks of the next.
  TempDir dir;
  // These two files let a run get past the checks that are not under test. A test then overwrites
  // or removes just one of them, so that the failure it sees has a single cause.
  Region() {
    dir.put("QORVEX.CTL", " FILEIN\nABC\n");
    dir.put("PROFILE.MAS", " SCENARIO\nBASE\n");
  }
  // RUN.CTL is written just before the run and passed as the only argument. Tests that need
  // another name, another argument count or no such file call run_program themselves.
  RunResult run(const std::string& control) {
    dir.put("RUN.CTL", control);
    return run_program(dir, {"RUN.CTL"});
  }
};

// ZAP.TEM is made once the start-up checks have passed, so it is there however the run ends after
// that, and a run that stops at start-up leaves none.
void expect_zap(const TempDir& dir) { EXPECT_TRUE(dir.has("ZAP.TEM")); }
void expect_no_zap(const TempDir& dir) { EXPECT_FALSE(dir.has("ZAP.TEM")); }

// ---------------------------------------------------------------------------------------------
// Whole runs

// The banner and table lines of a console text, without the lines the steps write.
std::string table_lines(const std::string& out) {
  // Lines are picked by their first characters, so empty lines and messages such as " SEPARATOR
  // CARD EXPECTED" drop out. A comparison through this function therefore proves the order and
  // content of the rows but not the spacing; tests that care about spacing compare r.out itself.
  std::string kept;
  size_t pos = 0;
  while (pos < out.size()) {
    size_t nl = out.find('\n', pos);
    // A last line without a line feed is taken up to the end of the text. Without this, nl + 1
    // would wrap from npos to 0 and the loop would start over for ever.
    if (nl == std::string::npos) nl = out.size();
    std::string line = out.substr(pos, nl - pos);
    if (line.rfind(" +", 0) == 0 || line.rfind(" |", 0) == 0 || line.rfind(" ***", 0) == 0) kept += line + "\n";
    pos = nl + 1;
  }
  return kept;
}

// The counts are numbers here but text in the run control group, and the two must agree for the
// alternative to run on the region written for it.
struct Alt {
  std::string area, yralt;
  int zonesi, zonesa;
};

// Covers the ways a run can end normally: a 99 separator, or the end of the file at the point
// where the first record of a new group would stand. Both give status 0 and one closing line.
TEST(RunDriver, AlternativesPrintOneRowEachAndTheClosingLineOnce) {
  struct Case {
    const char* what;
    std::string control;
    std::string out;
    std::vector<Alt> alternatives;
  };
  const Alt xy{"XY", "35A", 500, 500};
  // The ZONES column shows the first count: 500 and 600 print as 500. The separator "999" counts
  // as "99" because its third column is not looked at, and the GARBAGE record after a 99 would be
  // a faulty group if it were read.
  const Case cases[] = {
      {"one alternative ending with 99", group("XY", "35A", " 500", " 500", "99"), kBanner + row("XY", "35A", " 500") + kClosing, {xy}},
      {"two alternatives", group("XY", "35A", " 500", " 600", "") + group("XZ", "40B", "1234", "1300", "99"),
       kBanner + row("XY", "35A", " 500") + row("XZ", "40B", "1234") + kClosing,
       {{"XY", "35A", 500, 600}, {"XZ", "40B", 1234, 1300}}},
      {"Windows line ends", "XY\r\n35A\r\n 500\r\n 500\r\n   1\r\nTITLE\r\n99\r\n",
       kBanner + row("XY", "35A", " 500") + kClosing, {xy}},
      {"records after 99 are not read", group("XY", "35A", " 500", " 500", "99") + "GARBAGE\n",
       kBanner + row("XY", "35A", " 500") + kClosing, {xy}},
      {"file ends where an alternative is due", group("XY", "35A", " 500", " 500", "  "),
       kBanner + row("XY", "35A", " 500") + kClosing, {xy}},
      {"empty separator line", group("XY", "35A", " 500", " 500", ""), kBanner + row("XY", "35A", " 500") + kClosing, {xy}},
      {"empty run control file", "", kBanner + kClosing, {}},
      {"short zone count records", group("XY", "35A", "  5", "  5", "99"), kBanner + row("XY", "35A", "   5") + kClosing,
       {{"XY", "35A", 5, 5}}},
      {"separator read from columns 1-2 only", group("XY", "35A", " 500", " 500", "999"),
       kBanner + row("XY", "35A", " 500") + kClosing, {xy}},
  };
  for (const auto& c : cases) {
    Region region;
    // Only the alternatives that are expected to run get region files; the empty control file gets
    // none and still ends normally.
    for (const Alt& a : c.alternatives) testing::write_region(region.dir, a.area, a.yralt, a.zonesi, a.zonesa);
    RunResult r = region.run(c.control);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    // Both sides go through the filter because the steps write console lines of their own between
    // the rows.
    EXPECT_EQ(table_lines(r.out), table_lines(c.out)) << c.what;
    // The end is checked on the unfiltered text, as the filter would hide the empty line after the
    // closing rule. The size test comes first because the unsigned subtraction would wrap on a
    // shorter text.
    EXPECT_TRUE(r.out.size() >= kClosing.size() && r.out.compare(r.out.size() - kClosing.size(), kClosing.size(), kClosing) == 0)
        << c.what;
    EXPECT_TRUE(testing::only_warnings(r.err)) << c.what;
    expect_zap(region.dir);
  }
}

TEST(RunDriver, LongRunControlFileNameIsUsedWhole) {
  Region region;
  const std::string name = "A_RUN_CONTROL_FILE_WITH_A_LONG_NAME.CTL";  // 39 characters
  region.dir.put(name, group("XY", "35A", " 500", " 500", "99"));
  // A decoy under the first 32 characters of the name. If the name were cut to that length, the
  // run would open this one-record file and end with a read past the end instead of printing the
  // row.
  region.dir.put(name.substr(0, 32), "ZZ\n");
  testing::write_region(region.dir, "XY", "35A", 500, 500);
  RunResult r = run_program(region.dir, {name});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(table_lines(r.out), table_lines(kBanner + row("XY", "35A", " 500") + kClosing));
  expect_zap(region.dir);
}

// ---------------------------------------------------------------------------------------------
// Suite control file

const std::string kFileinMissing =
    " REGIONAL FILEIN INFO NOT FOUND FROM\n"
    " FILE QORVEX.CTL  --  CORRECT AND RERUN\n"
    " ABNORMAL STOP\n";

// These are reported stops: status 1, the message on the console and nothing on the error stream.
// An absent or cut-off file ends with status 2 and a diagnostic on the error stream instead.
TEST(RunDriver, SuiteControlFileWithoutANonBlankFileinCodeStops) {
  // The key must fill columns 2-9 as FILEIN and two blanks, in capitals, and the record after it
  // must have something in its first three columns. The last key in the file decides, so a good
  // code followed by a blank one still stops the run.
  const char* cases[] = {
      "",
      " OTHER\nABC\n",
      " FILEIN\n   \n",
      " FILEIN\n\n",
      " FILEIN\n  \r\n",
      "FILEIN\nABC\n",       // key in column 1
      " FILEINXX\nABC\n",    // columns 8-9 not blank
      " filein\nABC\n",
      " FILEIN\nABC\n FILEIN\n   \n",  // a later FILEIN record replaces the code
  };
  for (const char* ctl : cases) {
    Region region;
    region.dir.put("QORVEX.CTL", ctl);
    RunResult r = region.run(group("XY", "35A", " 500", " 500", "99"));
    EXPECT_EQ(r.status, 1) << ctl;
    EXPECT_EQ(r.out, kFileinMissing) << ctl;
    EXPECT_EQ(r.err, "") << ctl;
    expect_no_zap(region.dir);
  }
}

TEST(RunDriver, SuiteControlFileWithAFileinCodeAnywhereIsAccepted) {
  // One non-blank character among the three is enough, as " A " shows. Text from column 10 of the
  // key record and from column 4 of the code record has no effect, and a blank code is made good
  // by a later FILEIN record.
  const char* cases[] = {
      " FILEIN\nABC",
      " FILEIN\r\nABC\r\n",
      " OTHER\n FILEIN\n A \n OTHER\nXYZ\n",
      " FILEIN\n   \n FILEIN\nABC\n",
      " FILEIN  \nABC\n",
      " FILEIN  ignored\nABCDEF\n",
  };
  for (const char* ctl : cases) {
    Region region;
    region.dir.put("QORVEX.CTL", ctl);
    testing::write_region(region.dir, "XY", "35A", 5, 5);
    RunResult r = region.run(group("XY", "35A", "   5", "   5", "99"));
    EXPECT_EQ(r.status, 0) << ctl;
    EXPECT_EQ(table_lines(r.out), table_lines(kBanner + row("XY", "35A", "   5") + kClosing)) << ctl;
    expect_zap(region.dir);
  }
}

TEST(RunDriver, MissingSuiteControlFileIsADiagnosticNamingIt) {
  // A bare TempDir is used because Region would write the QORVEX.CTL whose absence is tested here.
  TempDir dir;
  dir.put("RUN.CTL", group("XY", "35A", " 500", " 500", "99"));
  RunResult r = run_program(dir, {"RUN.CTL"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("QORVEX.CTL"), std::string::npos) << r.err;
  expect_no_zap(dir);
}

TEST(RunDriver, FileinKeyAsTheLastRecordIsAReadPastTheEnd) {
  Region region;
  // The key is record 2, so the code would be record 3, and that is the line the diagnostic names.
  // A file that ends without the key is a different case, with status 1 and the three-line
  // message.
  region.dir.put("QORVEX.CTL", " OTHER\n FILEIN\n");
  RunResult r = region.run(group("XY", "35A", " 500", " 500", "99"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("QORVEX.CTL:3: read past the end"), std::string::npos) << r.err;
  expect_no_zap(region.dir);
}

// ---------------------------------------------------------------------------------------------
// Command line and run control file

TEST(RunDriver, AnythingButOneArgumentStopsWithTheCount) {
  struct Case {
    std::vector<std::string> args;
    // The count as the free-form writer prints an integer, right-aligned in 12 columns: eleven
    // blanks and one digit.
    const char* count;
  };
  const Case cases[] = {
      {{}, "           0"},
      {{"RUN.CTL", "RUN.CTL"}, "           2"},
      {{"A", "B", "C"}, "           3"},
  };
  for (const auto& c : cases) {
    Region region;
    // RUN.CTL is present and valid, so the number of arguments is the sole reason for the stop.
    region.dir.put("RUN.CTL", group("XY", "35A", " 500", " 500", "99"));
    RunResult r = run_program(region.dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, std::string("  Control file not specified\n  noargs =") + c.count + "\n");
    EXPECT_EQ(r.err, "");
    expect_no_zap(region.dir);
  }
}

TEST(RunDriver, MissingRunControlFileIsADiagnosticNamingIt) {
  Region region;
  // The empty console and the absence of ZAP.TEM show that the run control file is opened before
  // the banner is written.
  RunResult r = run_program(region.dir, {"NOSUCH.CTL"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("NOSUCH.CTL"), std::string::npos) << r.err;
  expect_no_zap(region.dir);
}

TEST(RunDriver, RunControlFileEndingInsideAGroupIsAReadPastTheEnd) {
  const std::string records[] = {"XY", "35A", " 500", " 500", "   1", "TITLE"};
  // The file ends after record k of the second group (k = 1..6): the first group has run.
  for (int k = 1; k <= 6; ++k) {
    std::string control = group("XY", "35A", " 500", " 500", "");
    for (int j = 0; j < k; ++j) control += records[j] + "\n";
    Region region;
    // Only the first alternative needs region files; the second never gets past its separator.
    testing::write_region(region.dir, "XY", "35A", 500, 500);
    RunResult r = region.run(control);
    std::string out = kBanner + row("XY", "35A", " 500");
    if (k == 6) out += row("XY", "35A", " 500");  // the row comes before the separator is read
    EXPECT_EQ(r.status, 2) << k;
    EXPECT_EQ(table_lines(r.out), table_lines(out)) << k;
    const std::string where = "RUN.CTL:" + std::to_string(7 + k + 1) + ": read past the end";
    EXPECT_NE(r.err.find(where), std::string::npos) << k << ": " << r.err;
    expect_zap(region.dir);
  }
}

TEST(RunDriver, ConversionErrorInTheRunControlFileNamesItsLine) {
  Region region;
  // The third character is a capital letter O, not a zero. The row needs the converted count, so
  // the console holds the banner alone.
  RunResult r = region.run(group("XY", "35A", " 5O0", " 500", "99"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, kBanner);
  EXPECT_NE(r.err.find("RUN.CTL:3: columns 1-4: ' 5O0' is not a whole number"), std::string::npos) << r.err;
  expect_zap(region.dir);
}

TEST(RunDriver, SeparatorOtherThanBlankOr99StopsAfterTheRow) {
  // Both columns must be blank or both must be 9. A single 9 beside a blank is refused, in either
  // column.
  for (const char* separator : {"9", "9 ", " 9", "XX", "00"}) {
    Region region;
    // No step of the alternative runs, so the missing profile is never looked for.
    std::remove((region.dir.path() / "PROFILE.MAS").c_str());
    RunResult r = region.run(group("XY", "35A", " 500", " 500", separator));
    EXPECT_EQ(r.status, 1) << separator;
    EXPECT_EQ(r.out, kBanner + row("XY", "35A", " 500") + " SEPARATOR CARD EXPECTED - FATAL DATA INPUT ERROR\n")
        << separator;
    EXPECT_TRUE(testing::only_warnings(r.err)) << separator;
    expect_zap(region.dir);
  }
}

TEST(RunDriver, SeparatorErrorInTheSecondAlternativeComesAfterTheFirstRan) {
  Region region;
  testing::write_region(region.dir, "XY", "35A", 500, 500);
  // The empty separator of the first group lets the run go on to the second, whose XX stops it
  // only after its own row is out.
  RunResult r = region.run(group("XY", "35A", " 500", " 500", "") + group("XZ", "40B", " 700", " 800", "XX"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(table_lines(r.out), table_lines(kBanner + row("XY", "35A", " 500") + row("XZ", "40B", " 700")));
  EXPECT_TRUE(region.dir.has("PRODS.XY"));  // the first alternative ran all its steps
  const std::string last = " |   XZ   |   40B   |   700   |\n\n\n SEPARATOR CARD EXPECTED - FATAL DATA INPUT ERROR\n";
  // The raw tail is compared because table_lines would drop both the message and the two empty
  // lines before it.
  EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last);
  expect_zap(region.dir);
}

// ---------------------------------------------------------------------------------------------
// Checks of INOUT65 seen from the console

const std::string kZoneCounts =
    " ZONESI AND ZONESA INFO PROBLEM FROM\n"
    " FILE TRIVOK.CTL  --  CORRECT AND RERUN\n"
    "\n"
    " POSSIBLE ERRORS --\n"
    " TRIVOK.CTL FILE NOT PRESENT\n"
    " ZONESI AND/OR ZONESA INFO NOT PRESENT\n"
    " ZONESI > ZONESA\n"
    "\n"
    "\n"
    " ABNORMAL STOP\n";

TEST(RunDriver, BlankYearAndAlternativeStopsWithThreeLines) {
  Region region;
  // The row with the blank code is printed first, since INOUT65 looks at the code only after the
  // driver has shown it.
  RunResult r = region.run(group("XY", "   ", " 500", " 500", "99"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, kBanner + row("XY", "   ", " 500") +
                       " FILEIN AND FILEOUT INFO NOT FOUND FROM\n"
                       " FILE TRIVOK.CTL  --  CORRECT AND RERUN\n"
                       " ABNORMAL STOP\n");
  EXPECT_TRUE(testing::only_warnings(r.err)) << r.err;
  expect_zap(region.dir);
}

TEST(RunDriver, InconsistentZoneCountsStopWithTheTenLines) {
  struct Case {
    const char* zonesi;
    const char* zonesa;
    const char* shown;
  };
  // A first count above the second and a zero on either side are refused alike. Blank count fields
  // read as 0, so the last case prints "   0" and stops in the same way.
  const Case cases[] = {
      {" 501", " 500", " 501"}, {" 500", "   0", " 500"}, {"   0", " 500", "   0"}, {"    ", "    ", "   0"}};
  for (const Case& c : cases) {
    Region region;
    RunResult r = region.run(group("XY", "35A", c.zonesi, c.zonesa, "99"));
    EXPECT_EQ(r.status, 1) << c.zonesi << "/" << c.zonesa;
    EXPECT_EQ(r.out, kBanner + row("XY", "35A", c.shown) + kZoneCounts) << c.zonesi << "/" << c.zonesa;
    expect_zap(region.dir);
  }
}

TEST(RunDriver, MissingProfileIsADiagnosticNamingIt) {
  Region region;
  std::remove((region.dir.path() / "PROFILE.MAS").c_str());
  RunResult r = region.run(group("XY", "35A", " 500", " 500", "99"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, kBanner + row("XY", "35A", " 500"));
  EXPECT_NE(r.err.find("PROFILE.MAS"), std::string::npos) << r.err;
  expect_zap(region.dir);
}

TEST(RunDriver, ScenarioKeyAsTheLastProfileRecordIsAReadPastTheEnd) {
  Region region;
  region.dir.put("PROFILE.MAS", " BALATTR\n1\n SCENARIO\r\n");
  RunResult r = region.run(group("XY", "35A", " 500", " 500", "99"));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, kBanner + row("XY", "35A", " 500"));
  EXPECT_NE(r.err.find("PROFILE.MAS:4: read past the end"), std::string::npos) << r.err;
  expect_zap(region.dir);
}

// ---------------------------------------------------------------------------------------------
// INOUT65 on a state

struct Inout {
  TempDir dir;
  std::ostringstream console;
  // The state takes the directory and the console when it is built, so both must be declared above
  // it: members are initialised in the order of their declaration.
  State s{dir.path(), console};
  Inout() {
    dir.put("PROFILE.MAS", " SCENARIO\nBASE\n");
    s.alt.AREA = "XY";
    s.alt.YRALT = "35A";
    s.alt.ZONESI = 500;
    s.alt.ZONESA = 500;
  }
};

// The order here must match the expected list in the test below, since the two are compared
// position by position.
std::vector<std::string> names(const AltFiles& f) {
  return {f.FZDATA1B, f.FZDATA2, f.FZDATA3B, f.FZDATA4B, f.FSCHOOL, f.FSTP60, f.FPBSCH,
          f.FA1DECK,  f.FGEN,    f.FGRATEB,  f.FPRODS,   f.FATTRS,  f.FSCHERR, f.FAT};
}

TEST(INOUT65, BuildsTheFourteenFileNamesAsTwelveCharacterFields) {
  Inout t;
  INOUT65(t.s);
  // The codes XY and 35A go into fixed patterns and blanks fill the rest up to 12. The last name
  // takes just the first two characters of the year code, giving ATXY_35.DAT.
  const std::vector<std::string> expected = {
      "ZDATA1B.35A ", "ZDATA2XY.TEM", "ZDATA3B.35A ", "ZDATA4B.35A ", "SCHOOL.35A  ", "STP60XY.SYN ", "PBSCH.XY    ",
      "A1DECK.XY   ", "GENXY.OUT   ", "GRATEBXY.SYN", "PRODS.XY    ", "ATTRS.XY    ", "SCHOOLXY.ERR", "ATXY_35.DAT "};
  EXPECT_EQ(names(t.s.files), expected);
  EXPECT_EQ(file_name(t.s.files.FZDATA1B), "ZDATA1B.35A");
  EXPECT_EQ(file_name(t.s.files.FGRATEB), "GRATEBXY.SYN");
  EXPECT_EQ(t.console.str(), "");
}

TEST(INOUT65, BlanksInsideTheCodesArePartOfTheNames) {
  Inout t;
  // Blanks at the end of a code survive where more text follows, as in "ZDATA2X .TEM", but
  // file_name removes them at the end of a name: "PBSCH.X " and its padding become "PBSCH.X".
  t.s.alt.AREA = "X ";
  t.s.alt.YRALT = " 5 ";
  INOUT65(t.s);
  EXPECT_EQ(t.s.files.FZDATA1B, "ZDATA1B. 5  ");
  EXPECT_EQ(file_name(t.s.files.FZDATA1B), "ZDATA1B. 5");
  EXPECT_EQ(file_name(t.s.files.FZDATA2), "ZDATA2X .TEM");
  EXPECT_EQ(file_name(t.s.files.FPBSCH), "PBSCH.X");
  EXPECT_EQ(file_name(t.s.files.FAT), "ATX _ 5.DAT");
}

TEST(INOUT65, NamesAreRebuiltForEveryAlternative) {
  Inout t;
  INOUT65(t.s);
  t.s.alt.AREA = "AB";
  t.s.alt.YRALT = "40C";
  // The second call works on the state the first one filled, so a name that was only set when
  // empty would still carry XY or 35A.
  INOUT65(t.s);
  EXPECT_EQ(file_name(t.s.files.FZDATA1B), "ZDATA1B.40C");
  EXPECT_EQ(file_name(t.s.files.FSCHERR), "SCHOOLAB.ERR");
  EXPECT_EQ(file_name(t.s.files.FAT), "ATAB_40.DAT");
}

TEST(INOUT65, ScenarioIsTheValueAfterTheLastScenarioKey) {
  struct Case {
    const char* profile;
    const char* scen;
  };
  // The value is the first eight columns of the record after the key, padded or cut to fit. An
  // empty value record gives eight blanks, whereas BASE is used only when no key is found.
  const Case cases[] = {
      {"", "BASE    "},
      {" BALATTR\n1\n", "BASE    "},
      {" SCENARIO\nALT2\n", "ALT2    "},
      {" SCENARIO\r\nALT2\r\n", "ALT2    "},
      {" SCENARIO\nALT1\n OTHER\nX\n SCENARIO\nALT2\n", "ALT2    "},
      {" SCENARIO\nALTERNATIVE\n", "ALTERNAT"},
      {" SCENARIO\n\n", "        "},
      {" SCENARIO\n  FUTURE\n", "  FUTURE"},
      {"SCENARIO\nALT2\n", "BASE    "},  // key in column 1 is not a key
      // The record after a key is its value, never itself a key.
      {" SCENARIO\n SCENARIO\n", " SCENARI"},
  };
  for (const auto& c : cases) {
    Inout t;
    // A value from before the call, eight characters long, shows that the default is really
    // assigned and that no part of the old text stays behind.
    t.s.SCEN = "LEFTOVER";
    t.dir.put("PROFILE.MAS", c.profile);
    INOUT65(t.s);
    EXPECT_EQ(t.s.SCEN, c.scen) << c.profile;
  }
}

TEST(INOUT65, ZoneCountsAreCheckedAfterTheProfileIsRead) {
  struct Case {
    int zonesi, zonesa;
    bool stops;
  };
  // Equal counts are accepted, and 6000 shows that no upper limit is applied at that size. The
  // zero and reversed cases must throw after writing the full message.
  const Case cases[] = {{500, 500, false}, {1, 5000, false}, {6000, 6000, false}, {501, 500, true},
                        {500, 0, true},    {0, 500, true},   {0, 0, true}};
  for (const auto& c : cases) {
    Inout t;
    t.s.alt.ZONESI = c.zonesi;
    t.s.alt.ZONESA = c.zonesa;
    if (c.stops) {
      EXPECT_THROW(INOUT65(t.s), FatalStop) << c.zonesi << "/" << c.zonesa;
      EXPECT_EQ(t.console.str(), kZoneCounts);
    } else {
      EXPECT_NO_THROW(INOUT65(t.s)) << c.zonesi << "/" << c.zonesa;
    }
  }
  // With the profile missing the diagnostic about it comes first.
  Inout t;
  // Two faults at once: the counts are inconsistent and the profile is gone. Getting a Diagnostic
  // and not a FatalStop proves which check runs first.
  t.s.alt.ZONESI = 501;
  std::remove((t.dir.path() / "PROFILE.MAS").c_str());
  EXPECT_THROW(INOUT65(t.s), Diagnostic);
}

TEST(INOUT65, BlankYearAndAlternativeStopsBeforeTheProfileIsOpened) {
  Inout t;
  std::remove((t.dir.path() / "PROFILE.MAS").c_str());
  // Here too the profile is gone, but the blank code wins. With the test above this fixes the
  // order: year code, then profile, then zone counts.
  t.s.alt.YRALT = "   ";
  EXPECT_THROW(INOUT65(t.s), FatalStop);
  EXPECT_EQ(t.console.str(),
            " FILEIN AND FILEOUT INFO NOT FOUND FROM\n"
            " FILE TRIVOK.CTL  --  CORRECT AND RERUN\n"
            " ABNORMAL STOP\n");
}

}  // namespace
}  // namespace mirab65
