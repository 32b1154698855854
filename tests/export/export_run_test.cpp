// --export through the real program on the example region (alternatives XY 35A and XY 40B in one
// run): every value of the CSV tables equals the corresponding value of that alternative's legacy
// files, the OMX file holds the school trip table, the JSON summary's figures are those of the
// statistics page, and the run's console, exit status and legacy files are those of a run
// without --export.
//
// The first alternative's legacy files come from a run of it alone. The second's are the ones the
// two-alternative run leaves (they replace the first's): run alone, its auto deck would differ,
// since the terminal codes of zones its area-type file leaves out carry over from the first.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#if MIRAB65_HAVE_HDF5
#include <hdf5.h>
#endif
#if MIRAB65_HAVE_JSON
#include <nlohmann/json.hpp>
#endif

#include "export/export.h"
#include "../support/example_region.h"
#include "../support/region.h"
#include "../support/run_program.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65 {
namespace {

namespace fs = std::filesystem;
using testing::crlf_lines;
using testing::RunResult;
using testing::run_program;
using testing::TempDir;

// The tests read their expected inputs and the control file straight from this source directory,
// while each program run works on a copy of it. Nothing a run writes can therefore alter what it
// is checked against.
const fs::path kRegion = testing::example_region_dir();
const fs::path kExpected = fs::path(MIRAB65_SOURCE_DIR) / "tests" / "e2e" / "expected";
// Two loops go over this list, and both treat GENXY.OUT apart because it holds the time of the
// run: one drops its clock line before comparing, the other passes over the file.
const std::vector<std::string> kLegacyOutputs = {"PRODS.XY",  "ATTRS.XY",  "PBSCH.XY",      "SCHOOLXY.ERR",
                                                 "A1DECK.XY", "GENXY.OUT", "hhcellsXY.txt", "ZAP.TEM"};
constexpr size_t kClockLine = 19;  // the report's line that holds the time of the run

// Binary mode keeps the CR LF pairs, which the byte comparisons and crlf_lines depend on. A file
// that cannot be opened gives an empty string and no failure here, so a caller that needs the file
// to exist has to check that itself, as read_csv does.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The warning lines the run prints for each alternative where this build lacks a format.
std::string expected_warnings(const std::vector<std::string>& yralts) {
  // The result is compared with the whole of standard error, so the order counts: alternative by
  // alternative, the OMX line before the JSON line. With both libraries built in it is empty,
  // which demands an empty standard error; with neither, two alternatives give four lines.
  const exports::Formats formats = exports::Formats::built_in();
  std::string err;
  for (const std::string& y : yralts) {
    if (!formats.omx)
      err += "mirab65: warning: XY_" + y +
             "_school_trips.omx is not written: this program was built without the HDF5 library (see mirab65 "
             "--version)\n";
    if (!formats.json)
      err += "mirab65: warning: XY_" + y +
             "_summary.json is not written: this program was built without the JSON library (see mirab65 --version)\n";
  }
  return err;
}

// The run with --export, and the first alternative alone for its legacy files; made once.
struct Runs {
  // Holds one subdirectory per run: both, first, again and other. The tests share these trees, so
  // a test that needs to change or delete files works in a TempDir of its own.
  TempDir dir;
  RunResult exported, first;
  // The order of the runs matters: again and other name first/out as their baseline, so the run in
  // first has to be finished before them.
  Runs() {
    testing::copy_example_region(dir.path() / "both");
    // The export directory is relative to the directory given with -C, not to the one the process
    // starts in, so these tables land in both/out.
    exported = run_program_in(dir.path() / "both", {"--export", "out", "RUN.CTL"});
    testing::copy_example_region(dir.path() / "first");
    // The first six lines of RUN.CTL describe the first alternative, from the area code at index 0
    // to the title at index 5. Putting 99 after them ends the control file there, which gives a
    // run of that alternative alone.
    const std::vector<std::string> control = testing::lf_lines(read_file(kRegion / "RUN.CTL"));
    std::string first;
    for (size_t n = 0; n < 6; ++n) first += control[n] + "\n";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the program is started on the file. Giving it a name would leave it open during the run.
    std::ofstream(dir.path() / "first" / "FIRST.CTL", std::ios::binary) << first << "99\n";
    // The local string hides the member of the same name, hence the explicit this.
    this->first = run_program_in(dir.path() / "first", {"--export", "out", "FIRST.CTL"});
    // Both alternatives again, against the first run's exports; and the first alternative under
    // another area code, against them too.
    testing::copy_example_region(dir.path() / "again");
    again = run_program_in(dir.path() / "again", {"--export", "out", "--baseline", "../first/out", "RUN.CTL"});
    other_area(dir.path() / "other");
    other = run_program_in(dir.path() / "other", {"--export", "out", "--baseline", "../first/out", "FIRST.CTL"});
  }
  // Although declared after the constructor, both members are already default-constructed when its
  // body runs, so assigning to them there is sound.
  RunResult again, other;
  // The region's first alternative with area code ZZ in place of XY: its files renamed, the run
  // control file FIRST.CTL of it alone.
  static void other_area(const fs::path& to) {
    testing::copy_example_region(to);
    // Only the files that carry the area code in their name and belong to the first alternative
    // are renamed. Files named by the year and alternative code alone, such as ZDATA1B.35A, keep
    // their names. Each name listed must contain XY: without it find gives npos and replace
    // throws.
    for (const char* name : {"ATXY_35.DAT", "GRATEBXY.SYN", "STP60XY.SYN", "ZDATA2XY.TEM", "aown_XY.csv"}) {
      std::string renamed = name;
      renamed.replace(renamed.find("XY"), 2, "ZZ");
      fs::rename(to / name, to / renamed);
    }
    const std::vector<std::string> control = testing::lf_lines(read_file(kRegion / "RUN.CTL"));
    std::string first = "ZZ\n";
    for (size_t n = 1; n < 6; ++n) first += control[n] + "\n";
    std::ofstream(to / "FIRST.CTL", std::ios::binary) << first << "99\n";
  }
  // Starts the program from a fresh temporary directory and reaches the region only through -C. A
  // relative path in the arguments thus works only if the program resolves it against that
  // directory, as the baseline ../first/out requires.
  static RunResult run_program_in(const fs::path& where, const std::vector<std::string>& args) {
    std::vector<std::string> all{"-C", where.string()};
    all.insert(all.end(), args.begin(), args.end());
    TempDir elsewhere;
    return run_program(elsewhere, all);
  }
};

// The function-local static makes the four program runs at the first call and reuses them for the
// rest of the process. Any single test can therefore be run by itself, at the cost of all four
// runs.
const Runs& runs() {
  static const Runs r;
  return r;
}

// What one alternative's exports are checked against.
struct Alternative {
  std::string yralt;
  // Internal zones are numbered 1 to zonesi and the stations follow up to zonesa. With 36 and 39,
  // zones 37 to 39 are stations.
  int zonesi, zonesa;
  fs::path legacy;   // the directory holding its legacy files
  size_t first_zap;  // its first record in the run's ZAP.TEM
  std::string title;
};

std::vector<Alternative> alternatives() {
  const fs::path base = runs().dir.path();
  const std::vector<std::string> control = testing::lf_lines(read_file(kRegion / "RUN.CTL"));
  // ZAP.TEM has one record per internal zone, so the 36 of 35A fill indexes 0 to 35 and those of
  // 40B begin at 36. The titles sit seven lines apart in RUN.CTL, six lines of the alternative and
  // one between the two, hence index 5 and then 12.
  return {{"35A", 36, 39, base / "first", 0, control.at(5)}, {"40B", 38, 41, base / "both", 36, control.at(12)}};
}

// The tables come from the two-alternative run for both alternatives, even where a.legacy points
// at the run of the first one alone. The comparison for 35A therefore spans two runs and also
// shows that a following alternative leaves its exports as they were.
fs::path exported(const Alternative& a, const std::string& what) {
  return runs().dir.path() / "both" / "out" / ("XY_" + a.yralt + "_" + what);
}

// A CSV file of the exports: its header and rows split at the commas (no field of these tables
// needs quotes). Every line ends with CR LF and has as many fields as the header.
struct Csv {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};

// Empty fields are kept, since a blank cell has a meaning in these tables: "37,station," gives
// three fields, the last one empty. An empty line gives one empty field.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  size_t pos = 0;
  for (;;) {
    const size_t comma = line.find(',', pos);
    // At the last field comma is npos, and substr cuts the oversized count back to the end of the
    // line.
    fields.push_back(line.substr(pos, comma - pos));
    if (comma == std::string::npos) return fields;
    pos = comma + 1;
  }
}

