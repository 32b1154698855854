// Balancing and school trips: balance factors, whole-number trip ends, the production and
// attraction files with their listing, and the public school trip table.
#pragma once

#include "table.h"

namespace mirab65 {

struct State;

struct BalanceTables {
  Table<double, 1> SUNA{"SUNA", {{{1, 12}}}};
  Table<double, 1> GENX{"GENX", {{{1, 12}}}};
  Table<double, 1> GENY{"GENY", {{{1, 12}}}};
  Table<double, 1> BALF{"BALF", {{{1, 12}}}};
  Table<double, 1> BALFO{"BALFO", {{{1, 2}}}};
  Table<int, 2> KAA{"KAA", {{{1, 5000}, {1, 12}}}};
  Table<int, 1> IPRO{"IPRO", {{{1, 12}}}};
  Table<int, 1> IATT{"IATT", {{{1, 12}}}};
  Table<int, 1> ITOTP{"ITOTP", {{{1, 12}}}};
  Table<int, 1> ITOTA{"ITOTA", {{{1, 12}}}};
  Table<double, 1> TOTAI{"TOTAI", {{{1, 12}}}};
  int BALATTR = 0;
};

// Public school slot lists: school type 1-3, slot 1-500, assigned zone entry 1-500. Tables the
// model declares 16-bit hold the full value.
struct SchoolTables {
  Table<int, 2> SCHTAZ{"SCHTAZ", {{{1, 3}, {1, 500}}}};
  Table<int, 2> SCHROLL{"SCHROLL", {{{1, 3}, {1, 500}}}};
  Table<int, 2> SCHTOT{"SCHTOT", {{{1, 3}, {1, 500}}}};
  Table<int, 3> SCHALLOC{"SCHALLOC", {{{1, 3}, {1, 500}, {1, 500}}}};
  Table<int, 1> TROLL{"TROLL", {{{1, 3}}}};
  Table<float, 1> P{"P", {{{1, 3}}}};
  Table<int, 1> D{"D", {{{1, 3}}}};
};

// Balances attractions to productions and writes the production and attraction files and their
// listing.
void ADJPA65(State& s);
// Distributes public school trips to the school of each zone's district.
void SCHOOL65(State& s);

}  // namespace mirab65
