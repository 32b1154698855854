// MAKESEED on a fuzzed auto ownership file, after the valid inputs have been read.
#include "readers.h"

namespace mirab65::fuzz {
namespace {
std::string seeds;  // STP60.TEM of the valid region; MAKESEED deletes it

void prepare(Scratch& s) {
  s.read_inputs();
  seeds = s.get("STP60.TEM");
}
void read(Scratch& s) {
  s.put("STP60.TEM", seeds);
  MAKESEED(s.state());
}
}  // namespace

const FileTarget& file_target() {
  static const FileTarget t{"aown_XY.csv", prepare, read};
  return t;
}
}  // namespace mirab65::fuzz
