// What goes around the legacy run: the input checker on a thread of its own beside the first
// steps, its findings written before the run's console; with --export the files of every
// alternative, the baseline, the zone layer, the summary page and the manifest at the end; and the
// caller's observer. The driver calls it at the run's named points: before the start-up checks
// (`open`), once they have passed (`start`), as each alternative starts, after the stratification
// (`stratified`), after the school step (`schools_assigned`), at the alternative's end
// (`alternative_done`) and at the run's end (`finish`). None of it changes the console, a legacy
// file or the exit status of the run, but for --strict and an export file that cannot be written.
#pragma once

#include <cstddef>
#include <future>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "check/check.h"
#include "export/export.h"
#include "export/manifest.h"
#include "input/reference_read.h"
#include "run/driver.h"
#include "run/held_output.h"
#include "summary/summary.h"

namespace mirab65 {

struct State;

class RunExtras {
 public:
  // Around the run of `s`, whose tables it reads at each point.
  RunExtras(State& s, const RunOptions& options, const std::vector<std::string>& args, std::ostream& err,
            HeldOutput* held);

  ~RunExtras();

  // Before anything else: the export directory is taken over (what a killed run left removed,
  // what earlier runs listed noted).
  void open();

  // Once the start-up checks have passed.
  void start(const std::string& control);

  // The checker's findings on standard error, once it has ended (waiting for it), then the run's
  // console held meanwhile. Called before anything else goes to standard error; once only.
  void checked();

  // The alternative read from the run control file is about to run.
  void alternative_started();

  // The exports of an alternative as its steps go: after the stratification, after the school
  // step, and after its last step.
  void stratified();
  void schools_assigned();
  void alternative_done();

  // Whether a run that completed ends with exit status 3 under --strict: the checker warned (notes
  // do not count), or a school step listed errors.
  bool strict_failure();

  // At the end of the run, however it ended: the exports of an alternative that did not end are
  // taken back, the summary page is written, what earlier runs wrote and this one did not is
  // removed, and the manifest is written last. A page or manifest that cannot be written is a
  // diagnostic; the status is the run's exit status, `message` the lines of its stop message.
  // Returns the exit status, 2 where the page or manifest failed in a run that had not failed.
  int finish(int status, const std::string& ended, const std::vector<std::string>& message);

 private:
  // On each write of the held console: the checker's findings and the console let through as soon
  // as the checker has ended.
  void poll();

  // The exports of an alternative that did not end taken back, the summary page and the manifest
  // written: `finish` without the observer.
  int close_exports(int status, const std::string& ended, const std::vector<std::string>& message);

  // The school step's errors of the alternative, which its error file holds only until the next
  // alternative of the area replaces it: one warning each, the alternative named, the first few.
  void school_warnings();

  static constexpr const char* kManifestMissing =
      "manifest.json is not written: this program was built without the JSON library (see mirab65 --version)";

  // The entry of the alternative in hand among those of the run control file.
  summary::ControlAlternative* control_entry();

  // The checker's findings in the files the alternative at `index` reads.
  std::vector<exports::ManifestFinding> findings_of(size_t index) const;

  // The input files of the run control file and of the alternatives that ran, in the order first
  // read, each once.
  std::vector<exports::ManifestFile> inputs_read();

  State& s_;  // the run: its directory and tables; the checker is handed the reference file through it
  const RunOptions& options_;
  std::ostream& err_;
  HeldOutput* held_;  // the console, held while the checker runs; null where it is not held
  std::optional<ReferenceHandoff> handoff_;  // the first reference-zone file, read by the run for the checker
  std::future<check::Report> checker_;       // ended before the handoff goes
  bool reported_ = false;  // the checker's findings are written and the console let through
  check::Report report_;
  summary::RunSummary summary_;
  exports::Manifest manifest_;
  std::optional<exports::ExportDirectory> directory_;
  std::optional<exports::AlternativeWriter> writer_;  // the exports of the alternative in hand
  std::string in_hand_;                   // "AREA YRALT" of the alternative in hand; empty between them
  std::string stopped_area_, stopped_yralt_;
  bool schools_done_ = false;             // the school step of the alternative in hand is done
  size_t started_ = 0;                    // alternatives begun
  std::vector<std::vector<std::string>> inputs_of_;  // the input files of each alternative listed
  std::vector<std::string> input_names_;
  std::future<std::map<std::string, exports::ManifestFile>> digests_;
  bool checker_failed_ = false;
  int school_errors_ = 0;  // the school steps' errors of the run
};

}  // namespace mirab65
