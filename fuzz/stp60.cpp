// STP60 on a fuzzed reference-zone household file.
#include "readers.h"

namespace mirab65::fuzz {
const FileTarget& file_target() {
  static const FileTarget t{"STP60XY.SYN", nothing, [](Scratch& s) { STP60(s.state()); }};
  return t;
}
}  // namespace mirab65::fuzz
