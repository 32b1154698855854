// A whole run of the small region with a fuzzed PROFILE.MAS (the scenario and the attraction
// balancing switch).
#include "readers.h"

namespace mirab65::fuzz {
const FileTarget& file_target() {
  static const FileTarget t{"PROFILE.MAS", nothing, [](Scratch& s) { run_program(s); }};
  return t;
}
}  // namespace mirab65::fuzz
