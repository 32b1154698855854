#include "run.h"
#include "reports.h"

namespace mirab65 {

void REPORT2(State&) {}

}  // namespace mirab65
