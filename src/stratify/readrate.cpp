#include "run.h"
#include "reports.h"

namespace mirab65 {

void READRATE(State&) {}

}  // namespace mirab65
