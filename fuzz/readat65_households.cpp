// READAT65 on a fuzzed zonal household file.
#include "readers.h"

namespace mirab65::fuzz {
const FileTarget& file_target() {
  static const FileTarget t{"ZDATA1B.35A", nothing, [](Scratch& s) { READAT65(s.state()); }};
  return t;
}
}  // namespace mirab65::fuzz
