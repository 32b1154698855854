// The state object: every process-wide table of the model, created once per run by the driver
// and passed to the steps, so that a test can build a state, run one step and look at its
// tables.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "base/table.h"
#include "model/alternative.h"
#include "model/balance_tables.h"
#include "model/limits.h"
#include "model/pass_tables.h"
#include "model/reference_read.h"
#include "model/report_tables.h"
#include "model/strat_tables.h"
#include "model/work_files.h"
#include "model/zone_tables.h"
#include "record/sink.h"

namespace mirab65 {

// Values that one step of an alternative hands to a later one; the driver owns them and each is
// reset by the step that fills it.
struct DriverValues {
  Table<float, 2> HHW{"HHW", {{{1, 12}, {0, 1}}}};  // regional households by worker cell and children class
  Table<float, 2> HHP{"HHP", {{{1, 16}, {0, 1}}}};  // regional households by person cell and children class
  int TOTPOP = 0;                                    // population of the internal zones
  float TOTHH = 0;                                   // households of the internal zones
  int TOTSER = 0;                                    // service employment of the internal zones, as read
  int TOTEMP = 0;                                    // total employment of the internal zones
  int TOTENR1 = 0;                                   // non-public school enrollment of the school file
  int TOTENR2 = 0;                                   // college/university enrollment of the school file
  // Zero-auto productions of purposes 1-8 by combined zone number (ZONE1 + zone - 1).
  Table<double, 2> ZAP{"ZAP", {{{1, MAXZONES}, {1, 8}}}};
  int SCHENR = 0;                                    // public school enrollment of the school file
};

struct State {
  State(const std::filesystem::path& dir, std::ostream& console);

  std::filesystem::path dir;  // every file is opened relative to this directory
  Console con;

  Alternative alt;
  AltFiles files;
  std::string SCEN = "BASE    ";  // scenario from PROFILE.MAS, 8 characters
  DriverValues run;

  ZoneTables zones;
  SpgenTables spgen;
  RateTables rates;
  StratTables strat;
  PassTables pass;
  BalanceTables bal;
  SchoolTables school;
  ReportTables reports;
  WorkFiles work;  // STP60.TEM and HH.TEM between their steps
  // Where the input checker beside the run waits for the reading of a reference-zone file; null
  // without it.
  ReferenceHandoff* reference_handoff = nullptr;
};

}  // namespace mirab65