// The quote check comes first because split knows nothing of quoted fields; a comma inside quotes
// would shift every field after it.
Csv read_csv(const fs::path& path) {
  const std::string text = read_file(path);
  EXPECT_EQ(text.find('"'), std::string::npos) << path;
  Csv csv;
  const std::vector<std::string> lines = crlf_lines(text);
  if (lines.empty()) {
    // A fatal assertion is possible only in a function that returns void, so the failure is
    // recorded and an empty table handed back, instead of going on to read lines[0].
    ADD_FAILURE() << path << " is empty";
    return csv;
  }
  csv.header = split(lines[0]);
  for (size_t n = 1; n < lines.size(); ++n) {
    csv.rows.push_back(split(lines[n]));
    EXPECT_EQ(csv.rows.back().size(), csv.header.size()) << path << " line " << n + 1 << ": " << lines[n];
  }
  return csv;
}

// The whole number of columns from-to (1-based) of a fixed-column record.
long field(const std::string& line, size_t from, size_t to) {
  // A line too short for the field gives a number far from the zones and counts expected here, so
  // the comparison fails with a visible value instead of substr throwing or a cut-off field
  // passing for a number.
  if (line.size() < to) return -999999999;
  const std::string text = line.substr(from - 1, to - from + 1);
  size_t start = text.find_first_not_of(' ');
  // A blank field counts as 0; std::stol would throw on it. For example, columns 6 to 9 of "    1
  // 12" are "  12" and give 12.
  return start == std::string::npos ? 0 : std::stol(text.substr(start));
}

// Throws on an empty cell, so it is meant for columns that must hold a number. Cells that may be
// blank, such as the area type of a station, are compared as text.
long number(const std::string& text) { return std::stol(text); }

// Parses straight to single precision, without a detour through double that could round twice, and
// independently of the locale. The pointer check requires the whole text to be consumed, so a
// leading blank or trailing characters fail the test.
float single(const std::string& text) {
  float v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  EXPECT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << "'" << text << "'";
  return v;
}

std::vector<std::string> legacy_lines(const Alternative& a, const std::string& name) {
  return crlf_lines(read_file(a.legacy / name));
}

TEST(ExportRun, ConsoleExitStatusAndLegacyFilesAreThoseOfARunWithout) {
  const RunResult& r = runs().exported;
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, read_file(kExpected / "stdout.txt"));
  EXPECT_EQ(r.err, expected_warnings({"35A", "40B"}));
  for (const std::string& name : kLegacyOutputs) {
    SCOPED_TRACE(name);
    std::vector<std::string> want = crlf_lines(read_file(kExpected / name));
    std::vector<std::string> got = crlf_lines(read_file(runs().dir.path() / "both" / name));
    if (name == "GENXY.OUT") {
      ASSERT_GE(got.size(), kClockLine);
      want.erase(want.begin() + kClockLine - 1);
      got.erase(got.begin() + kClockLine - 1);
    }
    EXPECT_EQ(got, want);
  }
  // The later tests take the legacy files of 35A from this run, so its exit status is checked as
  // well.
  EXPECT_EQ(runs().first.status, 0);
}

TEST(ExportRun, EveryAlternativeHasItsOwnSetOfFiles) {
  const exports::Formats formats = exports::Formats::built_in();
  std::set<std::string> want;
  for (const std::string y : {"35A", "40B"}) {
    for (const char* what : {"trip_ends.csv", "zone_inputs.csv", "households.csv", "auto_ownership.csv", "zero_auto.csv",
                             "school_trips.csv"})
      want.insert("XY_" + y + "_" + what);
    if (formats.omx) want.insert("XY_" + y + "_school_trips.omx");
    if (formats.json) want.insert("XY_" + y + "_summary.json");
  }
  std::set<std::string> got;
  // Only names that begin with XY_ are collected, so files that belong to the run as a whole, such
  // as summary.html and manifest.json, do not count. Comparing sets makes a missing file fail as
  // well as an extra one.
  for (const auto& entry : fs::directory_iterator(runs().dir.path() / "both" / "out")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("XY_", 0) == 0) got.insert(name);
  }
  EXPECT_EQ(got, want);
}

// Follows each zone from its CSV row to its two records in both legacy files. The 12 purposes
// stand in the same order in both, but the CSV puts productions and attractions side by side where
// the legacy files keep them apart.
TEST(ExportRun, TripEndsAreTheProductionAndAttractionFilesOneRowPerZone) {
  std::vector<std::string> want_header{"zone", "kind", "area_type"};
  for (const char* p : {"hbw", "hbsh", "hbsr", "hbsch", "hbunv", "hbo", "nhbw", "nhbo", "airp", "4tire", "su", "comb"}) {
    want_header.push_back(std::string(p) + "_productions");
    want_header.push_back(std::string(p) + "_attractions");
  }
  for (const Alternative& a : alternatives()) {
    SCOPED_TRACE(a.yralt);
    const Csv csv = read_csv(exported(a, "trip_ends.csv"));
    EXPECT_EQ(csv.header, want_header);
    ASSERT_EQ(csv.rows.size(), static_cast<size_t>(a.zonesa));
    // Area types from the area-type file (columns 1-4 zone, 10-11 area type); a zone it leaves
    // out has area type 5.
    std::map<long, long> area_type;
    // The area-type file goes by the year alone, the first two characters of the code: 35A reads
    // ATXY_35.DAT.
    for (const std::string& line : testing::lf_lines(read_file(kRegion / ("ATXY_" + a.yralt.substr(0, 2) + ".DAT"))))
      if (!line.empty()) area_type[field(line, 1, 4)] = field(line, 10, 11);
    const std::vector<std::string> prods = legacy_lines(a, "PRODS.XY"), attrs = legacy_lines(a, "ATTRS.XY");
    ASSERT_EQ(prods.size(), 2u * static_cast<size_t>(a.zonesa));
    ASSERT_EQ(attrs.size(), prods.size());
    for (size_t i = 0; i < csv.rows.size(); ++i) {
      const std::vector<std::string>& row = csv.rows[i];
      const long zone = static_cast<long>(i) + 1;
      SCOPED_TRACE("zone " + std::to_string(zone));
      const bool station = zone > a.zonesi;
      EXPECT_EQ(number(row[0]), zone);
      EXPECT_EQ(row[1], station ? "station" : "internal");
      // The area type applies to internal zones only; a station's cell must be empty, not 0 and
      // not the fallback 5.
      EXPECT_EQ(row[2], station ? "" : std::to_string(area_type.count(zone) ? area_type[zone] : 5));
      for (const auto* file : {&prods, &attrs}) {
        const std::string& first = (*file)[2 * i];
        const std::string& second = (*file)[2 * i + 1];
        ASSERT_EQ(field(first, 3, 7), zone);
        const size_t column = file == &prods ? 3 : 4;  // productions, then attractions, per purpose
        for (size_t k = 0; k < 12; ++k) {
          // Fields are seven columns wide from column 11. Purpose index 2 is in columns 25-31 of
          // the first record and index 9 in 74-80; index 10 starts again at 11-17 of the second
          // record. In the CSV, index 2 is column 7 for productions and 8 for attractions.
          const long legacy = k < 10 ? field(first, 11 + 7 * k, 17 + 7 * k) : field(second, 11 + 7 * (k - 10), 17 + 7 * (k - 10));
          EXPECT_EQ(number(row[column + 2 * k]), legacy) << csv.header[column + 2 * k];
        }
      }
    }
  }
}

// The statistics page's household tables: [0 workers, 1 persons][children][autos][cell in the row].
using PageCells = std::array<std::array<std::array<std::vector<long>, 4>, 2>, 2>;

