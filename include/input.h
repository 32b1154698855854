// Zonal input data: area types, households, employment, special generators, and the
// reference-zone household file condensed into STP60.TEM.
#pragma once

#include <string>

#include "table.h"

namespace mirab65 {

struct State;

// Zone tables, subscript zone 1-5000. Tables the model declares 8- or 16-bit (AT, KTERM, EXURB,
// POPK, PPK) hold the full value read.
struct ZoneTables {
#define MIRAB65_ZONE_TABLE(n) Table<int, 1> n{#n, {{{1, 5000}}}};
  MIRAB65_ZONE_TABLE(AT)
  MIRAB65_ZONE_TABLE(KTERM)
  MIRAB65_ZONE_TABLE(RTAZ)
  MIRAB65_ZONE_TABLE(HH0C)
  MIRAB65_ZONE_TABLE(HHWC)
  MIRAB65_ZONE_TABLE(V0C)
  MIRAB65_ZONE_TABLE(VWC)
  MIRAB65_ZONE_TABLE(W0C)
  MIRAB65_ZONE_TABLE(WWC)
  MIRAB65_ZONE_TABLE(P0C)
  MIRAB65_ZONE_TABLE(PWC)
  MIRAB65_ZONE_TABLE(HMOC)
  MIRAB65_ZONE_TABLE(EXURB)
  MIRAB65_ZONE_TABLE(BHMOC)
  MIRAB65_ZONE_TABLE(RHMOC)
  MIRAB65_ZONE_TABLE(MHMOC)
  MIRAB65_ZONE_TABLE(EIND)
  MIRAB65_ZONE_TABLE(ECOM)
  MIRAB65_ZONE_TABLE(ESER)
  MIRAB65_ZONE_TABLE(ETOT)
  MIRAB65_ZONE_TABLE(SROLL)
  MIRAB65_ZONE_TABLE(POPK)
  MIRAB65_ZONE_TABLE(PPK)
#undef MIRAB65_ZONE_TABLE
};

// Special generators, one slot per generator in file order (slot 1-5000), and airport
// enplanements by zone.
struct SpgenTables {
  Table<int, 2> SPGEN{"SPGEN", {{{1, 5000}, {0, 19}}}};
  Table<char, 2> SPGENFL{"SPGENFL", {{{1, 5000}, {1, 2}}}, ' '};
  Table<std::string, 1> SPGENC{"SPGENC", {{{1, 5000}}}, std::string(25, ' ')};
  Table<int, 1> PLANE{"PLANE", {{{1, 5000}}}};
};

// Area types, zonal household data and zonal employment data of the alternative.
void READAT65(State& s);
// Special generators and airport enplanements.
void READSPGN(State& s);
// Condenses the reference-zone household file into STP60.TEM.
void STP60(State& s);

}  // namespace mirab65
