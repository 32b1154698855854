// The input checker: slips in copies of the example region, each found with its file and line by
// --check and before a run, a run that stays what it is without the checker, and no finding on
// good data.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check/check.h"
#include "check/findings.h"
#include "check/records.h"
#include "../support/example_region.h"
#include "../support/run_program.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65 {
namespace {

namespace fs = std::filesystem;
using testing::lf_lines;
using testing::RunResult;
using testing::run_program;
using testing::TempDir;


// A copy of the example region.
struct Region {
  TempDir dir;
  Region() { testing::copy_example_region(dir.path()); }
  // Changes the lines of a file (its lines end with LF).
  void edit(const std::string& name, const std::function<void(std::vector<std::string>&)>& change) const {
    std::vector<std::string> lines = lf_lines(dir.get(name));
    change(lines);
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    dir.put(name, text);
  }
  // Every file of the directory with its contents, the report's clock line aside.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      std::string text = dir.get(name);
      if (name.rfind("GEN", 0) == 0) {
        std::vector<std::string> lines = lf_lines(text);
        if (lines.size() > 19) lines[18] = "(clock)";
        text.clear();
        for (const auto& l : lines) text += l + "\n";
      }
      all[name] = text;
    }
    return all;
  }
};

using Edit = std::function<void(const Region&)>;

struct Slip {
  const char* what;
  Edit edit;
  std::vector<std::string> warnings;  // each must stand in one warning line: "FILE:LINE: words" or "FILE: words"
};

// Replaces line n (from 1) of a file.
Edit set_line(const char* name, size_t n, std::string text) {
  return [=](const Region& r) { r.edit(name, [&](std::vector<std::string>& l) { l.at(n - 1) = text; }); };
}
Edit change_line(const char* name, size_t n, std::function<void(std::string&)> change) {
  return [=](const Region& r) { r.edit(name, [&](std::vector<std::string>& l) { change(l.at(n - 1)); }); };
}

