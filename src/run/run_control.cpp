// The run control file: seven records per alternative.
#include "alternative.h"
#include "record/input_file.h"
#include "record/read.h"

namespace mirab65 {

namespace {

const Layout kArea("A2");
const Layout kYralt("A3");
const Layout kCount("I4");
const Layout kTitle("A80");
const Layout kSeparator("A2");

}  // namespace

// Returns false, with alt untouched, only when the first record cannot be read; the other five
// must be present.
bool read_alternative(InputFile& ctl, Alternative& alt) {
  Record rec;
  if (!ctl.read(kArea, rec)) return false;
  alt.AREA = rec.a(0, 2);
  ctl.read_required(kYralt, rec);
  alt.YRALT = rec.a(0, 3);
  ctl.read_required(kCount, rec);
  // Counts are stored unchecked; INOUT65 later stops on a zero or on ZONESI above ZONESA.
  alt.ZONESI = rec.i(0);
  ctl.read_required(kCount, rec);
  alt.ZONESA = rec.i(0);
  ctl.read_required(kCount, rec);
  alt.ZONE1 = rec.i(0);
  ctl.read_required(kTitle, rec);
  alt.TITLE = rec.a(0, 80);
  return true;
}

// Takes the seventh record, so call it after each read_alternative, or the next AREA comes from
// the separator.
std::string read_separator(InputFile& ctl) {
  Record rec;
  ctl.read_required(kSeparator, rec);
  return rec.a(0, 2);
}

}  // namespace mirab65
