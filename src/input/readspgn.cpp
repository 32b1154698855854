#include "run.h"
#include "reports.h"

namespace mirab65 {

void READSPGN(State&) {}

}  // namespace mirab65
