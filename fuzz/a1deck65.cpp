// The auto deck on a fuzzed AUTO.TEM, after the valid inputs have been read.
#include "readers.h"

namespace mirab65::fuzz {
const FileTarget& file_target() {
  static const FileTarget t{"AUTO.TEM", [](Scratch& s) { s.read_inputs(); }, [](Scratch& s) { A1DECK65(s.state()); }};
  return t;
}
}  // namespace mirab65::fuzz