// The lines of the statistics page, the last of the report.
std::vector<std::string> statistics_page(const std::vector<std::string>& report) {
  for (size_t n = 0; n < report.size(); ++n)
    if (report[n].find("TRIP GENERATION STATISTICS") != std::string::npos) return {report.begin() + n, report.end()};
  // The empty result lets the callers run through without lines; their own size and count checks
  // then fail too.
  ADD_FAILURE() << "no statistics page";
  return {};
}

// The tables are told apart by counting the rows labelled 0 autos: the first starts table 0,
// workers, and the second table 1, persons. Lines before the first are passed over because table
// is still -1, and a third such row would be ignored, which also keeps the index inside the array.
PageCells page_cells(const std::vector<std::string>& report) {
  PageCells cells;
  int table = -1;
  for (const std::string& line : statistics_page(report)) {
    const std::string label = line.substr(0, 10);
    if (label == "  0  AUTOS") ++table;
    for (int a = 0; a <= 3 && table >= 0 && table <= 1; ++a) {
      const char* labels[4] = {"  0  AUTOS", "  1  AUTOS", "  2  AUTOS", "  3+ AUTOS"};
      if (label != labels[a]) continue;
      // Both tables put the second class at the same place: 10 + 28 + 11 and 10 + 35 + 4 are both
      // 49, so its first cell is in columns 50-56. Each row has one more seven-column field after
      // the cells of the first class, which is stepped over and not read.
      const size_t n = table == 0 ? 3 : 4;                // cells in a row of one class
      const size_t second = table == 0 ? 10 + 4 * 7 + 11 : 10 + 5 * 7 + 4;  // where class 1 starts
      for (size_t c = 0; c < n; ++c) {
        cells[table][0][a].push_back(field(line, 11 + 7 * c, 17 + 7 * c));
        cells[table][1][a].push_back(field(line, second + 1 + 7 * c, second + 7 + 7 * c));
      }
    }
  }
  return cells;
}

TEST(ExportRun, HouseholdsAreTheCellListingAndAddUpToTheStatisticsPage) {
  for (const Alternative& a : alternatives()) {
    SCOPED_TRACE(a.yralt);
    const Csv csv = read_csv(exported(a, "households.csv"));
    EXPECT_EQ(csv.header, (std::vector<std::string>{"zone", "cell_group", "children", "cell", "autos", "workers",
                                                    "persons", "percent", "households"}));
    // Each internal zone has 12 worker cells and 16 person cells, once without and once with
    // children: 2 × (12 + 16) = 56 rows.
    ASSERT_EQ(csv.rows.size(), 56u * static_cast<size_t>(a.zonesi));
    const std::vector<std::string> listing = legacy_lines(a, "hhcellsXY.txt");
    ASSERT_EQ(listing.size(), 2u * static_cast<size_t>(a.zonesi));
    // Each cell's households added over the zones in zone order, in single precision, as the
    // stratification adds them for the page; [group][children][cell].
    float sums[2][2][17] = {};
    // Runs on through the four nested loops, whose nesting is itself the expected row order: zone,
    // then cell group, then children, then cell. Reordering the loops would compare the wrong
    // rows.
    size_t n = 0;
    for (long zone = 1; zone <= a.zonesi; ++zone)
      for (int group = 0; group <= 1; ++group)
        for (int k = 0; k <= 1; ++k)
          for (int cell = 1; cell <= (group == 0 ? 12 : 16); ++cell) {
            const std::vector<std::string>& row = csv.rows[n++];
            // By now n has moved on to the next row, so n + 1 is the line of the current row in
            // the file: the first row is reported as 2.
            SCOPED_TRACE("row " + std::to_string(n + 1));
            EXPECT_EQ(number(row[0]), zone);
            EXPECT_EQ(row[1], group == 0 ? "workers" : "persons");
            EXPECT_EQ(number(row[2]), k);
            EXPECT_EQ(number(row[3]), cell);
            // Cells are numbered from 1 with the autos changing slowest. Worker cell 8 is 7 / 3 =
            // 2 autos and 7 % 3 = 1 worker; person cell 8 is 7 / 4 = 1 auto and 7 % 4 + 1 = 4
            // persons.
            const int per_auto = group == 0 ? 3 : 4;
            EXPECT_EQ(number(row[4]), (cell - 1) / per_auto);
            EXPECT_EQ(row[5], group == 0 ? std::to_string((cell - 1) % 3) : "");
            EXPECT_EQ(row[6], group == 1 ? std::to_string((cell - 1) % 4 + 1) : "");
            const float percent = single(row[7]);
            // The listing holds the worker cells only, two lines per zone, the one without
            // children first. After a six-column zone number come twelve fields of six columns, so
            // cell 8 begins at offset 48. The CSV percentage is formatted to one decimal and
            // compared as text, since the listing shows no more digits.
            if (group == 0) {
              const std::string& line = listing[static_cast<size_t>(2 * (zone - 1) + k)];
              EXPECT_EQ(field(line, 1, 6), zone);
              char shown[16];
              std::snprintf(shown, sizeof shown, "%6.1f", static_cast<double>(percent));
              EXPECT_EQ(line.substr(6 + 6 * static_cast<size_t>(cell - 1), 6), shown);
            }
            // Single-precision addition depends on the order of the terms, so adding in double or
            // in another zone order could give a total that differs from the page in its last
            // digit.
            sums[group][k][cell] += single(row[8]);
          }
    const PageCells page = page_cells(legacy_lines(a, "GENXY.OUT"));
    for (int group = 0; group <= 1; ++group)
      for (int k = 0; k <= 1; ++k)
        for (int autos = 0; autos <= 3; ++autos) {
          const std::vector<long>& shown = page[group][k][autos];
          // Checked before the cells are read: a row missing from the page leaves the list short,
          // and a row found twice makes it too long.
          ASSERT_EQ(shown.size(), group == 0 ? 3u : 4u);
          // The total is cut to a whole number, not rounded, before it is compared. Its cell
          // number is rebuilt from the page position: persons, 2 autos, position 1 gives 2 × 4 + 1
          // + 1 = 10.
          for (size_t c = 0; c < shown.size(); ++c)
            EXPECT_EQ(static_cast<long>(sums[group][k][autos * shown.size() + c + 1]), shown[c])
                << "group " << group << " children " << k << " autos " << autos << " cell " << c;
        }
  }
}

TEST(ExportRun, AutoOwnershipIsTheAutoDeck) {
  for (const Alternative& a : alternatives()) {
    SCOPED_TRACE(a.yralt);
    const Csv csv = read_csv(exported(a, "auto_ownership.csv"));
    EXPECT_EQ(csv.header,
              (std::vector<std::string>{"zone", "kind", "terminal_code", "ppk", "popk", "worker_trips_no_auto",
                                        "worker_trips_one_auto", "worker_trips_two_plus_autos", "person_trips_no_auto",
                                        "person_trips_one_auto", "person_trips_two_plus_autos", "exurb"}));
    const std::vector<std::string> deck = legacy_lines(a, "A1DECK.XY");
    ASSERT_EQ(csv.rows.size(), deck.size());
    ASSERT_EQ(deck.size(), static_cast<size_t>(a.zonesa));
    // I6,3I5,3X,3I4,3X,3I4,I4
    const size_t columns[][2] = {{1, 6}, {7, 11}, {12, 16}, {17, 21}, {25, 28}, {29, 32}, {33, 36},
                                 {40, 43}, {44, 47}, {48, 51}, {52, 55}};
    for (size_t i = 0; i < deck.size(); ++i) {
      const std::vector<std::string>& row = csv.rows[i];
      SCOPED_TRACE(deck[i]);
      EXPECT_EQ(row[1], field(deck[i], 1, 6) > a.zonesi ? "station" : "internal");
      // The CSV has a kind column at index 1 that the deck lacks. Deck field 0, the zone,
      // therefore maps to CSV column 0, and each later field f to column f + 1.
      for (size_t f = 0; f < 11; ++f)
        EXPECT_EQ(number(row[f == 0 ? 0 : f + 1]), field(deck[i], columns[f][0], columns[f][1])) << csv.header[f == 0 ? 0 : f + 1];
    }
  }
}

