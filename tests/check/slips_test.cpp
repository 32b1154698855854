// The input checker on slips in copies of the example region: each found with its file and line by
// --check and before a run, a run that stays what it is without the checker, and every stop it
// predicts the one the run makes.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "check_region.h"

namespace mirab65::check_test {
namespace {

// One row of the table of slips: how to spoil a region, and the text the checker must then print.
// The expectations are parts of lines, so a row may quote just the beginning of a long message,
// and further warnings beside the quoted ones do not fail it.
struct Slip {
  // Names the row in a failure's trace, as the rows share one test body.
  const char* what;
  // Runs on three separate regions per row, whose results are then compared with each other, so it
  // must make the same change each time and depend on nothing but the region it is given.
  Edit edit;
  std::vector<std::string> warnings;  // each must stand in one warning line: "FILE:LINE: words" or "FILE: words"
  // The default lets a row stop after its warnings. A row of notes alone must still write an empty
  // `{}` for the warnings, or its notes would be taken for warnings and a status of 1 expected.
  std::vector<std::string> notes = {};  // likewise in a note line; a slip of notes alone ends --check with 0
};


// Hands out the table by reference. It is built on the first call and stays for the life of the
// program, so the reference does not dangle.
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
        "run reads as 135"},
       {"ZDATA1B.35A:5: zone 5: 8.2 persons per household, far above the region's"}},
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
         // Twenty lines get the same kind of finding. The report writes out the first three and
         // counts the rest in one line, hence the 17 expected below; another number of lines here
         // changes that text.
         r.edit("ZDATA2XY.TEM", [](std::vector<std::string>& l) {
           // The tab takes the place of the first character instead of being put before it, so the
           // rest of the line keeps its columns and the tab is the one thing wrong.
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
         // The two losses are in different alternatives, 35A and 40B, so the row also shows that
         // the checker goes on to the next alternative after a missing file. The renamed file must
         // draw the hint about the name it was found under, the removed one none.
         fs::rename(r.dir.path() / "ZDATA1B.35A", r.dir.path() / "zdata1b.35a");
         fs::remove(r.dir.path() / "SCHOOL.40B");
       },
       {"ZDATA1B.35A: alternative XY 35A needs this file, which is missing (found zdata1b.35a; names are "
        "case-sensitive here)",
        "SCHOOL.40B: alternative XY 40B needs this file, which is missing"}},
      {"bad record in the third alternative of the run control file",
       [](const Region& r) {
         // The third alternative is added behind the ones already there, so the bad record is
         // reached only if the checker reads the control file to its end.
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
         // Puts \"C \" before the records instead of erasing them, so that the other records keep
         // their line numbers.
         r.edit("GRATEBXY.SYN", [](std::vector<std::string>& l) {
           // Columns 8-10 hold the area type of an A record. The test for more than 9 characters
           // comes first because those columns end at the tenth; a shorter line is left as it is.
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
         // `change_line` only makes an edit; the `(r)` at the end applies it. Here two of them
         // work on the same file one after the other, which is possible because neither adds or
         // removes a line.
         change_line("ZDATA4B.35A", 4, [](std::string& l) { l.replace(17, 3, " 17"); })(r);
         // Offset 101 is column 102, inside the auto shares of columns 96-104, so this station's
         // other percentages stay untouched and only the sum of its shares goes wrong.
         change_line("ZDATA4B.35A", 5, [](std::string& l) { l.replace(101, 3, " 73"); })(r);
       },
       {"ZDATA4B.35A:4: station 38's production percentages by purpose (columns 15-50) add up to 110",
        "ZDATA4B.35A:5: station 39's shares of home-based work trips by autos (columns 96-104) add up to 90"}},
      {"a line deleted in the middle of the area-type file: a note",
       [](const Region& r) { r.edit("ATXY_35.DAT", [](std::vector<std::string>& l) { l.erase(l.begin() + 8); }); },
       {},
       {"ATXY_35.DAT:9: zone 8 is not listed between zone 7 (line 8) and zone 9, nor anywhere else in the file: it takes area type 5 and keeps the "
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


// Each row is run three ways, each in a region of its own: the checker alone, a run with the
// checker before it, and a run without. The first must give the expected findings. The other two
// must agree in status, console output and files, which shows that the checker changes nothing in
// the run.
TEST(InputChecker, EachSlipIsFoundWithItsPlaceAndTheRunStaysAsWithoutTheChecker) {
  for (const Slip& s : slips()) {
    SCOPED_TRACE(s.what);
    // Three regions, as a run writes its results into its directory: in a shared one, the files of
    // one run would be there for the next and the comparison of files would mean nothing.
    Region checked, plain, alone;
    for (Region* r : {&checked, &plain, &alone}) s.edit(*r);
    // Taken after the edit and before the checker runs, so the later comparison shows what the
    // checker did and not what the slip did.
    const auto inputs = alone.files();

    const RunResult c = run_program(alone.dir, {"--check", "RUN.CTL"});
    // Warnings make --check end with 1, notes do not. The two rows whose warnings are empty
    // therefore expect 0, though the checker has something to say about them.
    EXPECT_EQ(c.status, s.warnings.empty() ? 0 : 1);
    for (const std::string& w : s.warnings) EXPECT_TRUE(warned(c.err, w)) << "no warning " << w << " in:\n" << c.err;
    for (const std::string& n : s.notes) EXPECT_TRUE(noted(c.err, n)) << "no note " << n << " in:\n" << c.err;
    EXPECT_TRUE(warnings_and_notes(c.err)) << c.err;
    // The summary's beginning depends on the number of findings, so only its fixed end is looked
    // for.
    EXPECT_NE(c.out.find(" in the inputs of RUN.CTL\n"), std::string::npos) << c.out;
    EXPECT_EQ(alone.files(), inputs) << "--check wrote a file";

    // No status is expected by value here: some slips stop the run, and what counts is that it
    // ends in the same way with the checker and without.
    const RunResult with = run_program(checked.dir, {"RUN.CTL"});
    const RunResult without = run_program(plain.dir, {"--no-check", "RUN.CTL"});
    EXPECT_EQ(with.status, without.status);
    EXPECT_EQ(with.out, without.out);
    // Compares inputs and results together, so a file that only one of the two runs left behind
    // fails the test too.
    EXPECT_EQ(checked.files(), plain.files());
    // Only the warnings are looked for before a run. Notes are not printed there, as the exact
    // comparison at the end of this loop requires.
    for (const std::string& w : s.warnings) EXPECT_TRUE(warned(with.err, w)) << "no warning before the run: " << w;
    // Warnings first, then what the run itself writes there; the directory is the run's own.
    std::string own = without.err;
    // What the run writes may name its directory, and the two runs had different ones. The path of
    // the plain run is replaced by that of the checked run, so that the two texts can be compared
    // as they stand.
    const std::string dir = plain.dir.path().string(), other = checked.dir.path().string();
    for (size_t at; (at = own.find(dir)) != std::string::npos;) own.replace(at, dir.size(), other);
    // Asks whether the checked run's text ends with the run's own. With 300 characters against 80,
    // the comparison starts at 220. The sizes are compared first because they are unsigned: the
    // difference would otherwise wrap round, and `compare` throws on a start beyond the end.
    EXPECT_TRUE(with.err.size() >= own.size() && with.err.compare(with.err.size() - own.size(), std::string::npos, own) == 0)
        << with.err;
    // Beside the run, where it takes the reference-zone file from the run's own reading, the
    // checker finds what it finds alone.
    std::string alone_warnings;
    // Keeps the warning lines in their order and drops the notes. The line break is put back since
    // `lf_lines` gives the lines without it.
    for (const std::string& line : lf_lines(c.err))
      if (line.rfind("mirab65: warning: ", 0) == 0) alone_warnings += line + "\n";
    // The expectation on the ending does not stop the test when it fails, so the sizes are tested
    // again before they are subtracted.
    if (with.err.size() >= own.size()) {
      // What stands before the run's own text must be these warnings and nothing else. An extra,
      // lost or reordered line fails here, even one that no row of the table quotes.
      EXPECT_EQ(with.err.substr(0, with.err.size() - own.size()), alone_warnings);
    }
  }
}


// Each "the run will stop ..." of a finding, against a real run of the same input: its exit
// status, the console message it quotes, and the file that the diagnostic names.
TEST(InputChecker, EveryPredictedStopIsWhatTheRunDoes) {
  // Holds no expected result. Status, message and file are taken from the checker's own
  // prediction, so a row needs only an input that makes the run stop.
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
    // One region is enough here, as --check writes no file and the run that follows finds the
    // inputs as the checker saw them.
    Region r;
    s.edit(r);
    const RunResult c = run_program(r.dir, {"--check", "RUN.CTL"});
    std::string predicted, file;
    // Takes the first line that predicts a stop and leaves the loop, as a run can stop only once.
    // Findings that come before it and predict nothing are passed over.
    for (const std::string& line : lf_lines(c.err)) {
      const size_t at = line.find("the run will stop");
      if (at == std::string::npos) continue;
      predicted = line.substr(at);
      // 18 is the length of \"mirab65: warning: \", so the file name starts there and ends before
      // the next colon: from \"mirab65: warning: ZDATA1B.35A:5: ...\" it cuts the 11 characters
      // ZDATA1B.35A. This needs the prediction to stand in a warning; the prefix of a note is
      // shorter.
      file = line.substr(18, line.find(':', 18) - 18);
      break;
    }
    // An assertion, not an expectation: without a prediction there is nothing to take apart below.
    // It ends the whole test, so the rows after a failing one are not tried.
    ASSERT_NE(predicted, "") << c.err;
    const size_t status_at = predicted.find("(exit status ");
    ASSERT_NE(status_at, std::string::npos) << predicted;
    // \"(exit status \" is 13 characters long, so the digit follows at that distance: \"(exit
    // status 2)\" gives '2' - '0' = 2. One digit is read, which holds for statuses from 0 to 9.
    const int status = predicted[status_at + 13] - '0';
    // Run without the checker on purpose. Its warnings go to the same stream and name the file
    // themselves, so with them the search for the file name in `run.err` would succeed whatever
    // the run wrote.
    const RunResult run = run_program(r.dir, {"--no-check", "RUN.CTL"});
    EXPECT_EQ(run.status, status) << predicted << "\n" << run.err;
    const size_t quote = predicted.find('"');
    // A quotation counts as the console message only if it opens before the exit status.
    // Predictions without one are judged by their status and, where it applies, by the file.
    if (quote != std::string::npos && quote < status_at) {
      // The text between the two quotation marks, without them: with the marks at 30 and 50, the
      // 19 characters from 31 on.
      const std::string message = predicted.substr(quote + 1, predicted.find('"', quote + 1) - quote - 1);
      EXPECT_NE(run.out.find(message), std::string::npos) << predicted;
    }
    // The diagnostic names the file, or the zone where the stop is said to come "at this zone".
    if (status == 2 && predicted.find("at this zone") == std::string::npos) {
      EXPECT_NE(run.err.find(file), std::string::npos) << predicted << "\n" << run.err;
    }
  }
}


// The trip ends of alternative XY 35A of a run with --export in `r`: by zone, by column name.
std::map<int, std::map<std::string, std::string>> trip_ends(const Region& r) {
  // The export directory is given relative to the region, which is why the table is read back
  // through `r.dir` below. The run must reach its end, so this serves only for slips that do not
  // stop it.
  const RunResult run = run_program(r.dir, {"--no-check", "--export", "out", "RUN.CTL"});
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines = lf_lines(r.dir.get("out/XY_35A_trip_ends.csv"));
  // Splits at each comma and knows no quoting. An empty cell between two commas is kept, an empty
  // one after the last comma is not, and an empty line gives no cells at all.
  auto cells = [](const std::string& line) {
    std::vector<std::string> c;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');) c.push_back(cell);
    return c;
  };
  std::map<int, std::map<std::string, std::string>> rows;
  // After a failed run the table may be empty, and the header below would then not exist. The
  // caller gets an empty map, on which `at` throws.
  if (lines.empty()) return rows;
  const std::vector<std::string> names = cells(lines[0]);
  for (size_t n = 1; n < lines.size(); ++n) {
    const std::vector<std::string> c = cells(lines[n]);
    // The first cell is the zone number and the key of the row. It is read inside the loop, so an
    // empty line never reaches `std::stoi`. A row shorter than the header just lacks the last
    // columns, and cells beyond the header are dropped.
    for (size_t k = 0; k < c.size() && k < names.size(); ++k) rows[std::stoi(c[0])][names[k]] = c[k];
  }
  return rows;
}

// What a finding says the run does with a slip that does not stop it, against the run's own
// trip ends.
TEST(InputChecker, WhatAFindingSaysTheRunDoesIsWhatItDoes) {
  Region good;
  // The unspoiled region is run once, and the blocks below that need a comparison share its
  // result.
  const auto before = trip_ends(good);
  // Adds up a column over the internal zones alone, leaving the external stations out. `at` throws
  // on a column the export does not have, so a misspelt name cannot pass as a total of 0.
  auto total = [](const std::map<int, std::map<std::string, std::string>>& rows, const std::string& column) {
    long sum = 0;
    for (const auto& [zone, row] : rows)
      if (row.at("kind") == "internal") sum += std::stol(row.at(column));
    return sum;
  };
  {
    SCOPED_TRACE("an attraction record deleted: the 15 zones of area type 2 get no HBW attractions");
    Region r;
    r.edit("GRATEBXY.SYN", [](std::vector<std::string>& l) { l.erase(l.begin() + 110); });
    // The zones are counted because the loop by itself would also pass if no zone had area type 2.
    // The 15 is the number the checker's finding gives for the same edit.
    int zones = 0;
    for (const auto& [zone, row] : trip_ends(r))
      if (row.at("area_type") == "2") {
        ++zones;
        EXPECT_EQ(row.at("hbw_attractions"), "0") << zone;
      }
    EXPECT_EQ(zones, 15);
  }
  {
    SCOPED_TRACE("the internal zone count typed a column to the right: the run models 3 internal zones");
    Region r;
    set_line("RUN.CTL", 3, "   36")(r);
    int internal = 0;
    // The comparison adds 1 for an internal zone and 0 for another.
    for (const auto& [zone, row] : trip_ends(r)) internal += row.at("kind") == "internal";
    EXPECT_EQ(internal, 3);
  }
  {
    SCOPED_TRACE("a generator's percentages adding to 200: its zone's HBSR productions grow by its 4000 trips");
    Region r;
    change_line("ZDATA3B.35A", 3, [](std::string& l) { l.replace(22, 3, "130"); })(r);
    const auto after = trip_ends(r);
    // The percentage goes from 30 to 130, and the run applies it as it stands: 1200 of the 4000
    // trips become 5200, which is 4000 more in the generator's zone 3.
    EXPECT_EQ(std::stol(after.at(3).at("hbsr_productions")) - std::stol(before.at(3).at("hbsr_productions")), 4000);
  }
  {
    SCOPED_TRACE("a rate with its point one place to the right: the region's HBW productions grow by more than a tenth");
    Region r;
    change_line("GRATEBXY.SYN", 5, [](std::string& l) { l.replace(26, 6, " 12.20"); })(r);
    // Multiplied before it is divided, since these are whole numbers: a total of 1005 gives a
    // limit of 1105, where dividing first would give 1100.
    EXPECT_GT(total(trip_ends(r), "hbw_productions"), total(before, "hbw_productions") * 11 / 10);
  }
  {
    SCOPED_TRACE("a line deleted in the area-type file: zone 8 takes area type 5");
    Region r;
    r.edit("ATXY_35.DAT", [](std::vector<std::string>& l) { l.erase(l.begin() + 8); });
    EXPECT_EQ(trip_ends(r).at(8).at("area_type"), "5");
    // Shows that zone 8 has another area type in the unspoiled region. If it were 5 there too, the
    // expectation above would hold without the deletion having done anything.
    EXPECT_NE(before.at(8).at("area_type"), "5");
  }
}

}  // namespace
}  // namespace mirab65::check_test
