// The production and attraction listing of the report file.
#pragma once

#include "record/sink.h"

namespace mirab65 {

struct State;

// Page headings, written before zones 1, 51, 101, ...
void production_heading(LineSink& out);
void attraction_heading(LineSink& out);
// One zone: its number and the values of purposes 1-12 (element 0 unused).
void zone_line(LineSink& out, int zone, const int (&values)[13]);
// Totals, percentages, balance factors and special generator totals.
void production_summary(const State& s, LineSink& out);
void attraction_summary(const State& s, LineSink& out);

}  // namespace mirab65
