// The pages of the report file and the auto deck: the title page and input rates report, the
// external station page, the production and attraction listing, and the statistics page.
#pragma once

#include <vector>

#include "model/purposes.h"
#include "record/layout.h"
#include "record/sink.h"

namespace mirab65 {

struct State;
struct PassTables;

// The line that begins each page of the report: a form feed alone ({"\f"}).
inline const Layout kPageBreak("A1");
// The rows of the household cells by autos, on the rates page and the statistics page.
inline constexpr const char* kAutoLabels[4] = {" 0  AUTOS", " 1  AUTOS", " 2  AUTOS", " 3+ AUTOS"};

// Title page, rates, curves and special generators: the first pages of the report.
void REPORT1(const State& s, LineSink& report);
// The external station records as read.
void station_page(const PassTables& t, LineSink& report);

// The production and attraction listing. Page headings are written before zones 1, 51, 101, ...
void production_heading(LineSink& out);
void attraction_heading(LineSink& out);
// One zone: its number and its values by purpose (element 0 unused).
void zone_line(LineSink& out, int zone, const int (&values)[kPurposeSlots]);
// Totals, percentages, balance factors and special generator totals.
struct BalanceTables;
void production_summary(const BalanceTables& b, const PassTables& t, LineSink& out);
void attraction_summary(const BalanceTables& b, LineSink& out);

// The statistics page, the last of the report.
void REPORT2(const State& s, LineSink& report);
// Its computed figures, shared with the exports. A ratio of the page: a / b, 0 where b is 0.
float statistics_ratio(float a, float b);
// The trip totals of the page from the balanced totals of every zone, stations included: the
// home-based purposes 1-6 added first, then the others, then the two sums.
struct TripTotals {
  double home_based_productions = 0, home_based_attractions = 0, productions = 0, attractions = 0;
};
TripTotals trip_totals(const BalanceTables& b);

// The auto deck; deletes AUTO.TEM.
void A1DECK65(State& s);

}  // namespace mirab65
