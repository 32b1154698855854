// The run driver on a fuzzed run control file: every alternative it names runs on the files of
// the small region that are there.
#include "readers.h"

namespace mirab65::fuzz {
const FileTarget& file_target() {
  static const FileTarget t{"RUN.CTL", nothing, [](Scratch& s) { run_program(s); }};
  return t;
}
}  // namespace mirab65::fuzz