TEST(ExportRun, ZeroAutoProductionsAreTheZapRecordsOfTheirAlternative) {
  const std::vector<std::string> zap = crlf_lines(read_file(runs().dir.path() / "both" / "ZAP.TEM"));
  // One record for each internal zone of the two alternatives, 74 in all. The check keeps the
  // offset first_zap + i inside the file for both.
  ASSERT_EQ(zap.size(), 36u + 38u);
  for (const Alternative& a : alternatives()) {
    SCOPED_TRACE(a.yralt);
    const Csv csv = read_csv(exported(a, "zero_auto.csv"));
    EXPECT_EQ(csv.header, (std::vector<std::string>{"zone", "combined_zone", "hbw_productions", "hbsh_productions",
                                                    "hbsr_productions", "hbsch_productions", "hbunv_productions",
                                                    "hbo_productions", "nhbw_productions", "nhbo_productions"}));
    ASSERT_EQ(csv.rows.size(), static_cast<size_t>(a.zonesi));
    // Two tables of zeros would agree without showing much, so at least one nonzero production is
    // required in each alternative.
    long nonzero = 0;
    for (size_t i = 0; i < csv.rows.size(); ++i) {
      const std::string& record = zap[a.first_zap + i];  // I6,8I10
      const std::vector<std::string>& row = csv.rows[i];
      EXPECT_EQ(number(row[0]), static_cast<long>(i) + 1);
      EXPECT_EQ(number(row[1]), field(record, 1, 6));
      // The eight fields are ten columns wide after the six of the zone: the first is in columns
      // 7-16, the last in 77-86.
      for (size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(number(row[2 + k]), field(record, 7 + 10 * k, 16 + 10 * k)) << record;
        nonzero += number(row[2 + k]) != 0;
      }
    }
    EXPECT_GT(nonzero, 0);
  }
}

// Each zone's designated school of types 1-3 (school file columns 5-10, 11-16, 17-22).
std::map<long, std::array<long, 4>> designated_schools(const std::string& yralt) {
  std::map<long, std::array<long, 4>> schools;
  // Lines of 22 characters or fewer, blank ones among them, are skipped. Slot 0 of each entry is a
  // filler so that the school types 1 to 3 can serve as indexes directly.
  for (const std::string& line : testing::lf_lines(read_file(kRegion / ("SCHOOL." + yralt))))
    if (line.size() > 22) schools[field(line, 1, 4)] = {0, field(line, 5, 10), field(line, 11, 16), field(line, 17, 22)};
  return schools;
}

TEST(ExportRun, SchoolTripsAreThePublicSchoolTableWithTheirType) {
  for (const Alternative& a : alternatives()) {
    SCOPED_TRACE(a.yralt);
    const Csv csv = read_csv(exported(a, "school_trips.csv"));
    EXPECT_EQ(csv.header, (std::vector<std::string>{"origin_zone", "school_zone", "school_type", "trips"}));
    const std::vector<std::string> table = legacy_lines(a, "PBSCH.XY");  // I5,I5,I3,I7
    ASSERT_EQ(csv.rows.size(), table.size());
    ASSERT_FALSE(table.empty());
    const auto schools = designated_schools(a.yralt);
    const std::map<std::string, size_t> types{{"grade", 1}, {"middle", 2}, {"high", 3}};
    for (size_t i = 0; i < table.size(); ++i) {
      const std::vector<std::string>& row = csv.rows[i];
      SCOPED_TRACE(table[i]);
      EXPECT_EQ(number(row[0]), field(table[i], 1, 5));
      EXPECT_EQ(number(row[1]), field(table[i], 6, 10));
      EXPECT_EQ(number(row[3]), field(table[i], 14, 20));
      ASSERT_EQ(types.count(row[2]), 1u) << row[2];
      // The type is checked through the school file: a row marked middle must go to the school
      // that its origin zone has in slot 2. An origin that the school file does not list makes
      // at() throw, which fails the test.
      EXPECT_EQ(schools.at(number(row[0]))[types.at(row[2])], number(row[1]));
    }
  }
}

#if MIRAB65_HAVE_HDF5

// An HDF5 identifier closed at the end of the scope.
struct Id {
  hid_t id;
  herr_t (*close)(hid_t);
  // HDF5 returns a negative identifier when an open fails, and such a value must not be closed.
  // Objects are destroyed in reverse order of declaration, so attributes and datasets are closed
  // before the file. An Id must not be copied, as both copies would close the same identifier.
  ~Id() {
    if (id >= 0) close(id);
  }
  operator hid_t() const { return id; }
};

