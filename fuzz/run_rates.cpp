// A whole run of the small region with a fuzzed trip rate file: the rates reach every product
// and sum of the pass, the balancing and the reports.
#include "readers.h"

namespace mirab65::fuzz {
const FileTarget& file_target() {
  static const FileTarget t{"GRATEBXY.SYN", nothing, [](Scratch& s) { run_program(s); }};
  return t;
}
}  // namespace mirab65::fuzz
