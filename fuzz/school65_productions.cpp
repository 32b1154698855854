// The school step on a fuzzed production file, with the school file of the valid region.
#include "readers.h"

namespace mirab65::fuzz {
const FileTarget& file_target() {
  static const FileTarget t{"PRODS.XY", [](Scratch& s) { s.run_to_balancing(); }, [](Scratch& s) { SCHOOL65(s.state()); }};
  return t;
}
}  // namespace mirab65::fuzz
