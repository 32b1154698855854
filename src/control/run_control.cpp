// The control files: the layouts of their records, and the run control file's seven records per
// alternative.
#include "control/control.h"
#include "record/input_file.h"
#include "record/read.h"

namespace mirab65 {

const Layout layouts::filein_code("A3");
const Layout layouts::scenario("A8");
const Layout layouts::balattr("I1");
// Area code, year and alternative, internal zones, all zones, first combined zone number, title,
// separator.
const Layout layouts::run_control[7] = {Layout("A2"), Layout("A3"), Layout("I4"), Layout("I4"),
                                        Layout("I4"), Layout("A80"), Layout("A2")};

bool read_alternative(InputFile& ctl, Alternative& alt) {
  Record rec;
  const Layout* r = layouts::run_control;
  if (!ctl.read(r[0], rec)) return false;
  alt.AREA = rec.a(0, 2);
  ctl.read_required(r[1], rec);
  alt.YRALT = rec.a(0, 3);
  ctl.read_required(r[2], rec);
  alt.ZONESI = rec.i(0);
  ctl.read_required(r[3], rec);
  alt.ZONESA = rec.i(0);
  ctl.read_required(r[4], rec);
  alt.ZONE1 = rec.i(0);
  ctl.read_required(r[5], rec);
  alt.TITLE = rec.a(0, 80);
  return true;
}

std::string read_separator(InputFile& ctl) {
  Record rec;
  ctl.read_required(layouts::run_control[6], rec);
  return rec.a(0, 2);
}

}  // namespace mirab65
