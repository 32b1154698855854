// What the fuzz targets share: a scratch directory holding a small valid region (five internal
// zones and two stations, alternative XY 35A) with a state prepared for it, and the rule that a
// reader rejects bad input only with a fatal stop or a diagnostic. Any other end - another
// exception, a crash, a sanitizer report, a hang - is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "../tests/support/region.h"
#include "../tests/support/temp_dir.h"
#include "control/control.h"
#include "balance/balance.h"
#include "run/driver.h"
#include "record/text.h"
#include "input/input.h"
#include "reports/reports.h"
#include "model/state.h"
#include "stratify/stratify.h"
#include "tripgen/tripgen.h"

namespace mirab65::fuzz {

constexpr int kZonesi = 5;
constexpr int kZonesa = 7;

inline std::string bytes(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

// Runs one operation on fuzzed input: a fatal stop and a diagnostic are normal outcomes.
template <typename Operation>
void reject_or_accept(Operation&& operation) {
  try {
    operation();
  } catch (const FatalStop&) {
  } catch (const Diagnostic&) {
  }
}

// The lines of a text as the file reader gives them: split at LF, a CR before the LF dropped.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    pos = nl + 1;
  }
  return lines;
}

// The small region in a directory of its own, and a state whose alternative it is. The state
// lives from one input to the next, as the tables live from one alternative to the next.
class Scratch {
 public:
  Scratch() : state_(dir_.path(), null_) {
    testing::write_region(dir_, "XY", "35A", kZonesi, kZonesa);
    dir_.put("QORVEX.CTL", " FILEIN\nXYR\n");
    dir_.put("PROFILE.MAS", " SCENARIO\nFUTURE\n BALATTR\n1\n");
    dir_.put("RUN.CTL", run_control());
    Alternative& a = state_.alt;
    a.AREA = "XY";
    a.YRALT = "35A";
    a.ZONESI = kZonesi;
    a.ZONESA = kZonesa;
    a.ZONE1 = 1;
    a.TITLE = pad("FUZZ REGION", 80);
    INOUT65(state_);
    open_report();
    open_zap();
  }

  static std::string run_control() { return "XY\n35A\n   5\n   7\n   1\nFUZZ REGION\n99\n"; }

  State& state() { return state_; }
  const std::filesystem::path& path() const { return dir_.path(); }
  void put(const std::string& name, const std::string& content) const { dir_.put(name, content); }
  std::string get(const std::string& name) const { return dir_.get(name); }

  // The reading steps of the alternative on the valid files: zone tables, generators, rates;
  // STP60.TEM is left for the stratification.
  void read_inputs() {
    STP60(state_);
    READAT65(state_);
    READSPGN(state_);
    READRATE(state_);
  }
  // Every step up to the balancing, so that the production file is there for the school step.
  void run_to_balancing() {
    read_inputs();
    MAKESEED(state_);
    REPORT1(state_, *report_);
    CALCPA65(state_, *report_, *zap_);
    ADJPA65(state_, *report_);
  }
  // A fresh report file, for the steps that write into it.
  void open_report() { report_ = std::make_unique<OutputFile>(dir_.path(), "GENXY.OUT"); }
  LineSink& report() { return *report_; }
  // A fresh ZAP.TEM, so that it does not grow from input to input.
  void open_zap() { zap_ = std::make_unique<OutputFile>(dir_.path(), "ZAP.TEM"); }
  LineSink& zap() { return *zap_; }

 private:
  testing::TempDir dir_;
  std::ostream null_{nullptr};  // the console: lines are formatted and dropped
  State state_;
  std::unique_ptr<OutputFile> report_, zap_;
};

// Runs the whole program on the scratch region, as the command line would.
inline void run_program(Scratch& scratch) {
  std::ostream null(nullptr);
  run({"RUN.CTL"}, scratch.path(), null, null);
}

}  // namespace mirab65::fuzz
