// The summary page of a run (--export): one self-contained HTML file with the key figures and
// charts of every alternative of the run.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "check/check.h"
#include "export/comparison.h"
#include "export/sha256.h"
#include "results/results.h"

namespace mirab65::gis {
struct ZoneLayer;
struct Drawing;
}

namespace mirab65::summary {

// An alternative of the run control file and what became of it.
struct ControlAlternative {
  std::string area, yralt;
  std::string status;  // "completed", "stopped" or "not run"
  std::vector<SchoolErrorInfo> school_errors;  // those its school step listed
};

struct RunSummary {
  std::string run_id;                       // the run's id, as in the export directory's manifest
  std::string version;                      // the program's version line
  std::string started;                      // local date and time the run started, "YYYY-MM-DD HH:MM"
  std::string control_file;                 // the run control file's name as given
  std::vector<AlternativeResults> alternatives;  // those that ran to the end, in run order
  bool inputs_checked = true;               // false when the run did not check its inputs (--no-check)
  std::vector<check::Finding> warnings;     // the input checker's findings, as listed
  int warnings_total = 0;                   // how many findings in all
  int exit_status = 0;                      // 0: the run completed
  std::string ended;                        // how the run ended, in plain words
  std::vector<ControlAlternative> control;  // every alternative of the run control file, in order
  std::string stopped_at;                   // the alternative that stopped ("XY 35B"); empty if none
  std::vector<std::string> stop_message;    // the lines of the stop message, as printed
  bool has_baseline = false;                // --baseline: the alternatives are compared with `baseline`'s
  exports::Baseline baseline;
  std::vector<exports::Pair> pairs;         // each alternative and its base (exports::pair_alternatives)
  std::shared_ptr<const gis::ZoneLayer> layer;  // --zones: the zone layer the maps are drawn on; null: no maps
  std::shared_ptr<const gis::Drawing> drawing;  // the layer drawn (gis::draw_layer) ahead; null: drawn with the page
};

// The page as HTML text.
std::string page(const RunSummary& run);
// Writes the page to `file`, replacing any file of that name; a failure is a Diagnostic.
exports::FileDigest write_page(const RunSummary& run, const std::filesystem::path& file);

// The colour of trip purpose 1..kPurposes ("#rrggbb"), the same in every chart and table of the
// page; grey for any other number. Chosen so that neighbouring purposes stay apart for the common
// colour-vision deficiencies and in print (purpose_colors.cpp).
std::string purpose_color(int purpose);

}  // namespace mirab65::summary
