// The state object: every process-wide table of the model, created once per run by the driver
// and passed to the steps, so that a test can build a state, run one step and look at its
// tables. Only the steps' entry points take it; their parts take the tables they read and write.
// The values one step hands to a later one (the statistics page's) are kept by the step that
// fills them: StratValues, PassValues and SchoolValues, each reset by its step.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "base/table.h"
#include "model/alternative.h"
#include "model/balance_tables.h"
#include "model/limits.h"
#include "model/pass_tables.h"
#include "model/report_tables.h"
#include "model/strat_tables.h"
#include "model/work_files.h"
#include "model/zone_tables.h"
#include "record/sink.h"

namespace mirab65 {

class ReferenceHandoff;  // input/reference_read.h: the reference-zone file handed to the checker

struct State {
  State(const std::filesystem::path& dir, std::ostream& console);

  std::filesystem::path dir;  // every file is opened relative to this directory
  Console con;

  Alternative alt;
  AltFiles files;
  std::string SCEN = "BASE    ";  // scenario from PROFILE.MAS, 8 characters

  ZoneTables zones;
  SpgenTables spgen;
  RateTables rates;
  StratTables strat;
  StratValues strat_values;
  PassTables pass;
  PassValues pass_values;
  BalanceTables bal;
  SchoolTables school;
  SchoolValues school_values;
  ReportTables reports;
  WorkFiles work;  // STP60.TEM and HH.TEM between their steps
  // Where the input checker beside the run waits for the reading of a reference-zone file; null
  // without it.
  ReferenceHandoff* reference_handoff = nullptr;
};

}  // namespace mirab65
