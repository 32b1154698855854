// Zone productions and attractions: the pass over the internal zones, special generator trips
// and the external stations.
#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "record/sink.h"
#include "record/layout.h"
#include "model/alternative.h"
#include "model/pass_tables.h"
#include "model/purposes.h"
#include "model/zone_tables.h"

namespace mirab65 {

struct State;
class StationFile;

// The school file as the production pass reads it, shared with the input checker.
namespace layouts {
extern const Layout school_pass;  // zone, non-public and college enrollment, the zone's own rates
}  // namespace layouts

// The zone's working activity measures that special generators reduce.
struct ZoneActivity {
  int ECOM, ESER, ETOT;
  float H;
  int HM;
};
using Trips = std::array<double, kPurposeSlots>;  // by purpose; element 0 unused

// The generator slots of every zone 1..zones in slot order, found by one scan of all 5000 slots,
// so that the pass does not scan them again for every zone.
class GeneratorSlots {
 public:
  GeneratorSlots(const SpgenTables& g, int zones);
  std::span<const int> of(int zone) const;

 private:
  std::vector<int> start_;  // slots of zone z: slots_[start_[z] .. start_[z + 1])
  std::vector<int> slots_;
};

// Unbalanced productions and attractions of every zone of the alternative: one ZAP.TEM record
// per internal zone, and the station page of the report.
void CALCPA65(State& s, LineSink& report, LineSink& zap);
// A zero-auto production (ZAP) as the whole number of its ZAP.TEM record: halves away from zero.
long long zero_auto_trips(double v);
// Takes the activity of zone I's own special generators out of its working measures; the first
// form scans all slots, the second takes the zone's slots from the index.
void SESPGEN(const SpgenTables& g, int I, ZoneActivity& z);
void SESPGEN(const SpgenTables& g, int I, std::span<const int> slots, ZoneActivity& z);
// Adds, subtracts or substitutes the trips of zone I's special generators, which it keeps in GENP
// and GENA.
void PASPGEN(const SpgenTables& g, PassTables& t, int I, Trips& P, Trips& A);
void PASPGEN(const SpgenTables& g, PassTables& t, int I, std::span<const int> slots, Trips& P, Trips& A);
// Reads the external station file of the alternative into PX and AX and keeps its records in
// ZD4; a file that ends before the last station stops the run on `con`.
void read_external_stations(const Alternative& alt, StationFile& in, PassTables& t, LineSink& con);

}  // namespace mirab65
