// The run embedded in another program: an observer told of the run's named points in order, the
// same console, files and exit status as the real program's, and the caller's floating-point mode
// given back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "check/check.h"
#include "model/state.h"
#include "platform/platform.h"
#include "run/driver.h"
#include "run/observer.h"
#include "../support/example_region.h"
#include "../support/run_program.h"
#include "../support/temp_dir.h"

namespace mirab65 {
namespace {

using testing::TempDir;

// Notes each point as a word, with the alternative where one is in hand.
class Recorder : public RunObserver {
 public:
  std::vector<std::string> points;
  std::vector<std::string> stop;
  void findings(const check::Report&) override { points.push_back("findings"); }
  void alternative_started(const State& s) override { points.push_back("started " + s.alt.AREA + s.alt.YRALT); }
  void stratified(const State& s) override { points.push_back("stratified " + s.alt.YRALT); }
  void schools_assigned(const State& s) override { points.push_back("schools " + s.alt.YRALT); }
  void alternative_done(const State& s) override { points.push_back("done " + s.alt.YRALT); }
  void finished(int status, const std::vector<std::string>& stop_message) override {
    points.push_back("finished " + std::to_string(status));
    stop = stop_message;
  }
};

// Every file of `dir` by name, with its bytes; the report's title page carries the time of the
// run, so its lines are compared without it.
std::vector<std::pair<std::string, std::string>> files_of(const TempDir& dir) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = e.path().filename().string();
    out.emplace_back(name, name.rfind("GEN", 0) == 0 ? std::to_string(dir.get(name).size()) : dir.get(name));
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct Case {
  const char* name;
  const char* remove;  // an input taken away before the run; empty: none
  std::vector<std::string> points;
};

TEST(RunObserver, SeesTheNamedPointsAndTheRunIsTheProgramsOwn) {
  const std::vector<Case> cases = {
      {"complete", "",
       {"started XY35A", "stratified 35A", "schools 35A", "done 35A", "started XY40B", "stratified 40B",
        "schools 40B", "done 40B", "finished 0"}},
      // The second alternative's school file is missing: its school step stops the run.
      {"stopped", "SCHOOL.40B", {"started XY35A", "stratified 35A", "schools 35A", "done 35A",
                                 "started XY40B", "stratified 40B", "finished 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir embedded, program;
    testing::copy_example_region(embedded.path());
    testing::copy_example_region(program.path());
    if (*c.remove) {
      std::filesystem::remove(embedded.path() / c.remove);
      std::filesystem::remove(program.path() / c.remove);
    }
    Recorder recorder;
    std::ostringstream out, err;
    const int status = run_command_line({"RUN.CTL"}, embedded.path(), out, err, &recorder);
    const testing::RunResult expected = testing::run_program(program, {"RUN.CTL"});
    // The checker runs beside the first steps: its findings come once, wherever it ends.
    const auto findings = std::find(recorder.points.begin(), recorder.points.end(), "findings");
    ASSERT_NE(findings, recorder.points.end());
    recorder.points.erase(findings);
    EXPECT_EQ(recorder.points, c.points);
    EXPECT_EQ(status, expected.status);
    EXPECT_EQ(out.str(), expected.out);
    std::string embedded_err = err.str();  // a diagnostic names the directory of the run
    for (size_t at; (at = embedded_err.find(embedded.path().string())) != std::string::npos;)
      embedded_err.replace(at, embedded.path().string().size(), program.path().string());
    EXPECT_EQ(embedded_err, expected.err);
    EXPECT_EQ(files_of(embedded), files_of(program));
    EXPECT_EQ(recorder.stop.empty(), status == 0);
  }
}

TEST(RunObserver, TheCallersFloatingPointModeIsGivenBack) {
  TempDir dir;
  testing::copy_example_region(dir.path());
  const unsigned before = platform::floating_point_mode();
  std::ostringstream out, err;
  EXPECT_EQ(run_command_line({"RUN.CTL"}, dir.path(), out, err), 0);
  EXPECT_EQ(platform::floating_point_mode(), before);
}

}  // namespace
}  // namespace mirab65
