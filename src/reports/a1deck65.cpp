#include "run.h"
#include "reports.h"

namespace mirab65 {

void A1DECK65(State&) {}

}  // namespace mirab65
