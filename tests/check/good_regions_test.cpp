// Good regions of the kinds agencies keep, made by the region generator: codes and names in the
// columns no field reads on a share of the lines (codes full width against the field before, sector
// codes of three digits against zone numbers of four),
// zones of 5 to 10,000 households, rounded percentages. The checker warns of nothing on any of
// them, and --strict ends their runs with 0; regions of one or two zones run through.
#include <gtest/gtest.h>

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

// A zone two orders of magnitude above the region's median, whose ratios are ordinary, is a note
// at most.
TEST(GoodRegions, LargeZonesWithOrdinaryRatiosAreANoteAtMost) {
  TempDir dir;
  make_region(dir, 1500, 7, "--wide-sizes");
  const RunResult check = run_program(dir, {"--check", "RUN.CTL"});
  EXPECT_EQ(check.status, 0);
  EXPECT_NE(check.err.find("mirab65: note: ZDATA1B.35A:"), std::string::npos) << check.err;
  EXPECT_NE(check.err.find("its vehicles, workers and persons per household are ordinary"), std::string::npos);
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
