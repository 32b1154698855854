#include "run.h"
#include "reports.h"

namespace mirab65 {

void MAKESEED(State&) {}

}  // namespace mirab65
