#include "run.h"
#include "reports.h"

namespace mirab65 {

void ADJPA65(State&) {}

}  // namespace mirab65
