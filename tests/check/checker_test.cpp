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
  std::vector<std::string> notes = {};  // likewise in a note line; a slip of notes alone ends --check with 0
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
       {"ZDATA1B.35A:5: columns 19-24 of the household record hold '  1 35', one number with a blank inside, which the "
        "run reads as 135",
        "ZDATA1B.35A:5: zone 5: 8.2 persons per household, far above the region's"}},
      {"employment line shifted by one column after its zone number",
       change_line("ZDATA2XY.TEM", 7, [](std::string& l) { l.insert(8, " "); }),
       {"ZDATA2XY.TEM:7: columns 15-20 of the employment record hold",
        "ZDATA2XY.TEM:7: from columns 15-20 on, the line's characters stand 1 column to the right of where the file's "
        "other lines have them"}},
      {"1299 typed 12990: a digit too many in a households field",
       change_line("ZDATA1B.35A", 4, [](std::string& l) { l.replace(12, 6, "  7640"); }),
       {"ZDATA1B.35A:4: zone 4: 7640 households without children, far above the region's other zones",
        "ZDATA1B.35A:4: zone 4, households without children: 7640 households but 1270 persons, fewer than one a "
        "household"}},
      {"rate record typed two columns to the right, its unused last rate left off",
       set_line("GRATEBXY.SYN", 7, "P     2     0     0   0.360 0.530 0.700 0.870"),
       {"GRATEBXY.SYN:7: columns 27-32 of the P record hold '0 0.53', one number with a blank inside"}},
      {"optional auto ownership file saved in upper case",
       [](const Region& r) { fs::rename(r.dir.path() / "aown_XY.csv", r.dir.path() / "AOWN_XY.CSV"); },
       {"aown_XY.csv: alternative XY 35A reads this file when it is there; it is not, but AOWN_XY.CSV is (names are "
        "case-sensitive here)"}},
      {"a zone sent to a grade school that has no enrollment",
       change_line("SCHOOL.35A", 3, [](std::string& l) { l.replace(4, 6, "     4"); }),
       {"SCHOOL.35A:3: zone 3 is sent to the grade school in zone 4, but no grade school stands there"}},
      {"tabs on many lines: every one counted at once",
       [](const Region& r) {
         r.edit("ZDATA2XY.TEM", [](std::vector<std::string>& l) {
           for (size_t k = 0; k < 20; ++k) l.at(k).replace(0, 1, "\t");
         });
       },
       {"ZDATA2XY.TEM:1: a tab in column 1", "ZDATA2XY.TEM:3: a tab in column 1",
        "ZDATA2XY.TEM: and 17 more like the one above in this file"}},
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
       {"ZDATA1B.35A:9: zone 9, households without children: more workers (9999) than persons (2204)"}},
      {"the base scenario in the profile of a future year",
       [](const Region& r) {
         r.edit("PROFILE.MAS", [](std::vector<std::string>& l) { l.at(4) = "BASE"; });
       },
       {"STP60XY.SYN: 29 zones with households (first: zone 1) take their seed from the reference record with their "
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
       {"STP60XY.SYN:4: columns 101-110: 'O        0' is not a whole number: the run will stop on it"}},
      {"households and vehicles fields run into each other",
       change_line("ZDATA1B.35A", 6, [](std::string& l) { l.replace(12, 12, "123456123456"); }),
       {"ZDATA1B.35A:6: columns 13-18 and 19-24 run into each other"}},
      {"a reference number typed wrong, of which the reference file holds no record",
       change_line("ZDATA1B.35A", 12, [](std::string& l) { l.replace(6, 6, "   112"); }),
       {"ZDATA1B.35A:12: zone 12: reference zone 112 has no record in STP60XY.SYN: the zone takes the seed of "
        "reference zone 0 (the console says \"not in STP, reset to 0\"); check the number"}},
      {"a digit after the last count of a reference record", change_line("STP60XY.SYN", 6, [](std::string& l) { l += "7"; }),
       {"STP60XY.SYN:6: the last count (columns 1781-1790) runs on into column 1791"}},
      {"a tab in the label of a reference record", change_line("STP60XY.SYN", 7, [](std::string& l) { l[10] = '\t'; }),
       {"STP60XY.SYN:7: a tab in column 11"}},
      {"missing station between the internal zones and the last",
       [](const Region& r) { r.edit("ZDATA4B.35A", [](std::vector<std::string>& l) { l.erase(l.begin() + 3); }); },
       {"ZDATA4B.35A: 1 external station has no record (first: zone 38 of 37-39): it gets no trips"}},
      {"an attraction rate record deleted",
       [](const Region& r) {
         r.edit("GRATEBXY.SYN", [](std::vector<std::string>& l) { l.erase(l.begin() + 110); });  // A 1 at area type 2
       },
       {"GRATEBXY.SYN:97: the file has attraction (A) records of purpose 1 at other area types but none at area type 2, "
        "which 15 zones have (first: zone 4): they get no attractions of purpose 1"}},
      {"a production rate typed with its point one place to the right (1.220 as 12.20)",
       change_line("GRATEBXY.SYN", 5, [](std::string& l) { l.replace(26, 6, " 12.20"); }),
       {"GRATEBXY.SYN:5: the rate 12.200 in columns 27-32 (purpose 1, children class 0, autos 0) is about ten times the "
        "rates beside it in its table (1.280 to 2.360): a point typed one place to the right? The run takes it as it "
        "stands; write 1.220 if that was meant"}},
      {"an attraction rate typed with its point one place to the left",
       change_line("GRATEBXY.SYN", 112, [](std::string& l) { l.replace(17, 6, " 0.324"); }),
       {"GRATEBXY.SYN:112: the rate 0.324 in columns 18-23 (purpose 2, area type 2) is about a tenth of the rates beside "
        "it in its table (2.160 to 3.960)"}},
      {"a special generator's percentage typed 130 for 30",
       change_line("ZDATA3B.35A", 3, [](std::string& l) { l.replace(22, 3, "130"); }),
       {"ZDATA3B.35A:3: the generator's percentages by purpose (columns 17-52) add up to 200, far from 100: the run "
        "applies each to the generator's 4000 trips as it stands, and so makes 200% of them"}},
      {"an external station's percentages adding to 110, and its auto shares to 90",
       [](const Region& r) {
         change_line("ZDATA4B.35A", 4, [](std::string& l) { l.replace(17, 3, " 17"); })(r);
         change_line("ZDATA4B.35A", 5, [](std::string& l) { l.replace(101, 3, " 73"); })(r);
       },
       {"ZDATA4B.35A:4: station 38's production percentages by purpose (columns 15-50) add up to 110",
        "ZDATA4B.35A:5: station 39's shares of home-based work trips by autos (columns 96-104) add up to 90"}},
      {"a line deleted in the middle of the area-type file: a note",
       [](const Region& r) { r.edit("ATXY_35.DAT", [](std::vector<std::string>& l) { l.erase(l.begin() + 8); }); },
       {},
       {"ATXY_35.DAT:9: zone 8 is not listed between zone 7 (line 8) and zone 9: it takes area type 5 and keeps the "
        "terminal code of the alternative before (0 in the first)"}},
      {"the run control file's internal zone count typed one column to the right", set_line("RUN.CTL", 3, "   36"),
       {"RUN.CTL:3: the count of internal zones is read from columns 1-4 alone ('   3'), and '6' follows in column 5 on: "
        "the run reads 3; write the count right-aligned in columns 1-4",
        "RUN.CTL:3: alternative XY 35A has 3 internal zones, but ZDATA1B.35A holds 36 household records (one a zone)"}},
      {"the separator typed one column to the right", set_line("RUN.CTL", 14, " 99"),
       {"RUN.CTL:14: the separator is ' 9', neither blank nor \"99\""}},
      {"a byte-order mark at the start of the household file",
       change_line("ZDATA1B.35A", 1, [](std::string& l) { l.insert(0, "\xEF\xBB\xBF"); }),
       {"ZDATA1B.35A:1: the file begins with a UTF-8 byte-order mark (the three bytes EF BB BF that some Windows editors "
        "write at the start of a file): the run reads them as three characters at the start of line 1"}},
      {"a byte-order mark at the start of the run control file",
       change_line("RUN.CTL", 1, [](std::string& l) { l.insert(0, "\xEF\xBB\xBF"); }),
       {"RUN.CTL:1: the file begins with a UTF-8 byte-order mark"}},
      {"a byte-order mark before the rate file's first comment: a note",
       change_line("GRATEBXY.SYN", 1, [](std::string& l) { l.insert(0, "\xEF\xBB\xBF"); }), {},
       {"GRATEBXY.SYN:1: the file begins with a UTF-8 byte-order mark"}},
      {"special generators that attract more non-home-based trips than the region makes",
       change_line("ZDATA3B.35A", 7, [](std::string& l) { l.replace(10, 6, "999999"); }),
       {"ZDATA3B.35A:7: the special generators attract 150650 NHBW trips (purpose 7) in alternative XY 35A, more than"}},
  };
  return list;
}

