// Zone tables of the alternative: area types, households, employment, special generators and
// airport enplanements, as the input steps read them.
#pragma once

#include <string>

#include "base/table.h"
#include "model/limits.h"

namespace mirab65 {

// Zone tables, subscript zone 1-5000, as read for the alternative. Tables the model declares 8- or
// 16-bit (AT, KTERM, EXURB, POPK, PPK) hold the full value read.
struct ZoneTables {
  // Area-type file
  Table<int, 1> AT{"AT", {{{1, MAXZONES}}}};        // area type 0-5; 5 for a zone the file does not list
  Table<int, 1> KTERM{"KTERM", {{{1, MAXZONES}}}};  // terminal code, copied to the auto deck
  // Zonal household file
  Table<int, 1> RTAZ{"RTAZ", {{{1, MAXZONES}}}};    // reference zone whose cells seed the zone's households
  Table<int, 1> HH0C{"HH0C", {{{1, MAXZONES}}}};    // households without children
  Table<int, 1> HHWC{"HHWC", {{{1, MAXZONES}}}};    // households with children
  Table<int, 1> V0C{"V0C", {{{1, MAXZONES}}}};      // vehicles of households without children
  Table<int, 1> VWC{"VWC", {{{1, MAXZONES}}}};      // vehicles of households with children
  Table<int, 1> W0C{"W0C", {{{1, MAXZONES}}}};      // workers of households without children
  Table<int, 1> WWC{"WWC", {{{1, MAXZONES}}}};      // workers of households with children
  Table<int, 1> P0C{"P0C", {{{1, MAXZONES}}}};      // persons of households without children
  Table<int, 1> PWC{"PWC", {{{1, MAXZONES}}}};      // persons of households with children
  Table<int, 1> HMOC{"HMOC", {{{1, MAXZONES}}}};    // occupied hotel/motel units
  Table<int, 1> EXURB{"EXURB", {{{1, MAXZONES}}}};  // EXURB code, copied to the auto deck
  Table<int, 1> BHMOC{"BHMOC", {{{1, MAXZONES}}}};  // occupied hotel/motel units of the first class (rate HMBRAT)
  Table<int, 1> RHMOC{"RHMOC", {{{1, MAXZONES}}}};  // the same, second class (rate HMLRAT)
  Table<int, 1> MHMOC{"MHMOC", {{{1, MAXZONES}}}};  // the same, third class (rate HMMRAT)
  // Zonal employment file
  Table<int, 1> EIND{"EIND", {{{1, MAXZONES}}}};    // industrial employment
  Table<int, 1> ECOM{"ECOM", {{{1, MAXZONES}}}};    // commercial employment
  Table<int, 1> ESER{"ESER", {{{1, MAXZONES}}}};    // service employment
  Table<int, 1> ETOT{"ETOT", {{{1, MAXZONES}}}};    // total employment
  Table<int, 1> SROLL{"SROLL", {{{1, MAXZONES}}}};  // school enrollment (read, used by no result)
  Table<int, 1> POPK{"POPK", {{{1, MAXZONES}}}};    // POPK code, copied to the auto deck
  Table<int, 1> PPK{"PPK", {{{1, MAXZONES}}}};      // PPK code, copied to the auto deck
};

// Special generators, one slot per generator in file order (slot 1-5000), and airport
// enplanements by zone.
struct SpgenTables {
  // Item 0: host zone (0 for a free slot); 1: total trips; 2-13: percent of the trips by purpose
  // 1-12; 14-16: total, commercial and service employment; 17: school enrollment; 18: dwelling
  // units; 19: hotel/motel units.
  Table<int, 2> SPGEN{"SPGEN", {{{1, MAXSPGEN}, {0, 19}}}};
  // Flag 1: the end the trips belong to (P or A); flag 2: how they act (+, - or T for in place of
  // the zone's own trips).
  Table<char, 2> SPGENFL{"SPGENFL", {{{1, MAXSPGEN}, {1, 2}}}, ' '};
  Table<std::string, 1> SPGENC{"SPGENC", {{{1, MAXSPGEN}}}, std::string(25, ' ')};  // comment, 25 characters
  Table<int, 1> PLANE{"PLANE", {{{1, MAXZONES}}}};  // airport enplanements by zone; 0 for a zone without an airport
};

}  // namespace mirab65
