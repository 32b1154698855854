// The school step on a fuzzed school file, with the production file of the valid region.
#include "readers.h"

namespace mirab65::fuzz {
const FileTarget& file_target() {
  static const FileTarget t{"SCHOOL.35A", [](Scratch& s) { s.run_to_balancing(); },
                            [](Scratch& s) { SCHOOL65(s.state()); }};
  return t;
}
}  // namespace mirab65::fuzz