// Whether every line of `err` is a warning or a note.
bool warnings_and_notes(const std::string& err) {
  for (const std::string& line : lf_lines(err))
    if (line.rfind("mirab65: warning: ", 0) != 0 && line.rfind("mirab65: note: ", 0) != 0) return false;
  return true;
}

// Whether one line of `err` is a warning holding `want` right after "mirab65: warning: ".
bool warned(const std::string& err, const std::string& want) {
  for (const std::string& line : lf_lines(err))
    if (line.rfind("mirab65: warning: " + want, 0) == 0) return true;
  return false;
}

// Whether one line of `err` is a note holding `want` right after "mirab65: note: ".
bool noted(const std::string& err, const std::string& want) {
  for (const std::string& line : lf_lines(err))
    if (line.rfind("mirab65: note: " + want, 0) == 0) return true;
  return false;
}

TEST(InputChecker, EachSlipIsFoundWithItsPlaceAndTheRunStaysAsWithoutTheChecker) {
  for (const Slip& s : slips()) {
    SCOPED_TRACE(s.what);
    Region checked, plain, alone;
    for (Region* r : {&checked, &plain, &alone}) s.edit(*r);
    const auto inputs = alone.files();

    const RunResult c = run_program(alone.dir, {"--check", "RUN.CTL"});
    EXPECT_EQ(c.status, s.warnings.empty() ? 0 : 1);
    for (const std::string& w : s.warnings) EXPECT_TRUE(warned(c.err, w)) << "no warning " << w << " in:\n" << c.err;
    for (const std::string& n : s.notes) EXPECT_TRUE(noted(c.err, n)) << "no note " << n << " in:\n" << c.err;
    EXPECT_TRUE(warnings_and_notes(c.err)) << c.err;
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
    // Beside the run, where it takes the reference-zone file from the run's own reading, the
    // checker finds what it finds alone.
    std::string alone_warnings;
    for (const std::string& line : lf_lines(c.err))
      if (line.rfind("mirab65: warning: ", 0) == 0) alone_warnings += line + "\n";
    if (with.err.size() >= own.size()) {
      EXPECT_EQ(with.err.substr(0, with.err.size() - own.size()), alone_warnings);
    }
  }
}

