// READRATE on a fuzzed trip rate file.
#include "readers.h"

namespace mirab65::fuzz {
const FileTarget& file_target() {
  static const FileTarget t{"GRATEBXY.SYN", nothing, [](Scratch& s) { READRATE(s.state()); }};
  return t;
}
}  // namespace mirab65::fuzz
