// The run driver on a fuzzed suite control file; the run control file is empty, so a run that
// gets past the suite control file ends after the banner.
#include "readers.h"

namespace mirab65::fuzz {
const FileTarget& file_target() {
  static const FileTarget t{"QORVEX.CTL", [](Scratch& s) { s.put("RUN.CTL", ""); }, [](Scratch& s) { run_program(s); }};
  return t;
}
}  // namespace mirab65::fuzz
