// A whole run of the small region with a fuzzed zonal household file: the counts reach the
// stratification, the pass, the region totals and the reports.
#include "readers.h"

namespace mirab65::fuzz {
const FileTarget& file_target() {
  static const FileTarget t{"ZDATA1B.35A", nothing, [](Scratch& s) { run_program(s); }};
  return t;
}
}  // namespace mirab65::fuzz
