#include "run.h"
#include "reports.h"

namespace mirab65 {

void SCHOOL65(State&) {}

}  // namespace mirab65