// The example region's 2040 area-type file leaves out zone 36 on purpose: worth a note, no more.
TEST(InputChecker, TheExampleRegionHasNoWarning) {
  Region r;
  const RunResult c = run_program(r.dir, {"--check", "RUN.CTL"});
  EXPECT_EQ(c.status, 0);
  EXPECT_EQ(c.err, "mirab65: note: ATXY_40.DAT:36: zone 36 is not listed between zone 35 (line 35) and zone 37: it takes "
                   "area type 5 and keeps the terminal code of the alternative before (0 in the first), as zones the file "
                   "leaves out do; a deleted line?\n");
  EXPECT_EQ(c.out, "mirab65: no findings and 1 note in the inputs of RUN.CTL\n");
}

// The checker reads beside the run, but its warnings still come before anything the run writes:
// on one stream, as on a terminal, the run with the checker is its warnings followed by the run
// without it, whether the run completes, stops on the data or stops with a diagnostic.
TEST(InputChecker, ItsWarningsComeFirstOnAStreamSharedWithTheConsole) {
  const Edit cases[] = {
      change_line("ZDATA1B.35A", 9, [](std::string& l) { l.replace(36, 6, "  9999"); }),
      change_line("SCHOOL.35A", 3, [](std::string& l) { l.replace(4, 6, "     4"); }),
      set_line("ZDATA1B.35A", 5, ""),
      change_line("ZDATA1B.35A", 5, [](std::string& l) { l.replace(0, 6, "     6"); }),
  };
  for (const Edit& edit : cases) {
    Region r;
    edit(r);
    const RunResult with = run_program(r.dir, {"RUN.CTL"});
    const RunResult without = run_program(r.dir, {"--no-check", "RUN.CTL"});
    ASSERT_GT(with.err.size(), without.err.size());
    const std::string warnings = with.err.substr(0, with.err.size() - without.err.size());
    const RunResult one = run_program(r.dir, {"RUN.CTL"}, true);
    const RunResult plain = run_program(r.dir, {"--no-check", "RUN.CTL"}, true);
    EXPECT_EQ(one.status, plain.status);
    EXPECT_EQ(one.out, warnings + plain.out);
  }
}

