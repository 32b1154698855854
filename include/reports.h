// Reports and auxiliary outputs: the title page and input rates report, the statistics page,
// and the auto deck.
#pragma once

namespace mirab65 {

struct State;

// Opens the report file; title page, rates, curves and special generators.
void REPORT1(State& s);
// The statistics page; closes the report file.
void REPORT2(State& s);
// The auto deck; deletes AUTO.TEM.
void A1DECK65(State& s);

}  // namespace mirab65
