// READSPGN on a fuzzed special generator file.
#include "readers.h"

namespace mirab65::fuzz {
const FileTarget& file_target() {
  static const FileTarget t{"ZDATA3B.35A", nothing, [](Scratch& s) { READSPGN(s.state()); }};
  return t;
}
}  // namespace mirab65::fuzz