// Every line of a file changed by `change`.
Edit every_line(const char* name, std::function<void(std::string&)> change, char type = 0) {
  return [=](const Region& r) {
    r.edit(name, [&](std::vector<std::string>& lines) {
      for (std::string& l : lines)
        if (!type || (!l.empty() && l[0] == type)) change(l);
    });
  };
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
  const Good goods[] = {
      {"district code in the household file's skipped columns, touching the EXURB field",
       every_line("ZDATA1B.35A", [](std::string& l) { l.replace(69, 9, "123456789"); })},
      {"zone name after the household record", every_line("ZDATA1B.35A", [](std::string& l) { l += "  NORTH END 4"; })},
      {"label in columns 5-9 of some area-type lines",
       [](const Region& r) {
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
    EXPECT_EQ(c.err.find("warning"), std::string::npos) << c.err;
  }
}

// Each "the run will stop ..." of a finding, against a real run of the same input: its exit
// status, the console message it quotes, and the file that the diagnostic names.
TEST(InputChecker, EveryPredictedStopIsWhatTheRunDoes) {
  struct Stop {
    const char* what;
    Edit edit;
  };
  const Stop stops[] = {
      {"household line shifted right", change_line("ZDATA1B.35A", 5, [](std::string& l) { l.insert(0, " "); })},
      {"household record of another zone", change_line("ZDATA1B.35A", 5, [](std::string& l) { l.replace(0, 6, "     6"); })},
      {"blank line in the household file", set_line("ZDATA1B.35A", 5, "")},
      {"short household file", [](const Region& r) { r.edit("ZDATA1B.35A", [](std::vector<std::string>& l) { l.resize(20); }); }},
      {"employment line shifted right", change_line("ZDATA2XY.TEM", 5, [](std::string& l) { l.insert(0, "  "); })},
      {"blank line in the school file", set_line("SCHOOL.35A", 4, "")},
      {"school record of another zone", change_line("SCHOOL.35A", 4, [](std::string& l) { l.replace(0, 4, "   9"); })},
      {"area type 7", set_line("ATXY_35.DAT", 2, "   2      7  5")},
      {"area type -1", set_line("ATXY_35.DAT", 2, "   2     -1  5")},
      {"attraction rates for area type 7", change_line("GRATEBXY.SYN", 83, [](std::string& l) { l.replace(7, 3, "  7"); })},
      {"reference number between 4000 and 9000", change_line("STP60XY.SYN", 3, [](std::string& l) { l.replace(26, 4, "4321"); })},
      {"a letter in a count of the reference file", change_line("STP60XY.SYN", 4, [](std::string& l) { l[100] = 'O'; })},
      {"the last station left out", [](const Region& r) { r.edit("ZDATA4B.35A", [](std::vector<std::string>& l) { l.pop_back(); }); }},
      {"station zone 0", change_line("ZDATA4B.35A", 3, [](std::string& l) { l.replace(4, 4, "   0"); })},
      {"generators that attract more than the region makes",
       change_line("ZDATA3B.35A", 7, [](std::string& l) { l.replace(10, 6, "999999"); })},
      {"a byte-order mark in the run control file", change_line("RUN.CTL", 1, [](std::string& l) { l.insert(0, "\xEF\xBB\xBF"); })},
      {"the separator typed one column to the right", set_line("RUN.CTL", 14, " 99")},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.what);
    Region r;
    s.edit(r);
    const RunResult c = run_program(r.dir, {"--check", "RUN.CTL"});
    std::string predicted, file;
    for (const std::string& line : lf_lines(c.err)) {
      const size_t at = line.find("the run will stop");
      if (at == std::string::npos) continue;
      predicted = line.substr(at);
      file = line.substr(18, line.find(':', 18) - 18);
      break;
    }
    ASSERT_NE(predicted, "") << c.err;
    const size_t status_at = predicted.find("(exit status ");
    ASSERT_NE(status_at, std::string::npos) << predicted;
    const int status = predicted[status_at + 13] - '0';
    const RunResult run = run_program(r.dir, {"--no-check", "RUN.CTL"});
    EXPECT_EQ(run.status, status) << predicted << "\n" << run.err;
    const size_t quote = predicted.find('"');
    if (quote != std::string::npos && quote < status_at) {
      const std::string message = predicted.substr(quote + 1, predicted.find('"', quote + 1) - quote - 1);
      EXPECT_NE(run.out.find(message), std::string::npos) << predicted;
    }
    // The diagnostic names the file, or the zone where the stop is said to come "at this zone".
    if (status == 2 && predicted.find("at this zone") == std::string::npos) {
      EXPECT_NE(run.err.find(file), std::string::npos) << predicted << "\n" << run.err;
    }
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
      EXPECT_EQ(check.out, "mirab65: no findings and 2 notes in the inputs of RUN.CTL\n") << check.err;
    }
  }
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

TEST(Findings, AFewOfAKindPerFileThenOneLineThatCountsTheRestAndNamesTheirLines) {
  check::Findings f;
  f.set_alternative("XY_35A");
  for (int n = 1; n <= 7; ++n) f.add("A.TXT", n, "tab", "tab " + std::to_string(n));
  f.add("B.TXT", 1, "tab", "tab in another file");
  f.add("A.TXT", 9, "blank-line", "another kind");
  f.add("A.TXT", 4, "gap", "a note");
  f.set_alternative("XY_40B");
  f.add("A.TXT", 1, "tab", "tab 1");  // met again, as in a file two alternatives read
  f.add("A.TXT", 2, "blank-line", "of the second alternative only");
  for (int n = 30; n > 5; --n) f.add("C.TXT", n, "tab", "tab");
  const check::Report r = f.report();
  EXPECT_EQ(r.total, 35);
  EXPECT_EQ(r.notes, 1);
  std::vector<std::string> lines;
  for (const check::Finding& x : r.findings) lines.push_back(x.text());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "mirab65: warning: A.TXT:1: tab 1", "mirab65: warning: A.TXT:2: tab 2",
                       "mirab65: warning: A.TXT:3: tab 3",
                       "mirab65: warning: A.TXT: and 4 more like the one above in this file (lines 4, 5, 6, 7)",
                       "mirab65: warning: B.TXT:1: tab in another file", "mirab65: warning: A.TXT:9: another kind",
                       "mirab65: note: A.TXT:4: a note", "mirab65: warning: A.TXT:2: of the second alternative only",
                       "mirab65: warning: C.TXT:30: tab", "mirab65: warning: C.TXT:29: tab", "mirab65: warning: C.TXT:28: tab",
                       "mirab65: warning: C.TXT: and 22 more like the one above in this file (lines 6, 7, 8, 9, 10, 11, 12, "
                       "13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25 and 2 more lines)"}));
  EXPECT_EQ(r.in_file("A.TXT"), 9);
  EXPECT_EQ(r.in_file("B.TXT"), 1);
  // Every finding, none cut short, each with its level and its alternative: none for one that two
  // alternatives met.
  ASSERT_EQ(r.all.size(), 36u);
  EXPECT_EQ(r.all[0].alternative, "");
  EXPECT_EQ(r.all[1].alternative, "XY_35A");
  EXPECT_EQ(std::string(r.all[9].severity()), "note");
  EXPECT_EQ(r.all[10].alternative, "XY_40B");
  EXPECT_EQ(std::string(r.all[10].severity()), "warning");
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
      {"   1 x 12 34  1.5", ""},          // what no field reads is judged against the file: FileShape
      {"   1   12 34  1.5 9", ""},        // text after the record is no finding
      {"   1  1 2 34  1.5", "T.TXT:3: columns 7-9 of the test record hold '1 2', one number with a blank inside"},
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

