// Run control: the values of the alternative in hand, its file set, the values one step hands
// to a later one, the state object that holds every process-wide table, and the run driver.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "balance.h"
#include "record/input_file.h"
#include "record/sink.h"
#include "record/text.h"
#include "input.h"
#include "stratify.h"
#include "table.h"
#include "tripgen.h"

namespace mirab65 {

constexpr int MAXZONES = 5000;

// Values of the current alternative, from the run control file.
struct Alternative {
  std::string AREA = "  ";       // 2 characters
  std::string YRALT = "   ";     // 3 characters: year and alternative letter
  int ZONESI = 0;                // internal zones 1..ZONESI
  int ZONESA = 0;                // all zones; external stations ZONESI+1..ZONESA
  int ZONE1 = 0;                 // number of the first internal zone in ZAP.TEM
  std::string TITLE;             // 80 characters
};

// The fourteen file names of an alternative, each a 12-character blank-padded text.
struct AltFiles {
  std::string FZDATA1B, FZDATA2, FZDATA3B, FZDATA4B, FSCHOOL, FSTP60, FPBSCH, FA1DECK, FGEN, FGRATEB,
      FPRODS, FATTRS, FSCHERR, FAT;
};

// The name a file is opened under: the 12-character text without its trailing blanks.
std::string file_name(const std::string& field);

// Values that one step of an alternative hands to a later one; the driver owns them.
struct DriverValues {
  Table<float, 2> HHW{"HHW", {{{1, 12}, {0, 1}}}};
  Table<float, 2> HHP{"HHP", {{{1, 16}, {0, 1}}}};
  int TOTPOP = 0;
  float TOTHH = 0;
  int TOTSER = 0;
  int TOTEMP = 0;
  int TOTENR1 = 0;
  int TOTENR2 = 0;
  Table<double, 2> ZAP{"ZAP", {{{1, MAXZONES}, {1, 8}}}};
  Table<double, 1> PTOT{"PTOT", {{{1, 12}}}};
  int SCHENR = 0;
};

// Every process-wide table of the model, created once per run by the driver and passed to the
// operations, so that a test can build a state, run one operation and look at its tables.
struct State {
  State(const std::filesystem::path& dir, std::ostream& console);
  ~State();

  std::filesystem::path dir;  // every file is opened relative to this directory
  Console con;

  Alternative alt;
  AltFiles files;
  std::string SCEN = "BASE    ";
  DriverValues run;

  ZoneTables zones;
  SpgenTables spgen;
  RateTables rates;
  StratTables strat;
  PassTables pass;
  BalanceTables bal;
  SchoolTables school;

  std::unique_ptr<OutputFile> zap;     // ZAP.TEM, open for the whole run
  std::unique_ptr<OutputFile> report;  // the alternative's report file, from REPORT1 to REPORT2
};

// Checks the alternative, reads the scenario from PROFILE.MAS and builds the file names.
void INOUT65(State& s);

// The whole run: start-up, every alternative of the run control file, the closing line.
// Returns the exit status: 0 success, 1 fatal stop, 2 run-time diagnostic.
int run(const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

}  // namespace mirab65
