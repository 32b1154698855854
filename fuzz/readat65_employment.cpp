// READAT65 on a fuzzed zonal employment file.
#include "readers.h"

namespace mirab65::fuzz {
const FileTarget& file_target() {
  static const FileTarget t{"ZDATA2XY.TEM", nothing, [](Scratch& s) { READAT65(s.state()); }};
  return t;
}
}  // namespace mirab65::fuzz
