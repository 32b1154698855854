// Result tables of the production pass: each zone's unbalanced trip ends and the region totals.
#pragma once

#include <string>

#include "base/table.h"
#include "model/limits.h"
#include "model/purposes.h"

namespace mirab65 {

// Result tables of the pass; zone subscript 1-5000, purpose subscript 1-12.
struct PassTables {
  Table<double, 2> PX{"PX", {{{1, MAXZONES}, {1, kPurposes}}}};    // productions after special generators; stations as given
  Table<double, 2> AX{"AX", {{{1, MAXZONES}, {1, kPurposes}}}};    // attractions without the generators' own; stations as given
  Table<double, 2> UNP{"UNP", {{{1, MAXZONES}, {1, kPurposes}}}};  // productions before special generators
  Table<double, 2> UNA{"UNA", {{{1, MAXZONES}, {1, kPurposes}}}};  // attractions of the internal zones (the values of AX)
  Table<double, 2> GENP{"GENP", {{{1, MAXZONES}, {1, kPurposes}}}};  // special generator productions
  Table<double, 2> GENA{"GENA", {{{1, MAXZONES}, {1, kPurposes}}}};  // special generator attractions (purposes 4, 5, 7, 8)
  Table<double, 2> ORI{"ORI", {{{1, MAXZONES}, {1, 2}}}};   // non-home-based origin weights: 1 NHBW, 2 NHBO
  Table<double, 1> TOTP{"TOTP", {{{1, kPurposes}}}};  // sum of PX over the internal zones
  Table<double, 1> TOTA{"TOTA", {{{1, kPurposes}}}};  // sum of AX + GENA over the internal zones
  Table<double, 1> SORI{"SORI", {{{1, 2}}}};   // sums of ORI over the internal zones
  // Region totals over the internal zones, as read: persons, vehicles, workers and households
  // without (0C) and with (WC) children, industrial, commercial and service employment, and
  // hotel/motel units.
  int TP0C = 0, TPWC = 0, TV0C = 0, TVWC = 0, TW0C = 0, TWWC = 0, THH0C = 0, THHWC = 0, TEIND = 0, TECOM = 0,
      TESER = 0, THM = 0;
  // Station records of the external station file in the order read: columns 5-140 and four
  // blanks.
  Table<std::string, 1> ZD4{"ZD4", {{{1, 200}}}};
  int stations = 0;  // records in ZD4
};

// What the pass hands to the statistics page and the exports; the totals are reset at each
// alternative.
struct PassValues {
  int TOTPOP = 0;   // population of the internal zones
  float TOTHH = 0;  // households of the internal zones
  int TOTSER = 0;   // service employment of the internal zones, as read
  int TOTEMP = 0;   // total employment of the internal zones
  int TOTENR1 = 0;  // non-public school enrollment of the school file
  int TOTENR2 = 0;  // college/university enrollment of the school file
  // Zero-auto productions of purposes 1-8 by combined zone number (ZONE1 + zone - 1), the
  // values of ZAP.TEM; kept from alternative to alternative.
  Table<double, 2> ZAP{"ZAP", {{{1, MAXZONES}, {1, 8}}}};
};

}  // namespace mirab65
