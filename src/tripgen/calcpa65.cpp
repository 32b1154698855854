#include "run.h"
#include "reports.h"

namespace mirab65 {

void CALCPA65(State&) {}

}  // namespace mirab65
