// READAT65 on a fuzzed area-type file.
#include "readers.h"

namespace mirab65::fuzz {
const FileTarget& file_target() {
  static const FileTarget t{"ATXY_35.DAT", nothing, [](Scratch& s) { READAT65(s.state()); }};
  return t;
}
}  // namespace mirab65::fuzz
