// Good regions of the kinds agencies keep, made by the region generator: codes and names in the
// columns no field reads on a share of the lines (codes full width against the field before, sector
// codes of three digits against zone numbers of four),
// zones of 5 to 10,000 households, rounded percentages. The checker warns of nothing on any of
// them, and --strict ends their runs with 0; regions of one or two zones run through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/run_program.h"
#include "../support/temp_dir.h"

namespace mirab65 {
namespace {

using testing::RunResult;
using testing::run_program;
using testing::TempDir;

// A region of `zones` internal zones made by the region generator in `dir`, with `options`.
void make_region(const TempDir& dir, int zones, int seed, const std::string& options) {
  const std::string command = std::string("'") + MIRAB65_MKREGION + "' --zones " + std::to_string(zones) +
                              " --stations " + std::to_string(zones / 20) + " --refzones " +
                              std::to_string(std::max(3, zones / 2)) + " --seed " + std::to_string(seed) + " " + options +
                              " '" + dir.path().string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(GoodRegions, NoWarningOnRegionsOfTheKindsAgenciesKeepAndStrictEndsWithZero) {
  const char* const kinds[] = {"",           "--codes 30", "--codes 3", "--codes 100", "--wide-sizes",
                               "--rounded", "--codes 40 --wide-sizes --rounded"};
  int seed = 1;
  for (const char* kind : kinds)
    for (int zones : {5, 60, 1200}) {
      SCOPED_TRACE(std::string(kind) + ", " + std::to_string(zones) + " zones");
      TempDir dir;
      make_region(dir, zones, ++seed, kind);
      const RunResult check = run_program(dir, {"--check", "RUN.CTL"});
      EXPECT_EQ(check.status, 0) << check.err;
      EXPECT_EQ(check.err.find("warning"), std::string::npos) << check.err;
      const RunResult run = run_program(dir, {"--strict", "RUN.CTL"});
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      // The same run without the checker.
      TempDir plain;
      make_region(plain, zones, seed, kind);
      const RunResult without = run_program(plain, {"--no-check", "RUN.CTL"});
      EXPECT_EQ(without.status, run.status);
      EXPECT_EQ(without.out, run.out);
      for (const char* name : {"PRODS.XY", "ATTRS.XY", "A1DECK.XY", "PBSCH.XY"}) EXPECT_EQ(plain.get(name), dir.get(name)) << name;
    }
}

// The area-type file may list its zones in any order (an agency's listing by district, say):
// no zone is taken for left out where another line lists it, and the run is that of the file in
// zone order.
TEST(GoodRegions, AreaTypesInAnotherOrderDrawNoFinding) {
  TempDir dir, ordered;
  make_region(dir, 300, 21, "");
  make_region(ordered, 300, 21, "");
  std::vector<std::string> lines;
  const std::string text = dir.get("ATXY_35.DAT");
  for (size_t at = 0; at < text.size();) {
    const size_t nl = text.find('\n', at);
    lines.push_back(text.substr(at, nl - at + 1));
    at = nl + 1;
  }
  // The internal zones' lines in another order (the odd zones, then the even ones, as a listing by
  // district might have them); the lines the run passes over and those of zones past the internal
  // ones (where the reading ends) after them.
  auto key = [](const std::string& l) {
    const int zone = l.size() < 12 ? 0 : std::atoi(l.substr(0, 4).c_str());
    return zone < 1 || zone > 300 ? 2 : zone % 2 == 0;
  };
  std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) { return key(a) < key(b); });
  std::string sorted;
  for (const std::string& l : lines) sorted += l;
  ASSERT_NE(sorted, text);
  dir.put("ATXY_35.DAT", sorted);
  const RunResult check = run_program(dir, {"--check", "RUN.CTL"});
  EXPECT_EQ(check.status, 0);
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(run_program(dir, {"RUN.CTL"}).status, 0);
  EXPECT_EQ(run_program(ordered, {"RUN.CTL"}).status, 0);
  for (const char* name : {"PRODS.XY", "ATTRS.XY", "A1DECK.XY", "PBSCH.XY"}) EXPECT_EQ(ordered.get(name), dir.get(name)) << name;
}

// A zone two orders of magnitude above the region's median, whose ratios are ordinary, is a note
// at most.
TEST(GoodRegions, LargeZonesWithOrdinaryRatiosAreANoteAtMost) {
  TempDir dir;
  make_region(dir, 1500, 7, "--wide-sizes");
  const RunResult check = run_program(dir, {"--check", "RUN.CTL"});
  EXPECT_EQ(check.status, 0);
  EXPECT_NE(check.err.find("mirab65: note: ZDATA1B.35A:"), std::string::npos) << check.err;
  EXPECT_NE(check.err.find("per household are ordinary: a large zone, if intended"), std::string::npos);
  EXPECT_EQ(check.err.find("warning"), std::string::npos) << check.err;
}

TEST(GoodRegions, RegionsOfAFewZonesRunThrough) {
  for (int zones = 1; zones <= 4; ++zones)
    for (int seed : {1, 2, 3}) {
      SCOPED_TRACE(std::to_string(zones) + " zones, seed " + std::to_string(seed));
      TempDir dir;
      make_region(dir, zones, seed, "");
      const RunResult run = run_program(dir, {"--strict", "RUN.CTL"});
      EXPECT_EQ(run.status, 0) << run.out << run.err;
    }
}

}  // namespace
}  // namespace mirab65
