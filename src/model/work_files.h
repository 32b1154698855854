// The work files STP60.TEM and HH.TEM, handed from the step that makes them to the step that
// reads them in memory. Each file is still made where it was made (so that a name that cannot be
// created stops the run at the same step), but its records are written only when the run stops
// while the file would exist: a completed run removes both files, a stopped one leaves them
// holding exactly the records written up to the stop.
#pragma once

#include <array>
#include <vector>

namespace mirab65 {

struct WorkFiles {
  // STP60.TEM: per reference zone with households, in file order, the reference number, the 56
  // percentages as computed (the file holds them rounded to two decimals) and the same as a read
  // of that text gives them to the stratification.
  struct Seed {
    int zone;
    std::array<float, 56> tem;
    std::array<float, 56> read;
  };
  bool seeds_held = false;
  std::vector<Seed> seeds;

  // HH.TEM: the balanced cells of internal zones 1..cells_written, held in ZONEW and ZONEP of the
  // stratification tables.
  bool cells_held = false;
  int cells_written = 0;

  // The production file (PRODS): the zone number and the public school productions of each
  // zone's first record, in file order, as a read of the file gives them to the school step.
  // Held only where every such field fits its columns; otherwise the school step reads the file.
  struct Production {
    int zone;
    int hbsch;
  };
  bool productions_held = false;
  std::vector<Production> productions;
};

}  // namespace mirab65
