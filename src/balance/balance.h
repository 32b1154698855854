// Balancing and school trips: balance factors, whole-number trip ends, the production and
// attraction files with their listing, and the public school trip table.
#pragma once

#include <vector>

#include "record/sink.h"
#include "record/layout.h"
#include "base/table.h"

namespace mirab65 {

struct State;

// The school file as the school step reads it, shared with the input checker.
namespace layouts {
extern const Layout school_district;  // zone, designated schools, enrollments, trips per student
}  // namespace layouts

// Balances attractions to productions and writes the production and attraction files and their
// listing in the report.
void ADJPA65(State& s, LineSink& report);
// Distributes public school trips to the school of each zone's district.
void SCHOOL65(State& s);

}  // namespace mirab65