const std::vector<Slip>& slips() {
  static const std::vector<Slip> list = {
      {"blank line in the special generator file", set_line("ZDATA3B.35A", 5, ""),
       {"ZDATA3B.35A:5: a blank line ends the reading of the file here: the 4 special generators and 1 airport record "
        "after it are never read"}},
      {"auto ownership file saved with a trailing blank line",
       [](const Region& r) { r.edit("aown_XY.csv", [](std::vector<std::string>& l) { l.push_back(""); }); },
       {"aown_XY.csv:11: a blank line: the run takes it as the record of internal zone 11"}},
      {"one extra digit in a household record", change_line("ZDATA1B.35A", 5, [](std::string& l) { l.insert(20, "1"); }),
       {"ZDATA1B.35A:5: columns 70-78 of the household record are not read but hold '0'",
        "ZDATA1B.35A:5: the line runs to column 142, beyond the 141 columns of the household record",
        "ZDATA1B.35A:5: zone 5: 8.2 persons per household, far above the region's"}},
      {"employment line shifted by one column after its zone number",
       change_line("ZDATA2XY.TEM", 7, [](std::string& l) { l.insert(8, " "); }),
       {"ZDATA2XY.TEM:7: columns 47-55 of the employment record are not read but hold '0'",
        "ZDATA2XY.TEM:7: the line runs to column 57"}},
      {"fewer internal zones in the run control file than zone records", set_line("RUN.CTL", 3, "  30"),
       {"ZDATA1B.35A:31: 6 records follow the 30 that the run control file gives as internal zones of alternative XY 35A: "
        "they are never read; 6 of them are for zones from 31, an external station of this alternative without a "
        "station record: they get no trips",
        "ZDATA3B.35A:11: the airport's zone 34 is not an internal zone of alternative XY 35A",
        "ZDATA4B.35A: 6 external stations have no record (first: zone 31 of 31-39): they get no trips"}},
      {"tab typed into a household record",
       change_line("ZDATA1B.35A", 7, [](std::string& l) { l.replace(20, 2, "\t"); }),
       {"ZDATA1B.35A:7: a tab in column 21, in the field of columns 19-24 (a whole number)"}},
      {"two files missing, one of them there in lower case",
       [](const Region& r) {
         fs::rename(r.dir.path() / "ZDATA1B.35A", r.dir.path() / "zdata1b.35a");
         fs::remove(r.dir.path() / "SCHOOL.40B");
       },
       {"ZDATA1B.35A: alternative XY 35A needs this file, which is missing (found zdata1b.35a; names are "
        "case-sensitive here)",
        "SCHOOL.40B: alternative XY 40B needs this file, which is missing"}},
      {"bad record in the third alternative of the run control file",
       [](const Region& r) {
         r.edit("RUN.CTL", [](std::vector<std::string>& l) {
           l.at(13) = "  ";
           for (const char* s : {"XY", "40B", " 3X8", "  41", " 401", "THIRD", "99"}) l.push_back(s);
         });
       },
       {"RUN.CTL:17: columns 1-4: ' 3X8' is not a whole number: the run will stop here"}},
      {"zones out of order in the area-type file", set_line("ATXY_35.DAT", 1, "  40      1  5"),
       {"ATXY_35.DAT:1: zone 40 is beyond the 36 internal zones of alternative XY 35A, so the reading of the file "
        "stops here"}},
      {"a station record for an internal zone", change_line("ZDATA4B.35A", 3, [](std::string& l) { l.replace(4, 4, "  17"); }),
       {"ZDATA4B.35A:3: zone 17 is an internal zone of alternative XY 35A: the record replaces the productions and "
        "attractions the model made for it"}},
      {"auto ownership record of another zone", change_line("aown_XY.csv", 3, [](std::string& l) { l.replace(7, 5, "    4"); }),
       {"aown_XY.csv:3: the record holds zone 4 but the run applies it to internal zone 3"}},
      {"auto ownership shares typed as percentages",
       change_line("aown_XY.csv", 2, [](std::string& l) { l.replace(16, 7, "40.2100"); }),
       {"aown_XY.csv:2: the shares of households without children add up to 40.81, far from 1"}},
      {"more workers than persons", change_line("ZDATA1B.35A", 9, [](std::string& l) { l.replace(36, 6, "  9999"); }),
       {"ZDATA1B.35A:9: zone 9: more workers"}},
      {"the base scenario in the profile of a future year",
       [](const Region& r) {
         r.edit("PROFILE.MAS", [](std::vector<std::string>& l) { l.at(4) = "BASE"; });
       },
       {"STP60XY.SYN: 28 zones with households (first: zone 1) take their seed from the reference record with their "
        "own number (scenario BASE), which holds no households"}},
      {"no attraction rates for an area type in use",
       [](const Region& r) {
         r.edit("GRATEBXY.SYN", [](std::vector<std::string>& l) {
           for (std::string& s : l)
             if (s.size() > 9 && s[0] == 'A' && s.substr(7, 3) == "  0") s = "C " + s;
         });
       },
       {"ZDATA2XY.TEM:34: zone 34 has 1010 jobs, but the rate file gives no attraction rates for its area type 0"}},
      {"no V records in the rate file",
       [](const Region& r) {
         r.edit("GRATEBXY.SYN", [](std::vector<std::string>& l) {
           for (std::string& s : l)
             if (!s.empty() && s[0] == 'V') s = "C " + s;
         });
       },
       {"GRATEBXY.SYN: the file has no V record"}},
      {"reference number between 4000 and 9000", change_line("STP60XY.SYN", 3, [](std::string& l) { l.replace(26, 4, "4321"); }),
       {"STP60XY.SYN:3: reference number 4321 is above 4000"}},
      {"a character in a count of the reference file", change_line("STP60XY.SYN", 4, [](std::string& l) { l[100] = 'O'; }),
       {"STP60XY.SYN:4: columns 101-110: 'O        0' is not a whole number: the run stops on it"}},
      {"households and vehicles fields run into each other",
       change_line("ZDATA1B.35A", 6, [](std::string& l) { l.replace(12, 12, "123456123456"); }),
       {"ZDATA1B.35A:6: columns 13-18 and 19-24 run into each other"}},
      {"missing station between the internal zones and the last",
       [](const Region& r) { r.edit("ZDATA4B.35A", [](std::vector<std::string>& l) { l.erase(l.begin() + 3); }); },
       {"ZDATA4B.35A: 1 external station has no record (first: zone 38 of 37-39): it gets no trips"}},
  };
  return list;
}

// Whether one line of `err` is a warning holding `want` right after "mirab65: warning: ".
bool warned(const std::string& err, const std::string& want) {
  for (const std::string& line : lf_lines(err))
    if (line.rfind("mirab65: warning: " + want, 0) == 0) return true;
  return false;
}

TEST(InputChecker, EachSlipIsFoundWithItsPlaceAndTheRunStaysAsWithoutTheChecker) {
  for (const Slip& s : slips()) {
    SCOPED_TRACE(s.what);
    Region checked, plain, alone;
    for (Region* r : {&checked, &plain, &alone}) s.edit(*r);
    const auto inputs = alone.files();

    const RunResult c = run_program(alone.dir, {"--check", "RUN.CTL"});
    EXPECT_EQ(c.status, 1);
    for (const std::string& w : s.warnings) EXPECT_TRUE(warned(c.err, w)) << "no warning " << w << " in:\n" << c.err;
    EXPECT_TRUE(testing::only_warnings(c.err)) << c.err;
    EXPECT_NE(c.out.find(" in the inputs of RUN.CTL\n"), std::string::npos) << c.out;
    EXPECT_EQ(alone.files(), inputs) << "--check wrote a file";

    const RunResult with = run_program(checked.dir, {"RUN.CTL"});
    const RunResult without = run_program(plain.dir, {"--no-check", "RUN.CTL"});
    EXPECT_EQ(with.status, without.status);
    EXPECT_EQ(with.out, without.out);
    EXPECT_EQ(checked.files(), plain.files());
    for (const std::string& w : s.warnings) EXPECT_TRUE(warned(with.err, w)) << "no warning before the run: " << w;
    // Warnings first, then what the run itself writes there; the directory is the run's own.
    std::string own = without.err;
    const std::string dir = plain.dir.path().string(), other = checked.dir.path().string();
    for (size_t at; (at = own.find(dir)) != std::string::npos;) own.replace(at, dir.size(), other);
    EXPECT_TRUE(with.err.size() >= own.size() && with.err.compare(with.err.size() - own.size(), std::string::npos, own) == 0)
        << with.err;
  }
}