TEST(ExportRun, OmxFileHoldsTheSchoolTripTableByType) {
  // The order is grade, middle, high, all, whereas want keeps the total in slot 0. The index (m +
  // 1) % 4 joins them: m = 0 reads slot 1 and m = 3 wraps round to slot 0.
  const char* names[] = {"grade_school", "middle_school", "high_school", "all_schools"};
  for (const Alternative& a : alternatives()) {
    SCOPED_TRACE(a.yralt);
    Id file{H5Fopen(exported(a, "school_trips.omx").string().c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose};
    ASSERT_GE(file.id, 0);
    Id version{H5Aopen(file, "OMX_VERSION", H5P_DEFAULT), H5Aclose};
    Id version_type{H5Aget_type(version), H5Tclose};
    // The stored attribute is exactly three characters with no room for a terminator; the fourth,
    // zeroed byte ends the string for the comparison.
    char text[4] = {};
    ASSERT_EQ(H5Tget_size(version_type), 3u);
    ASSERT_GE(H5Aread(version, version_type, text), 0);
    EXPECT_STREQ(text, "0.2");
    Id shape{H5Aopen(file, "SHAPE", H5P_DEFAULT), H5Aclose};
    Id shape_type{H5Aget_type(shape), H5Tclose};
    // The type in the file is checked separately because H5Aread converts to the native type and
    // would hide a different one. H5Tequal gives a positive value for equal, 0 for different and a
    // negative one on error, so only a result above 0 passes.
    EXPECT_GT(H5Tequal(shape_type, H5T_STD_I32LE), 0);
    int32_t rows_cols[2] = {};
    ASSERT_GE(H5Aread(shape, H5T_NATIVE_INT32, rows_cols), 0);
    EXPECT_EQ(rows_cols[0], a.zonesa);
    EXPECT_EQ(rows_cols[1], a.zonesa);

    Id lookup{H5Dopen2(file, "/lookup/zone", H5P_DEFAULT), H5Dclose};
    Id lookup_type{H5Dget_type(lookup), H5Tclose};
    EXPECT_GT(H5Tequal(lookup_type, H5T_STD_I32LE), 0);
    std::vector<int32_t> zones(static_cast<size_t>(a.zonesa));
    ASSERT_GE(H5Dread(lookup, H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, zones.data()), 0);
    for (size_t z = 0; z < zones.size(); ++z) EXPECT_EQ(zones[z], static_cast<int32_t>(z) + 1);

    // The table's trips by type, [type 1-3, 0 for all][origin - 1][school - 1].
    const size_t n = static_cast<size_t>(a.zonesa);
    std::vector<std::vector<double>> want(4, std::vector<double>(n * n, 0.0));
    const std::map<std::string, size_t> types{{"grade", 1}, {"middle", 2}, {"high", 3}};
    for (const std::vector<std::string>& row : read_csv(exported(a, "school_trips.csv")).rows) {
      // Matrices are stored row by row with origins as rows and zones counted from 0. With 39
      // zones, origin 2 and school 5 give (2 - 1) × 39 + 4 = 43. Cells without a row in the table
      // stay 0 and must be 0 in the file as well.
      const size_t cell = static_cast<size_t>(number(row[0]) - 1) * n + static_cast<size_t>(number(row[1]) - 1);
      want[types.at(row[2])][cell] += static_cast<double>(number(row[3]));
      want[0][cell] += static_cast<double>(number(row[3]));
    }
    for (size_t m = 0; m < 4; ++m) {
      SCOPED_TRACE(names[m]);
      Id dataset{H5Dopen2(file, (std::string("/data/") + names[m]).c_str(), H5P_DEFAULT), H5Dclose};
      ASSERT_GE(dataset.id, 0);
      Id type{H5Dget_type(dataset), H5Tclose};
      EXPECT_GT(H5Tequal(type, H5T_IEEE_F64LE), 0);
      Id properties{H5Dget_create_plist(dataset), H5Pclose};
      EXPECT_EQ(H5Pget_layout(properties), H5D_CHUNKED);
      // The two filters and their order are both checked: shuffle first, which regroups the bytes,
      // then deflate at level 1.
      ASSERT_EQ(H5Pget_nfilters(properties), 2);
      unsigned flags = 0, level[1] = {};
      size_t count = 1;
      EXPECT_EQ(H5Pget_filter2(properties, 0, &flags, &count, level, 0, nullptr, nullptr), H5Z_FILTER_SHUFFLE);
      // The call uses count both ways, taking the room in level and returning the number of
      // parameters the filter has. It has to be set again, or the second call would start from
      // whatever the first left there.
      count = 1;
      EXPECT_EQ(H5Pget_filter2(properties, 1, &flags, &count, level, 0, nullptr, nullptr), H5Z_FILTER_DEFLATE);
      EXPECT_EQ(level[0], 1u);
      // Filled with -1 so that a cell the read does not deliver cannot pass for an expected 0.
      std::vector<double> cells(n * n, -1.0);
      ASSERT_GE(H5Dread(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, cells.data()), 0);
      EXPECT_EQ(cells, want[(m + 1) % 4]);
    }
  }
}

#else

// Shows up as skipped instead of vanishing from the test list in such a build; the warning printed
// there is covered by expected_warnings.
TEST(ExportRun, OmxFileNeedsTheHdf5Library) { GTEST_SKIP() << "this build has no HDF5 library"; }

#endif

#if MIRAB65_HAVE_JSON

// The figures of the statistics page: each line's label (columns 1-60, blanks cut) and value.
std::map<std::string, std::string> page_figures(const std::vector<std::string>& report) {
  std::map<std::string, std::string> figures;
  for (const std::string& line : statistics_page(report)) {
    // A figure line is exactly 69 characters, a label area of 60 and a value of 9, which separates
    // it from the other lines of the page. The value keeps its leading blanks, as the ratios are
    // compared as text.
    if (line.size() != 69) continue;
    const size_t start = line.find_first_not_of(' ');
    // The search for the end of the label goes backwards from index 59, so digits of the value can
    // never become part of it.
    const size_t end = line.find_last_not_of(' ', 59);
    if (start < 60 && end != std::string::npos) figures[line.substr(start, end - start + 1)] = line.substr(60);
  }
  return figures;
}

TEST(ExportRun, JsonSummaryHoldsTheFiguresOfTheStatisticsPage) {
  // Page label, key of "statistics", and whether the page shows it with two decimals.
  const struct {
    const char* label;
    const char* key;
    bool ratio;
  } figures[] = {
      {"TOTAL POPULATION", "population", false},
      {"TOTAL POPULATION in HH w/o  Children", "population_without_children", false},
      {"TOTAL POPULATION in HH with Children", "population_with_children", false},
      {"TOTAL POPULATION PER DWELLING UNIT", "population_per_household", true},
      {"TOTAL OCCUPIED DWELLING UNITS", "households", false},
      {"TOTAL OCCUPIED DUS w/o  Children", "households_without_children", false},
      {"TOTAL OCCUPIED DUS with Children", "households_with_children", false},
      {"TOTAL VEHICLES", "vehicles", false},
      {"TOTAL VEHICLES in HH w/o  Children", "vehicles_without_children", false},
      {"TOTAL VEHICLES in HH with Children", "vehicles_with_children", false},
      {"TOTAL WORKERS", "workers", false},
      {"TOTAL WORKERS in HH w/o  Children", "workers_without_children", false},
      {"TOTAL WORKERS in HH with Children", "workers_with_children", false},
      {"TOTAL EMPLOYMENT", "employment", false},
      {"TOTAL INDUSTRIAL EMPLOYMENT", "industrial_employment", false},
      {"TOTAL COMMERCIAL EMPLOYMENT", "commercial_employment", false},
      {"TOTAL SERVICE EMPLOYMENT", "service_employment", false},
      {"TOTAL EMPLOYMENT PER POPULATION", "employment_per_population", true},
      {"SERVICE TO TOTAL EMPLOYMENT", "service_to_total_employment", true},
      {"TOTAL PUBLIC SCHOOL ENROLLMENT", "public_school_enrollment", false},
      {"Public Grade School  ENROLLMENT", "grade_school_enrollment", false},
      {"Public Middle School ENROLLMENT", "middle_school_enrollment", false},
      {"Public High  School  ENROLLMENT", "high_school_enrollment", false},
      {"TOTAL NON-PUBLIC SCHOOL ENROLLMENT", "non_public_school_enrollment", false},
      {"TOTAL Col-Univ ENROLLMENT", "college_enrollment", false},
      {"TOTAL SCHOOL and Col-Univ ENROLLMENT", "school_and_college_enrollment", false},
      {"TOTAL OCCUPIED Hotel/Motel UNITS", "hotel_motel_units", false},
      {"TOTAL HOME-BASED PRODS (PERSON TRIP ENDS)", "home_based_productions", false},
      {"TOTAL HOME-BASED ATTRS (PERSON TRIP ENDS)", "home_based_attractions", false},
      {"TOTAL PRODUCTIONS", "productions", false},
      {"TOTAL ATTRACTIONS", "attractions", false},
      {"INTERNAL PERSON TRIPS PER DWELLING UNIT", "trips_per_household", true},
      {"INTERNAL PERSON TRIPS PER EMPLOYEE", "trips_per_employee", true},
  };
  TempDir elsewhere;
  // The summary holds only the first line of what --version prints, so the rest is cut off before
  // the comparison.
  const std::string version = run_program(elsewhere, {"--version"}).out;
  for (const Alternative& a : alternatives()) {
    SCOPED_TRACE(a.yralt);
    const nlohmann::json j = nlohmann::json::parse(read_file(exported(a, "summary.json")));
    EXPECT_EQ(j.at("version"), version.substr(0, version.find('\n')));
    EXPECT_EQ(j.at("area"), "XY");
    EXPECT_EQ(j.at("yralt"), a.yralt);
    EXPECT_EQ(j.at("title"), a.title);
    EXPECT_EQ(j.at("scenario"), "FUTURE");
    EXPECT_EQ(j.at("zones"), (nlohmann::json{{"internal", a.zonesi}, {"stations", a.zonesa - a.zonesi}, {"all", a.zonesa}}));
    EXPECT_EQ(j.at("input_warnings"), 0);
    // The order is part of the check, since the list is compared index by index. The area-type
    // file uses the first two characters of the code, the zone data and school files all three.
    const std::vector<std::string> inputs{"PROFILE.MAS",  "STP60XY.SYN",  "ATXY_" + a.yralt.substr(0, 2) + ".DAT",
                                          "ZDATA1B." + a.yralt, "ZDATA2XY.TEM", "ZDATA3B." + a.yralt,
                                          "GRATEBXY.SYN", "aown_XY.csv",  "SCHOOL." + a.yralt, "ZDATA4B." + a.yralt};
    ASSERT_EQ(j.at("input_files").size(), inputs.size());
    for (size_t f = 0; f < inputs.size(); ++f) {
      EXPECT_EQ(j.at("input_files")[f].at("name"), inputs[f]);
      EXPECT_EQ(j.at("input_files")[f].at("bytes"), fs::file_size(kRegion / inputs[f]));
    }

    const std::vector<std::string> report = legacy_lines(a, "GENXY.OUT");
    const std::map<std::string, std::string> page = page_figures(report);
    const nlohmann::json& st = j.at("statistics");
    for (const auto& f : figures) {
      SCOPED_TRACE(f.label);
      ASSERT_EQ(page.count(f.label), 1u);
      const std::string shown = page.at(f.label);
      if (f.ratio) {
        char text[16];
        // The JSON number is narrowed to single precision before it is printed with two decimals,
        // so that the rounding starts from a value of that precision. The nine-column width
        // matches the field cut from the page, blanks included.
        std::snprintf(text, sizeof text, "%9.2f", static_cast<double>(static_cast<float>(st.at(f.key).get<double>())));
        EXPECT_EQ(shown, text);
      } else {
        EXPECT_EQ(std::stol(shown), st.at(f.key).get<long>());
      }
    }
    const PageCells cells = page_cells(report);
    const struct {
      const char* key;
      int group, per_auto;
    } tables[] = {{"households_by_workers", 0, 3}, {"households_by_persons", 1, 4}};
    for (const auto& [key, group, per_auto] : tables) {
      const nlohmann::json& list = st.at(key);
      // Two values of children times four of autos times the row's cells: 24 entries by workers
      // and 32 by persons.
      ASSERT_EQ(list.size(), 2u * 4u * static_cast<size_t>(per_auto));
      for (const nlohmann::json& c : list) {
        const int k = c.at("children"), autos = c.at("autos");
        // Workers run from 0 to 2 and serve as the column directly; persons run from 1 to 4, so 4
        // persons is column 3.
        const int column = group == 0 ? c.at("workers").get<int>() : c.at("persons").get<int>() - 1;
        EXPECT_EQ(c.at("households").get<long>(), cells[group][k][autos].at(static_cast<size_t>(column))) << c;
      }
    }

    // Trips by purpose after balancing: the sums of the production and attraction files.
    const Csv ends = read_csv(exported(a, "trip_ends.csv"));
    ASSERT_EQ(j.at("purposes").size(), 12u);
    for (size_t k = 0; k < 12; ++k) {
      long productions = 0, attractions = 0;
      for (const std::vector<std::string>& row : ends.rows) {
        // Uses the layout of the trip ends table, with each purpose's productions at 3 + 2k and
        // its attractions right after them. The sums run over all zones, stations included.
        productions += number(row[3 + 2 * k]);
        attractions += number(row[4 + 2 * k]);
      }
      const nlohmann::json& p = j.at("purposes")[k];
      EXPECT_EQ(p.at("purpose"), k + 1);
      EXPECT_EQ(p.at("productions").get<long>(), productions) << p;
      EXPECT_EQ(p.at("attractions").get<long>(), attractions) << p;
    }
    // Slot 0 gathers the total over the types, the same arrangement as in the OMX test.
    long school[4] = {};
    const std::map<std::string, size_t> types{{"grade", 1}, {"middle", 2}, {"high", 3}};
    for (const std::vector<std::string>& row : read_csv(exported(a, "school_trips.csv")).rows) {
      school[types.at(row[2])] += number(row[3]);
      school[0] += number(row[3]);
    }
    EXPECT_EQ(j.at("school_trips"),
              (nlohmann::json{{"grade", school[1]}, {"middle", school[2]}, {"high", school[3]}, {"all", school[0]}}));
  }
}

#else

TEST(ExportRun, JsonSummaryNeedsTheJsonLibrary) { GTEST_SKIP() << "this build has no JSON library"; }

#endif

// A blank in the area code stays in the names, as it does in the legacy names.
TEST(ExportRun, AreaCodeWithABlankKeepsItInTheFileNames) {
  TempDir dir;
  testing::write_region(dir, "X ", "35A", 5, 6);
  dir.put("QORVEX.CTL", " FILEIN\nABC\n");
  dir.put("PROFILE.MAS", " SCENARIO\nBASE\n");
  // The first four lines have to agree with the arguments of write_region above: area code, year
  // and alternative, 5 internal zones and 6 in all. The sixth line is the title, and 99 ends the
  // file. The table below must then have 6 rows, one per zone.
  dir.put("RUN.CTL", "X \n35A\n   5\n   6\n   1\nBLANK AREA\n99\n");
  const RunResult r = run_program(dir, {"--export", "out", "RUN.CTL"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(dir.has("hhcellsX .txt"));
  EXPECT_TRUE(dir.has("out/X _35A_trip_ends.csv"));
  EXPECT_EQ(read_csv(dir.path() / "out" / "X _35A_trip_ends.csv").rows.size(), 6u);
}

// An alternative that stops after its exports have begun (here the second, whose school file is
// missing, after its stratification) leaves none of its files, not even half-written ones; the
// files of the alternative before it stay.
TEST(ExportRun, AlternativeThatStopsLeavesNoneOfItsFiles) {
  TempDir dir;
  testing::copy_example_region(dir.path());
  fs::remove(dir.path() / "SCHOOL.40B");
  // The missing file has to be met in the middle of the second alternative, after its tables have
  // been started, which is why the run is given --no-check.
  const RunResult r = run_program(dir, {"--no-check", "--export", "out", "RUN.CTL"});
  EXPECT_EQ(r.status, 2) << r.err;
  std::set<std::string> first, second;
  for (const auto& entry : fs::directory_iterator(dir.path() / "out")) {
    const std::string name = entry.path().filename().string();
    // Whatever is neither of the first alternative nor one of the four files of the whole run
    // falls into second, which must stay empty. A leftover under a temporary name is therefore
    // caught too, without the test knowing the name. The legacy folder may hold a subfolder for
    // the first alternative only.
    if (name.rfind("XY_35A_", 0) == 0) first.insert(name);
    else if (name == "legacy")
      for (const auto& folder : fs::directory_iterator(entry.path())) EXPECT_EQ(folder.path().filename(), "XY_35A");
    else if (name != "summary.html" && name != "manifest.json" && name != "changes_by_zone.csv" &&
             name != "input_changes_by_zone.csv")
      second.insert(name);
  }
  EXPECT_EQ(second, std::set<std::string>());
  EXPECT_TRUE(first.count("XY_35A_households.csv"));
  EXPECT_EQ(first.count("XY_35A_school_trips.omx"), exports::Formats::built_in().omx ? 1u : 0u);
}


// ---- where the trips changed ------------------------------------------------------------------

// The balanced trips of a run's legacy files: [zone][0 productions, 1 attractions][purpose 1-12].
using LegacyTrips = std::map<long, std::array<std::array<long, 13>, 2>>;

LegacyTrips legacy_trips(const fs::path& dir, const std::string& area) {
  LegacyTrips trips;
  for (int end = 0; end < 2; ++end) {
    const std::vector<std::string> lines = crlf_lines(read_file(dir / ((end == 0 ? "PRODS." : "ATTRS.") + area)));
    // Steps through the two records of each zone. Purposes are stored from slot 1, leaving slot 0
    // unused, so they can be looked up by purpose number.
    for (size_t n = 0; n + 1 < lines.size(); n += 2) {
      const long zone = field(lines[n], 3, 7);
      for (size_t k = 0; k < 12; ++k)
        trips[zone][static_cast<size_t>(end)][k + 1] =
            k < 10 ? field(lines[n], 11 + 7 * k, 17 + 7 * k) : field(lines[n + 1], 11 + 7 * (k - 10), 17 + 7 * (k - 10));
    }
  }
  return trips;
}

// The inputs of a run's internal zones from its zonal files: households, persons, workers,
// vehicles (ZDATA1B) and total employment (the area's employment file), zone by zone.
using LegacyInputs = std::map<long, std::array<long, 5>>;

LegacyInputs legacy_inputs(const fs::path& dir, const std::string& area, const std::string& yralt, long zonesi) {
  LegacyInputs inputs;
  const std::vector<std::string> households = testing::lf_lines(read_file(dir / ("ZDATA1B." + yralt)));
  const std::vector<std::string> employment = testing::lf_lines(read_file(dir / ("ZDATA2" + area + ".TEM")));
  for (long z = 1; z <= zonesi; ++z) {
    const std::string& h = households.at(static_cast<size_t>(z) - 1);
    const std::string& e = employment.at(static_cast<size_t>(z) - 1);
    // Line z of each file is taken to be zone z; the zone numbers inside both files are checked so
    // that a file in another order is noticed.
    EXPECT_EQ(field(h, 1, 6), z);
    EXPECT_EQ(field(e, 5, 8), z);
    // Except for employment, each value is the sum of two adjacent six-column fields, for instance
    // columns 13-18 and 19-24 for households. The order here is that of the CSV columns, not of
    // the file, where vehicles in columns 25-36 come before workers in 37-48.
    inputs[z] = {field(h, 13, 18) + field(h, 19, 24), field(h, 49, 54) + field(h, 55, 60),
                 field(h, 37, 42) + field(h, 43, 48), field(h, 25, 30) + field(h, 31, 36), field(e, 27, 32)};
  }
  return inputs;
}

// One pair compared: its names in the tables, and where the legacy files of each side are.
struct ComparedPair {
  std::string base, alternative;
  // These need not be the directory whose exports are being checked: a run's legacy files show
  // only its last alternative, so 35A is read from the run that made it alone.
  std::string base_dir, dir;                  // under the runs' directory
  std::string base_area, base_yralt, area, yralt;
  long base_zonesi, zonesi;
};

struct ComparedRun {
  std::string dir;  // the run whose export directory holds the comparison
  std::vector<ComparedPair> pairs;
};

// The run's pairs: within the run, against the first run's exports (--baseline), and under
// another area code against them.
std::vector<ComparedRun> compared_runs() {
  // The pair of XY_35A with itself takes both sides from first, because in again those files have
  // been replaced by the ones of 40B. The order of the pairs is the order of their rows in the
  // tables.
  return {{"both", {{"XY_35A", "XY_40B", "first", "both", "XY", "35A", "XY", "40B", 36, 38}}},
          {"again",
           {{"baseline:XY_35A", "XY_35A", "first", "first", "XY", "35A", "XY", "35A", 36, 36},
            {"baseline:XY_35A", "XY_40B", "first", "again", "XY", "35A", "XY", "40B", 36, 38}}},
          {"other", {{"baseline:XY_35A", "ZZ_35A", "first", "other", "XY", "35A", "ZZ", "35A", 36, 36}}}};
}

// Field `i` of a CSV row as a whole number, or "" kept as no value.
std::string expected_value(const std::map<long, long>& values, long zone) {
  // A zone that a side does not have gives an empty cell, kept distinct from a zone that has 0
  // trips.
  auto it = values.find(zone);
  return it == values.end() ? "" : std::to_string(it->second);
}

TEST(CompareRun, RunsWithABaselineAreThoseWithout) {
  for (const RunResult* r : {&runs().again, &runs().other}) {
    EXPECT_EQ(r->status, 0) << r->err;
    EXPECT_EQ(r->err.find("warning"), std::string::npos) << r->err;
  }
  for (const std::string& name : kLegacyOutputs) {
    // The report holds the time of the run, so two runs need not give the same bytes.
    if (name == "GENXY.OUT") continue;
    EXPECT_EQ(read_file(runs().dir.path() / "again" / name), read_file(runs().dir.path() / "both" / name)) << name;
  }
}

TEST(CompareRun, ChangesByZoneAreTheProductionAndAttractionFilesOfBothSidesEveryRow) {
  const fs::path root = runs().dir.path();
  for (const ComparedRun& run : compared_runs()) {
    SCOPED_TRACE(run.dir);
    const Csv csv = read_csv(root / run.dir / "out" / "changes_by_zone.csv");
    EXPECT_EQ(csv.header, (std::vector<std::string>{"base", "alternative", "zone", "purpose", "end", "base_trips", "trips",
                                                    "change"}));
    // Counts on across all pairs of a run; the comparison with the table size after the loops
    // shows that no rows are left over.
    size_t row = 0;
    for (const ComparedPair& p : run.pairs) {
      SCOPED_TRACE(p.alternative);
      const LegacyTrips base = legacy_trips(root / p.base_dir, p.base_area), alt = legacy_trips(root / p.dir, p.area);
      // The maps are sorted by zone, so the last key is the highest zone number. For 35A against
      // 40B that is the larger of 39 and 41, giving 41 × 12 × 2 = 984 rows for the pair.
      const long zones = std::max(base.rbegin()->first, alt.rbegin()->first);
      for (long zone = 1; zone <= zones; ++zone)
        for (int k = 1; k <= 12; ++k)
          for (int end = 0; end < 2; ++end) {
            ASSERT_LT(row, csv.rows.size());
            const std::vector<std::string>& r = csv.rows[row++];
            std::map<long, long> b, a;
            if (base.count(zone)) b[zone] = base.at(zone)[static_cast<size_t>(end)][static_cast<size_t>(k)];
            if (alt.count(zone)) a[zone] = alt.at(zone)[static_cast<size_t>(end)][static_cast<size_t>(k)];
            // A side without the zone counts as 0 in the change although its cell is empty. Zone
            // 40 exists only in 40B: with 10 trips there, its row ends in an empty cell, 10 and
            // 10.
            const long change = (a.count(zone) ? a[zone] : 0) - (b.count(zone) ? b[zone] : 0);
            const std::string code = std::string(kPurposeCodes[static_cast<size_t>(k)]);
            std::string lower;
            for (char c : code) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            EXPECT_EQ(r, (std::vector<std::string>{p.base, p.alternative, std::to_string(zone), lower, end == 0 ? "P" : "A",
                                                   expected_value(b, zone), expected_value(a, zone), std::to_string(change)}));
          }
    }
    EXPECT_EQ(row, csv.rows.size());
  }
}

TEST(CompareRun, InputChangesByZoneAreTheZonalFilesOfBothSidesEveryRow) {
  const fs::path root = runs().dir.path();
  const char* inputs[] = {"households", "persons", "workers", "vehicles", "employment"};
  std::vector<std::string> header{"base", "alternative", "zone"};
  for (const char* name : inputs) {
    header.push_back(std::string("base_") + name);
    header.push_back(name);
    header.push_back(std::string(name) + "_change");
  }
  for (const ComparedRun& run : compared_runs()) {
    SCOPED_TRACE(run.dir);
    const Csv csv = read_csv(root / run.dir / "out" / "input_changes_by_zone.csv");
    EXPECT_EQ(csv.header, header);
    size_t row = 0;
    for (const ComparedPair& p : run.pairs) {
      SCOPED_TRACE(p.alternative);
      const LegacyInputs base = legacy_inputs(root / p.base_dir, p.base_area, p.base_yralt, p.base_zonesi);
      const LegacyInputs alt = legacy_inputs(root / p.dir, p.area, p.yralt, p.zonesi);
      // Only internal zones have these inputs. Zone 37 is a station in 35A but internal in 40B, so
      // its base cells are empty and the change is the full value of 40B.
      for (long zone = 1; zone <= std::max(p.base_zonesi, p.zonesi); ++zone) {
        ASSERT_LT(row, csv.rows.size());
        std::vector<std::string> want{p.base, p.alternative, std::to_string(zone)};
        for (size_t i = 0; i < 5; ++i) {
          const long b = base.count(zone) ? base.at(zone)[i] : 0, a = alt.count(zone) ? alt.at(zone)[i] : 0;
          want.push_back(base.count(zone) ? std::to_string(b) : "");
          want.push_back(alt.count(zone) ? std::to_string(a) : "");
          want.push_back(std::to_string(a - b));
        }
        EXPECT_EQ(csv.rows[row++], want);
      }
    }
    EXPECT_EQ(row, csv.rows.size());
  }
}

// The page lists every pair and how its base was chosen; a run without a comparison has the
// tables with their headers alone.
TEST(CompareRun, PageListsThePairsAndTheirBases) {
  const fs::path root = runs().dir.path();
  const std::string again = read_file(root / "again" / "out" / "summary.html");
  // Both sides named: the baseline by its run and day, this run's alternatives as this run's.
  std::string named = "baseline XY 35A (run ";
  // The run identifier and day come from the baseline's manifest, which is read only in a build
  // with JSON. Otherwise only the opening words are searched for.
  if (exports::Formats::built_in().json) {
    const nlohmann::json first = nlohmann::json::parse(read_file(root / "first" / "out" / "manifest.json"));
    named += first.at("run_id").get<std::string>() + ", " + first.at("started").get<std::string>().substr(0, 10) + ")";
  }
  EXPECT_NE(again.find("Against " + named), std::string::npos) << named;
  EXPECT_NE(again.find("XY 40B (this run) against " + named), std::string::npos);
  EXPECT_NE(again.find("Change of productions by purpose (balanced) against " + named), std::string::npos);
  const std::string both = read_file(root / "both" / "out" / "summary.html");
  EXPECT_NE(both.find("XY 40B against XY 35A (base)"), std::string::npos);
  // When both sides come from one run, neither is marked as this run's; the mark is needed only
  // beside a baseline.
  EXPECT_EQ(both.find("(this run)"), std::string::npos);
  // The page is HTML, so the apostrophe is searched for in its escaped form; the manifest test
  // below has the same reasons with a plain one.
  EXPECT_NE(again.find("the baseline&#39;s alternative of the same area and year/alternative code"), std::string::npos);
  EXPECT_NE(again.find("the baseline&#39;s first alternative of area XY (none has year/alternative code 40B)"),
            std::string::npos);
  const std::string other = read_file(root / "other" / "out" / "summary.html");
  EXPECT_NE(other.find("the baseline&#39;s only alternative (it has none of area ZZ)"), std::string::npos);
  EXPECT_NE(other.find("ZZ 35A (this run) against baseline XY 35A (run "), std::string::npos);
  EXPECT_EQ(crlf_lines(read_file(root / "first" / "out" / "changes_by_zone.csv")).size(), 1u);
  EXPECT_EQ(crlf_lines(read_file(root / "first" / "out" / "input_changes_by_zone.csv")).size(), 1u);
}

// The manifest lists the pairs as the tables name them, whether the base is of the run or of the
// baseline, and why an alternative has none.
TEST(CompareRun, ManifestListsThePairsAndWhyAnAlternativeHasNone) {
  if (!exports::Formats::built_in().json) GTEST_SKIP() << "built without the JSON library";
  const fs::path root = runs().dir.path();
  struct Listed {
    std::string alternative;
    // Held as JSON values so that a null, for an alternative without a base, can be compared in
    // the same way as a string.
    nlohmann::json base, kind;
    std::string reason;
  };
  const std::vector<std::pair<std::string, std::vector<Listed>>> cases = {
      {"first", {{"XY_35A", nullptr, nullptr, "the run's only alternative of area XY: nothing to compare it with (only alternatives of one area are "
                   "compared; --baseline compares with an earlier run)"}}},
      {"both",
       {{"XY_35A", nullptr, nullptr, "the first alternative of area XY in the run: the base of the others"},
        {"XY_40B", "XY_35A", "run", "the first alternative of area XY in the run"}}},
      {"again",
       {{"XY_35A", "baseline:XY_35A", "baseline", "the baseline's alternative of the same area and year/alternative code"},
        {"XY_40B", "baseline:XY_35A", "baseline",
         "the baseline's first alternative of area XY (none has year/alternative code 40B)"}}},
      {"other", {{"ZZ_35A", "baseline:XY_35A", "baseline", "the baseline's only alternative (it has none of area ZZ)"}}}};
  for (const auto& [run, want] : cases) {
    SCOPED_TRACE(run);
    const nlohmann::json m = nlohmann::json::parse(read_file(root / run / "out" / "manifest.json"));
    const nlohmann::json& listed = m.at("comparisons");
    ASSERT_EQ(listed.size(), want.size()) << listed.dump();
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(listed[i].at("alternative"), want[i].alternative);
      EXPECT_EQ(listed[i].at("base"), want[i].base);
      EXPECT_EQ(listed[i].at("kind"), want[i].kind);
      EXPECT_EQ(listed[i].at("reason"), want[i].reason);
    }
    // Every base named there is one of changes_by_zone.csv, and the other way round.
    std::set<std::string> bases_listed, bases_in_table;
    // Alternatives with a null base are left out, as they have no rows. For the run in first, both
    // sets are therefore empty.
    for (const nlohmann::json& c : listed)
      if (!c.at("base").is_null()) bases_listed.insert(c.at("alternative").get<std::string>() + " " + c.at("base").get<std::string>());
    for (const auto& row : read_csv(root / run / "out" / "changes_by_zone.csv").rows) bases_in_table.insert(row[1] + " " + row[0]);
    EXPECT_EQ(bases_listed, bases_in_table);
  }
}

// A baseline read through its manifest: only its completed alternatives, a note for another
// program version and for a run that stopped; a baseline whose table is not one of these exports
// is a diagnostic naming the file and line, before the run begins.
TEST(CompareRun, BaselineIsReadThroughItsManifestWithNotes) {
  if (!exports::Formats::built_in().json) GTEST_SKIP() << "built without the JSON library";
  TempDir dir;
  testing::copy_example_region(dir.path() / "run");
  // The shared exports are copied because the test goes on to edit the manifest and a table.
  // Without the recursive option only the files directly in the directory are copied, not its
  // subfolders.
  fs::copy(runs().dir.path() / "first" / "out", dir.path() / "base");
  // The first run's manifest made that of another version's run that stopped in a second alternative.
  nlohmann::ordered_json m = nlohmann::ordered_json::parse(read_file(dir.path() / "base" / "manifest.json"));
  m["program"] = "mirab65 0.9.0";
  m["exit_status"] = 1;
  m["stop"] = {{"area", "XY"}, {"yralt", "40B"}, {"message", {"STOP"}}};
  m["alternatives"].push_back({{"area", "XY"}, {"yralt", "40B"}, {"status", "stopped"}, {"findings", nlohmann::json::array()},
                               {"school_errors", nlohmann::json::array()}});
  dir.put("base/manifest.json", m.dump());
  const RunResult r = run_program(dir, {"-C", "run", "--export", "out", "--baseline", "../base", "RUN.CTL"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("mirab65: note: The baseline was written by mirab65 0.9.0"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("mirab65: note: The run that wrote the baseline did not complete"), std::string::npos) << r.err;
  const Csv csv = read_csv(dir.path() / "run" / "out" / "changes_by_zone.csv");
  std::set<std::string> bases;
  for (const auto& row : csv.rows) bases.insert(row[0]);
  // The stopped 40B must not be chosen although its code matches the run's second alternative;
  // that one has to fall back on 35A like the first.
  EXPECT_EQ(bases, std::set<std::string>{"baseline:XY_35A"});

  // A table changed since its run wrote it is not that run's; without the manifest, the table is
  // read for what it is.
  std::string broken = read_file(dir.path() / "base" / "XY_35A_trip_ends.csv");
  broken.replace(broken.find("\r\n1,internal,") + 2, 1, "x");
  dir.put("base/XY_35A_trip_ends.csv", broken);
  for (const char* error : {"../base/XY_35A_trip_ends.csv: not the file that the baseline's run ",
                            "../base/XY_35A_trip_ends.csv:2: 'x' is not a whole number"}) {
    SCOPED_TRACE(error);
    // Clears what the successful run above left behind. Without this, finding no PRODS.XY
    // afterwards could not show that the program stopped before the run began.
    fs::remove_all(dir.path() / "run" / "out");
    fs::remove(dir.path() / "run" / "PRODS.XY");
    const RunResult bad = run_program(dir, {"-C", "run", "--export", "out", "--baseline", "../base", "RUN.CTL"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find(error), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(dir.path() / "run" / "PRODS.XY"));
    fs::remove(dir.path() / "base" / "manifest.json");
  }
}

// The manifest names the baseline: the directory as given, the run that wrote it, and every file
// read from it with the size and digest it has; a run without one has none.
TEST(CompareRun, ManifestNamesTheBaselineAndEveryFileReadFromIt) {
  if (!exports::Formats::built_in().json) GTEST_SKIP() << "built without the JSON library";
  const fs::path root = runs().dir.path();
  const nlohmann::json first = nlohmann::json::parse(read_file(root / "first" / "out" / "manifest.json"));
  const nlohmann::json again = nlohmann::json::parse(read_file(root / "again" / "out" / "manifest.json"));
  EXPECT_TRUE(first.at("baseline").is_null());
  const nlohmann::json& b = again.at("baseline");
  // The path is recorded as it was typed, relative to the directory of -C, and not resolved.
  EXPECT_EQ(b.at("directory"), "../first/out");
  EXPECT_EQ(b.at("run_id"), first.at("run_id"));
  EXPECT_EQ(b.at("started"), first.at("started"));
  std::vector<std::string> read;
  for (const nlohmann::json& f : b.at("files")) {
    const std::string path = f.at("path");
    read.push_back(path);
    // The digest is worked out again from the file in the baseline directory, so the manifest has
    // to describe the file as it stands there.
    const exports::FileDigest d = exports::digest_file(root / "first" / "out", path);
    EXPECT_EQ(f.at("bytes").get<std::uintmax_t>(), d.bytes) << path;
    EXPECT_EQ(f.at("sha256"), d.sha256) << path;
  }
  // The exact list, order included: a further file read from the baseline but not expected here
  // would fail the test, as would one that is used without being listed.
  EXPECT_EQ(read, (std::vector<std::string>{"manifest.json", "XY_35A_trip_ends.csv", "XY_35A_zone_inputs.csv"}));
}

}  // namespace
}  // namespace mirab65
