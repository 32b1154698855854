// Rate and stratification tables: the trip rate file's rates and curves, and each zone's
// percent of households by life-style cell.
#pragma once

#include "base/table.h"
#include "model/limits.h"
#include "model/purposes.h"

namespace mirab65 {

// The life-style cells: worker cells 1-12 (3 x autos + workers + 1: autos 0-3, workers 0, 1, 2+)
// and person cells 1-16 (4 x autos + persons: persons 1, 2, 3, 4+), each by children class 0-1.
inline constexpr int kWorkerCells = 12;
inline constexpr int kPersonCells = 16;

// Rate tables of the trip rate file. Purposes 1-12; worker cells 1-12 (3 x autos + workers + 1),
// person cells 1-16 (4 x autos + persons); children class 0 without, 1 with children; attraction
// variables 1-7; area types 0-5; curves 0-4; coefficients 1-4.
struct RateTables {
  Table<float, 3> PRATEW{"PRATEW", {{{1, 7}, {1, kWorkerCells}, {0, 1}}}};   // production rates by worker cell (HBW, NHBW)
  Table<float, 3> PRATEP{"PRATEP", {{{2, kPurposes}, {1, kPersonCells}, {0, 1}}}};  // production rates by person cell (the others)
  Table<float, 1> HMBRAT{"HMBRAT", {{{1, kPurposes}}}};  // trips per hotel/motel unit of the first class
  Table<float, 1> HMLRAT{"HMLRAT", {{{1, kPurposes}}}};  // the same, second class
  Table<float, 1> HMMRAT{"HMMRAT", {{{1, kPurposes}}}};  // the same, third class
  Table<float, 1> HOTRAT{"HOTRAT", {{{1, kPurposes}}}};  // trips per hotel/motel unit where a zone has no class counts
  float ENPRAT = 0;                                // airport trips per enplanement
  Table<float, 3> ARATE{"ARATE", {{{1, kPurposes}, {1, 7}, {0, 5}}}};  // attraction rates by attraction variable and area type
  Table<float, 3> ORATE{"ORATE", {{{1, kPurposes}, {1, 7}, {0, 5}}}};  // non-home-based origin rates, the same way
  Table<float, 3> VEHCV{"VEHCV", {{{0, 1}, {0, 4}, {1, 4}}}};   // vehicle curve coefficients
  Table<float, 3> WRKCV{"WRKCV", {{{0, 1}, {0, 4}, {1, 4}}}};   // worker curve coefficients
  Table<float, 3> PERCV{"PERCV", {{{0, 1}, {0, 4}, {1, 4}}}};   // person curve coefficients
  Table<float, 1> AVGV{"AVGV", {{{0, 1}}}};  // regional vehicles per household, by children class
  Table<float, 1> AVGW{"AVGW", {{{0, 1}}}};  // regional workers per household
  Table<float, 1> AVGP{"AVGP", {{{0, 1}}}};  // regional persons per household
};

// Target marginal shares of one zone, in percent, by children class 0-1.
struct Shares {
  Table<float, 2> VSHR{"VSHR", {{{0, 3}, {0, 1}}}};  // autos 0, 1, 2, 3+
  Table<float, 2> WSHR{"WSHR", {{{0, 2}, {0, 1}}}};  // workers 0, 1, 2+
  Table<float, 2> PSHR{"PSHR", {{{1, 4}, {0, 1}}}};  // persons 1, 2, 3, 4+
};

struct StratTables {
  Table<float, 3> XW{"XW", {{{1, kWorkerCells}, {0, 1}, {0, MAXZONES}}}};  // reference zones' percent of households by worker cell
  Table<float, 3> XP{"XP", {{{1, kPersonCells}, {0, 1}, {0, MAXZONES}}}};  // the same by person cell
  Table<char, 1> REF0{"REF0", {{{0, MAXZONES}}}, 1};  // 1 when STP60.TEM has no record for the reference zone
  // Every internal zone's percent of households by worker cell and by person cell after balancing
  // (what HH.TEM carries to the pass), kept for the exports.
  Table<float, 3> ZONEW{"ZONEW", {{{1, MAXZONES}, {1, kWorkerCells}, {0, 1}}}};
  Table<float, 3> ZONEP{"ZONEP", {{{1, MAXZONES}, {1, kPersonCells}, {0, 1}}}};
  // The shares of the last GETSUM call; they carry over from zone to zone and between
  // alternatives where a seed curve value is too small to pivot on.
  Shares shares;
};

// What the stratification hands to the statistics page: the regional households by cell and
// children class, summed over the internal zones; reset at each alternative.
struct StratValues {
  Table<float, 2> HHW{"HHW", {{{1, kWorkerCells}, {0, 1}}}};  // by worker cell
  Table<float, 2> HHP{"HHP", {{{1, kPersonCells}, {0, 1}}}};  // by person cell
};

}  // namespace mirab65
