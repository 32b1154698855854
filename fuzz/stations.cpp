// The external station reader of the production pass on a fuzzed station file.
#include "readers.h"

namespace mirab65::fuzz {
namespace {
void read(Scratch& s) {
  s.open_report();
  StationFile in(s.path(), "ZDATA4B.35A");
  read_external_stations(s.state().alt, in, s.state().pass, s.state().con);
  station_page(s.state().pass, s.report());
}
}  // namespace

const FileTarget& file_target() {
  static const FileTarget t{"ZDATA4B.35A", nothing, read};
  return t;
}
}  // namespace mirab65::fuzz