// A file judged by its lines: a wide record (its columns taken a block at a time), and more lines
// than a column's count holds between two tallies, so that "what the file's lines do" is counted
// right over the whole file.
TEST(FileShape, AFileOfManyWideLinesJudgedByItsOwnLines) {
  const Layout layout("I4,54X,2I6,F6.2,2X,I6");  // columns 1-4, 59-64, 65-70, 71-76, 79-84; 5-58, 77-78 not read
  const check::RecordColumns columns({&layout}, "test record");
  const std::string good = "   1" + std::string(54, ' ') + "    77   123  1.50      42";
  auto with = [&](size_t column, const std::string& text) {  // `text` from 1-based `column` on
    std::string l = good;
    l.replace(column - 1, text.size(), text);
    return l;
  };
  struct Case {
    const char* what;
    std::function<std::string(int)> line;  // line n (from 1) of 600
    int total;                              // findings
    const char* first;                      // the first, "" for none
  };
  const Case cases[] = {
      {"good lines", [&](int) { return good; }, 0, ""},
      {"a label where no field reads", [&](int) { return with(20, "LABEL 12"); }, 0, ""},
      {"a number left-aligned, and lines cut short inside a field",
       [&](int n) { return n % 2 ? with(79, "42    ") : good.substr(0, 82); }, 0, ""},
      {"a blank inside a number far into the line",
       [&](int n) { return n == 500 ? with(79, "  1 42") : good; }, 1,
       "T.TXT:500: columns 79-84 of the test record hold '  1 42', one number with a blank inside, which the run reads "
       "as 142"},
      {"a digit beside a field on half the lines: the file's convention",
       [&](int n) { return n % 2 ? with(77, "9") : good; }, 0, ""},
      {"a digit beside a field on fewer than half the lines: the file's convention too",
       [&](int n) { return n % 2 && n > 1 ? with(77, "9") : good; }, 0, ""},
      {"a code written full width, touching the field before, on one line in ten",
       [&](int n) { return n % 10 == 3 ? with(77, "12") : good; }, 0, ""},
      {"a line shifted one column to the right from column 60",
       [&](int n) { return n == 333 ? good.substr(0, 59) + " " + good.substr(59) : good; }, 2,
       "T.TXT:333: from columns 59-64 on, the line's characters stand 1 column to the right of where the file's other "
       "lines have them"},
      {"a line shifted two columns to the left from column 65",
       [&](int n) { return n == 123 ? good.substr(0, 64) + good.substr(66) + "  " : good; }, 1,
       "T.TXT:123: from columns 65-70 on, the line's characters stand 2 columns to the left of where the file's other "
       "lines have them"},
      {"a field left blank, where the file's lines fill it, and a digit beside it",
       [&](int n) { return n == 550 ? with(78, "9      ") : good; }, 1,
       "T.TXT:550: columns 79-84 (a whole number) are blank, where the file's other lines fill them, and column 78, "
       "which no field reads, holds '9'"},
      {"a digit after the record on one line", [&](int n) { return n == 300 ? good + "7" : good; }, 1,
       "T.TXT:300: the number of columns 79-84 (a whole number) runs on into column 85"},
      {"a point where the layout writes none", [&](int) { return with(71, " 1.500"); }, 0, ""},
      {"two numbers that run into each other far into the line",
       [&](int n) { return n == 450 ? with(59, "123456654321") : good; }, 1,
       "T.TXT:450: columns 59-64 and 65-70 run into each other ('123456654321')"},
      {"two points in one number", [&](int n) { return n == 420 ? with(71, " 1.5.0") : good; }, 1,
       "T.TXT:420: columns 71-76: ' 1.5.0'"},
      {"a character that is no number far into the line",
       [&](int n) { return n == 400 ? with(71, "  1x50") : good; }, 1, "T.TXT:400: columns 71-76: '  1x50'"},
      {"a tab", [&](int n) { return n == 7 ? with(30, "\t") : good; }, 1, "T.TXT:7: a tab in column 30, which no field reads"},
  };
  for (const Case& c : cases) {
    check::Findings f;
    check::FileShape shape(columns);
    for (int n = 1; n <= 600; ++n) {
      const std::string line = c.line(n);
      shape.check_converts(f, Where{"T.TXT", n}, line);
    }
    shape.finish(f);
    const check::Report r = f.report();
    EXPECT_EQ(r.total, c.total) << c.what << ": " << (r.findings.empty() ? "" : r.findings[0].text());
    if (c.total > 0 && !r.findings.empty()) {
      EXPECT_TRUE(std::any_of(r.findings.begin(), r.findings.end(), [&](const check::Finding& x) {
        return x.text().rfind(std::string("mirab65: warning: ") + c.first, 0) == 0;
      })) << c.what << ": " << r.findings[0].text();
    }
  }
}

// A file two layouts read, their real fields overlapping: a point where one layout writes its
// point may be the second point of the other's field.
TEST(FileShape, TwoPointsInOneNumberWhereTwoLayoutsOverlap) {
  const Layout one("F6.0"), other("3X,F6.0");  // columns 1-6 and 4-9
  const check::RecordColumns both({&one, &other}, "test record");
  check::FileShape shape(both);
  check::Findings f;
  EXPECT_TRUE(shape.check_converts(f, Where{"T.TXT", 1}, "    1.234"));
  EXPECT_FALSE(shape.check_converts(f, Where{"T.TXT", 2}, "    1.23."));
  ASSERT_EQ(f.report().total, 1);
  EXPECT_EQ(f.report().findings[0].text().rfind("mirab65: warning: T.TXT:2: columns 4-9: ' 1.23.'", 0), 0u)
      << f.report().findings[0].text();
}

}  // namespace
}  // namespace mirab65
