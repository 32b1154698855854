// Households of a reference zone by children class, persons, autos and workers: persons from a
// capped Poisson, workers binomial in the adults, autos from an ordered logit that rises with
// workers and persons; each fitted by bisection to the zone's averages per household.
#pragma once

namespace mkregion {

// Regional averages of the rate file (vehicles, workers, persons per household; classes 0 and 1).
constexpr double kAvgV[2] = {1.40, 1.80}, kAvgW[2] = {1.00, 1.50}, kAvgP[2] = {1.85, 3.70};

struct Profile {
  int households;
  double with_children;             // share of households with children
  double v[2], w[2], p[2];          // averages per household by children class
};

// table[c][p][a][w]: households of children class c, p persons (1-5, 5 meaning five or more),
// a autos (0-3), w workers (0-3).
using HouseholdTable = double[2][6][4][4];

void household_table(const Profile& pr, HouseholdTable& t);

// Position (1-176) of a household count in a reference-zone record.
int position(int c, int p, int a, int w);

// Which records a reference zone's households are split into, by children class and persons.
bool in_part(int parts, int part, int c, int p);

}  // namespace mkregion