TEST(InputChecker, TheExampleRegionHasNoFinding) {
  Region r;
  const RunResult c = run_program(r.dir, {"--check", "RUN.CTL"});
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.err, "");
  EXPECT_EQ(c.out, "mirab65: no findings in the inputs of RUN.CTL\n");
}

TEST(InputChecker, CheckAloneNeedsOneControlFileName) {
  Region r;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--check"}, {"--check", "A", "B"}}) {
    const RunResult c = run_program(r.dir, args);
    EXPECT_EQ(c.status, 2);
    EXPECT_EQ(c.out, "");
    EXPECT_EQ(c.err, "mirab65: --check needs the name of the run control file, and only that (see 'mirab65 --help')\n");
  }
}

// ---------------------------------------------------------------------------------------------
// Findings and records

TEST(Findings, AFewOfAKindPerFileThenOneLineThatCountsTheRest) {
  check::Findings f;
  for (int n = 1; n <= 7; ++n) f.add("A.TXT", n, "tab", "tab " + std::to_string(n));
  f.add("B.TXT", 1, "tab", "tab in another file");
  f.add("A.TXT", 9, "blank-line", "another kind");
  f.add("A.TXT", 1, "tab", "tab 1");  // met again, as in a file two alternatives read
  const check::Report r = f.report();
  EXPECT_EQ(r.total, 9);
  std::vector<std::string> lines;
  for (const check::Finding& x : r.findings) lines.push_back(x.text());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "mirab65: warning: A.TXT:1: tab 1", "mirab65: warning: A.TXT:2: tab 2",
                       "mirab65: warning: A.TXT:3: tab 3",
                       "mirab65: warning: A.TXT: and 4 more like the one above in this file",
                       "mirab65: warning: B.TXT:1: tab in another file", "mirab65: warning: A.TXT:9: another kind"}));
  EXPECT_EQ(r.in_file("A.TXT"), 8);
  EXPECT_EQ(r.in_file("B.TXT"), 1);
}

TEST(RecordColumns, EachCheckOnASmallLayout) {
  const Layout layout("I4,2X,I3,I3,F5.1");  // columns 1-4, 7-9, 10-12, 13-17; 5-6 not read
  const check::RecordColumns columns({&layout}, "test record");
  struct Case {
    const char* line;
    const char* finding;  // "" for none
  };
  const Case cases[] = {
      {"   1   12 34  1.5", ""},
      {"   1   12 34  1.5   ", ""},  // blanks beyond the record
      {"   1   12 34", ""},           // a short line
      {"   1\t  12 34  1.5", "T.TXT:3: a tab in column 5, which no field reads"},
      {"   1 x 12 34  1.5", "T.TXT:3: columns 5-6 of the test record are not read but hold ' x'"},
      {"   1   12 34  1.5 9", "T.TXT:3: the line runs to column 19, beyond the 17 columns of the test record; columns 18-19 (' 9')"},
      {"   1  123456  1.5", "T.TXT:3: columns 7-9 and 10-12 run into each other ('123456')"},
  };
  for (const Case& c : cases) {
    check::Findings f;
    columns.check(f, Where{"T.TXT", 3}, c.line);
    const check::Report r = f.report();
    if (std::string(c.finding).empty()) {
      EXPECT_EQ(r.total, 0) << c.line << ": " << (r.findings.empty() ? "" : r.findings[0].text());
    } else {
      ASSERT_EQ(r.total, 1) << c.line;
      EXPECT_EQ(r.findings[0].text().rfind(std::string("mirab65: warning: ") + c.finding, 0), 0u) << r.findings[0].text();
    }
  }
  // A field that does not convert: the run's own words, and the place.
  check::Findings f;
  EXPECT_FALSE(columns.converts(f, Where{"T.TXT", 4}, "   1   1x 34  1.5"));
  EXPECT_TRUE(columns.converts(f, Where{"T.TXT", 5}, "  -1   12 34  1.5"));
  ASSERT_EQ(f.report().total, 1);
  EXPECT_EQ(f.report().findings[0].text(),
            "mirab65: warning: T.TXT:4: columns 7-9: ' 1x' is not a whole number: the run will stop here with this as its "
            "diagnostic (exit status 2)");
}

}  // namespace
}  // namespace mirab65
