// The last page of an alternative's report: households by cell, region totals and ratios, trip
// totals.
#include <vector>

#include "record/sink.h"
#include "reports/reports.h"
#include "model/state.h"

namespace mirab65 {

namespace {

// Three cells and their total on each side. The right half starts at column 50 in both layouts: 10
// + 28 + 11 = 49 here and 10 + 35 + 4 = 49 for persons.
const Layout kWorkerRow("A10,4I7,11X,4I7");
const Layout kPersonRow("A10,5I7,4X,5I7");
const Layout kCount("A60,I9");
const Layout kRatio("A60,F9.2");

// A household table: cells truncated, every total a sum of the truncated cells.
void household_table(LineSink& out, const Table<float, 2>& cells, int columns, const Layout& row) {
  // One slot for each printed column, the class without children first: columns + 1 slots for each
  // class, the last of them for its row totals. Persons need 10 slots, workers 8.
  std::vector<int> total(static_cast<size_t>(2 * (columns + 1)), 0);
  for (int a = 0; a <= 3; ++a) {
    std::vector<Value> v{kAutoLabels[a]};
    for (int k = 0; k <= 1; ++k) {
      int sum = 0;
      for (int c = 1; c <= columns; ++c) {
        // Cells are numbered row by row from 1: with 4 columns, 2 autos and 3 persons give 4 * 2 +
        // 3 = 11. Cutting before adding keeps the table consistent in itself: 2.7 and 3.6 print as
        // 2 and 3 with a total of 5, not 6.
        int n = whole(cells(columns * a + c, k), "a household cell");
        v.emplace_back(n);
        add_int(sum, n, "a household table");
        // With 3 columns, class 1 and c = 2 go to slot 1 * 4 + 2 - 1 = 5; the row total of that
        // class goes to slot 7 below.
        add_int(total[static_cast<size_t>(k * (columns + 1) + c - 1)], n, "a household table");
      }
      v.emplace_back(sum);
      add_int(total[static_cast<size_t>(k * (columns + 1) + columns)], sum, "a household table");
    }
    out.write(row, v);
    out.blank();
  }
  std::vector<Value> v{" TOTAL   "};
  // The slots already stand in the order of the printed row, so the same layout serves for the
  // totals.
  for (int n : total) v.emplace_back(n);
  out.write(row, v);
}

}  // namespace

// Only an exact zero is caught, so that a region without households, population or employment
// prints 0.00 instead of a division by zero.
float statistics_ratio(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

TripTotals trip_totals(const BalanceTables& b) {
  TripTotals t;
  for (int k = 1; k <= 6; ++k) {
    t.home_based_productions += b.ITOTP(k);
    t.home_based_attractions += b.TOTAI(k);
  }
  // Purposes 7 and up are summed apart and then added to the home-based sum. Regrouping these
  // floating-point additions could change the last digits, and with them a total that is cut to a
  // whole number later.
  double TP = 0, TA = 0;
  for (int k = 7; k <= kPurposes; ++k) {
    TP += b.ITOTP(k);
    TA += b.TOTAI(k);
  }
  t.productions = TP + t.home_based_productions;
  t.attractions = TA + t.home_based_attractions;
  return t;
}

// Writes the two household tables first, then the region figures as labelled lines, each group
// closed by a blank line. The values are read from the state as they stand, so the passes and the
// balancing must have been done before.
void REPORT2(const State& s, LineSink& out) {
  const PassValues& r = s.pass_values;
  const StratValues& h = s.strat_values;
  const PassTables& t = s.pass;

  out.blank(2);
  out.say({"        TRIP GENERATION STATISTICS"});
  out.blank(4);
  out.say({"             DUS WITHOUT CHILDREN DUS WITH CHILDREN"});
  out.say({"                      WORKERS  WORKERS"});
  out.say({"              0      1      2+   TOT 0      1      2+   TOT "});
  out.blank();
  household_table(out, h.HHW, 3, kWorkerRow);
  out.blank(4);
  out.say({"             DUS WITHOUT CHILDREN DUS WITH CHILDREN"});
  out.say({"                      PERSONS         PERSONS"});
  out.write(Layout("A82"), {"              1      2      3      4+   TOT    1      2      3      4+   TOT"});
  out.blank();
  household_table(out, h.HHP, 4, kPersonRow);
  out.blank(3);

  // Takes a 64-bit value, so that plain counts and the widened sums below go through the same
  // line.
  auto count = [&](const char* label, long long v) { out.write(kCount, {label, v}); };
  auto real = [&](const char* label, float v) { out.write(kRatio, {label, v}); };
  const float pop = static_cast<float>(r.TOTPOP), emp = static_cast<float>(r.TOTEMP);

  count("   TOTAL POPULATION           ", r.TOTPOP);
  count("      TOTAL POPULATION in HH w/o  Children           ", t.TP0C);
  count("      TOTAL POPULATION in HH with Children           ", t.TPWC);
  real("   TOTAL POPULATION PER DWELLING UNIT           ", statistics_ratio(pop, r.TOTHH));
  out.blank();
  // TOTHH can have a fraction. It is cut for this line only; the ratios divide by the full value,
  // so 1000.9 households print as 1000 but divide as 1000.9.
  count("   TOTAL OCCUPIED DWELLING UNITS           ", whole(r.TOTHH, "TOTHH"));
  count("      TOTAL OCCUPIED DUS w/o  Children           ", t.THH0C);
  count("      TOTAL OCCUPIED DUS with Children           ", t.THHWC);
  out.blank();
  // One operand is widened before the addition, so the sum is formed in 64 bits and cannot
  // overflow an int.
  count("   TOTAL VEHICLES           ", static_cast<long long>(t.TV0C) + t.TVWC);
  count("      TOTAL VEHICLES in HH w/o  Children           ", t.TV0C);
  count("      TOTAL VEHICLES in HH with Children           ", t.TVWC);
  out.blank();
  count("   TOTAL WORKERS           ", static_cast<long long>(t.TW0C) + t.TWWC);
  count("      TOTAL WORKERS in HH w/o  Children           ", t.TW0C);
  count("      TOTAL WORKERS in HH with Children           ", t.TWWC);
  out.blank();
  count("   TOTAL EMPLOYMENT           ", r.TOTEMP);
  count("      TOTAL INDUSTRIAL EMPLOYMENT           ", t.TEIND);
  count("      TOTAL COMMERCIAL EMPLOYMENT           ", t.TECOM);
  count("      TOTAL SERVICE EMPLOYMENT           ", t.TESER);
  real("   TOTAL EMPLOYMENT PER POPULATION           ", statistics_ratio(emp, pop));
  real("   SERVICE TO TOTAL EMPLOYMENT           ", statistics_ratio(static_cast<float>(r.TOTSER), emp));
  out.blank();
  count("   TOTAL PUBLIC SCHOOL ENROLLMENT           ", s.school_values.SCHENR);
  count("      Public Grade School  ENROLLMENT           ", s.school.TROLL(1));
  count("      Public Middle School ENROLLMENT           ", s.school.TROLL(2));
  count("      Public High  School  ENROLLMENT           ", s.school.TROLL(3));
  count("   TOTAL NON-PUBLIC SCHOOL ENROLLMENT           ", r.TOTENR1);
  count("   TOTAL Col-Univ ENROLLMENT           ", r.TOTENR2);
  count("   TOTAL SCHOOL and Col-Univ ENROLLMENT           ",
        static_cast<long long>(s.school_values.SCHENR) + r.TOTENR1 + r.TOTENR2);
  out.blank();
  count("   TOTAL OCCUPIED Hotel/Motel UNITS           ", t.THM);
  out.blank();
  const TripTotals totals = trip_totals(s.bal);
  const double HP = totals.home_based_productions, HA = totals.home_based_attractions;
  const double TP = totals.productions, TA = totals.attractions;
  // The productions are cut once and used for the printed total and for both trip ratios, so those
  // ratios agree with the figure on the page. 1,000,000.8 trips and 400,000 households give
  // 1,000,000 and 2.50.
  const int trips = whole(TP, "the total productions");
  count("   TOTAL HOME-BASED PRODS (PERSON TRIP ENDS)           ", whole(HP, "the home-based productions"));
  count("   TOTAL HOME-BASED ATTRS (PERSON TRIP ENDS)           ", whole(HA, "the home-based attractions"));
  out.blank();
  count("   TOTAL PRODUCTIONS           ", trips);
  count("   TOTAL ATTRACTIONS           ", whole(TA, "the total attractions"));
  out.blank();
  real("   INTERNAL PERSON TRIPS PER DWELLING UNIT           ", statistics_ratio(static_cast<float>(trips), r.TOTHH));
  out.blank();
  real("   INTERNAL PERSON TRIPS PER EMPLOYEE           ", statistics_ratio(static_cast<float>(trips), emp));
  out.blank(2);
  out.say({"NOTE: SMALL DIFFERENCES BETWEEN THE SUMS OF"});
  out.say({"      PRODS AND ATTRS ARE DUE TO ROUNDING"});
}

}  // namespace mirab65
