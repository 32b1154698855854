#include "run.h"
#include "reports.h"

namespace mirab65 {

void REPORT1(State&) {}

}  // namespace mirab65
