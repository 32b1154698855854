#include "run.h"
#include "reports.h"

namespace mirab65 {

void STP60(State&) {}

}  // namespace mirab65
