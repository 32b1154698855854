// The production pass on a fuzzed school file, after the valid inputs have been read and
// stratified.
#include "readers.h"

namespace mirab65::fuzz {
namespace {
std::string cells;  // HH.TEM of the valid region; the pass deletes it

void prepare(Scratch& s) {
  s.read_inputs();
  MAKESEED(s.state());
  cells = s.get("HH.TEM");
}
void read(Scratch& s) {
  s.put("HH.TEM", cells);
  s.open_report();
  s.open_zap();
  CALCPA65(s.state(), s.report(), s.zap());
}
}  // namespace

const FileTarget& file_target() {
  static const FileTarget t{"SCHOOL.35A", prepare, read};
  return t;
}
}  // namespace mirab65::fuzz
