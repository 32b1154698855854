#include "run.h"
#include "reports.h"

namespace mirab65 {

void READAT65(State&) {}

}  // namespace mirab65
