// Tables of the balancing and the school step: balance factors, whole-number trip ends and the
// public school slots and trips.
#pragma once

#include <string>
#include <vector>

#include "base/table.h"
#include "model/limits.h"
#include "model/purposes.h"

namespace mirab65 {

// Purpose subscript 1-12, zone subscript 1-5000.
struct BalanceTables {
  Table<double, 1> SUNA{"SUNA", {{{1, kPurposes}}}};    // sum of UNA over the internal zones
  Table<double, 1> GENX{"GENX", {{{1, kPurposes}}}};    // sum of GENA (generator attractions) over the internal zones
  Table<double, 1> GENY{"GENY", {{{1, kPurposes}}}};    // sum of GENP (generator productions) over the internal zones
  Table<double, 1> BALF{"BALF", {{{1, kPurposes}}}};    // balance factors: of attractions, but of productions for 4 and 5
  Table<double, 1> BALFO{"BALFO", {{{1, 2}}}};   // production factors of NHBW (1) and NHBO (2), applied to ORI
  Table<double, 1> PTOT{"PTOT", {{{1, kPurposes}}}};    // unbalanced production totals: TOTP plus the stations' PX
  Table<double, 1> ATOT{"ATOT", {{{1, kPurposes}}}};    // unbalanced attraction totals: TOTA plus the stations' AX
  Table<int, 2> KAA{"KAA", {{{1, MAXZONES}, {1, kPurposes}}}};  // balanced attractions of every zone
  Table<int, 2> KPP{"KPP", {{{1, MAXZONES}, {1, kPurposes}}}};  // balanced productions of every zone
  Table<int, 1> ITOTP{"ITOTP", {{{1, kPurposes}}}};     // sum of the balanced productions over all zones
  Table<int, 1> ITOTA{"ITOTA", {{{1, kPurposes}}}};     // sum of the balanced attractions over all zones
  Table<double, 1> TOTAI{"TOTAI", {{{1, kPurposes}}}};  // ITOTA as reals, for the reports
  int BALATTR = 0;                               // balancing switch of PROFILE.MAS; 0 when it sets none
};

// Public school slot lists: school type 1-3, slot 1-500, assigned zone entry 1-500. Tables the
// model declares 16-bit hold the full value.
struct SchoolTables {
  Table<int, 2> SCHTAZ{"SCHTAZ", {{{1, 3}, {1, 500}}}};    // the school zone a slot belongs to; 0 for a free slot
  Table<int, 2> SCHROLL{"SCHROLL", {{{1, 3}, {1, 500}}}};  // the school's trips: enrollment times trips per student
  Table<int, 2> SCHTOT{"SCHTOT", {{{1, 3}, {1, 500}}}};    // HBSCH productions of the zones assigned to the slot
  Table<int, 3> SCHALLOC{"SCHALLOC", {{{1, 3}, {1, 500}, {1, 500}}}};  // the zones assigned to the slot
  Table<int, 1> TROLL{"TROLL", {{{1, 3}}}};  // public school enrollment by type
  // The records of the public school trip table, in the order written, with their school type.
  struct Trip {
    int zone, school, type, trips;
  };
  std::vector<Trip> TRIPS;
  // The errors the school step listed in the school error file for this alternative, kept
  // beside the file (which the next alternative of the area replaces) for the warnings and the
  // exports: the error file's name, the zone and the school zone concerned (0 where none), and
  // the error file's line.
  struct Error {
    std::string file;
    int zone = 0, school_zone = 0;
    std::string message;
  };
  std::vector<Error> ERRORS;
};

// What the school step hands to the statistics page.
struct SchoolValues {
  int SCHENR = 0;  // public school enrollment of the school file; reset by the step
};

}  // namespace mirab65
