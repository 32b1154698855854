// Zonal input data: area types, households, employment, special generators, and the
// reference-zone household file condensed into STP60.TEM.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "record/input_file.h"
#include "record/layout.h"
#include "base/table.h"
#include "model/purposes.h"

namespace mirab65 {

struct State;

// Record layouts of the zonal files, shared by their readers and the input checker.
namespace layouts {
extern const Layout area_type;         // area-type file: zone, area type, terminal code
extern const Layout household;         // ZDATA1B: zone, RTAZ, households, vehicles, workers, persons...
extern const Layout employment;        // ZDATA2: sector, zone, employment, enrollment, POPK, PPK, county
extern const Layout reference_right;   // STP60<area>.SYN: the reference number in columns 27-30
extern const Layout reference_left;    // the same in columns 26-29, where column 30 is no digit
extern const Layout reference_counts;  // the 176 household counts of a reference record
extern const Layout generator;         // ZDATA3B: a special generator (type 3)
extern const Layout airport;           // ZDATA3B: airport enplanements (type A)
extern const Layout station_trips;     // ZDATA4B: as the production pass reads a station
extern const Layout station_deck;      // ZDATA4B: as the auto deck reads a station
}  // namespace layouts

// The external station file. A line with "4" in column 1 is a station record, read as a text of
// 140 characters; every other line is passed over.
//   columns   5-8    station zone
//             9-14   total productions TP; 15-50 their percent by purpose 1-12, three columns each
//            51-56   total attractions TA; 57-92 their percent by purpose
//            93-95   urban flag
//            96-104  percent of HBW trips from households with 0, 1 and 2+ autos
//           105-113  the same for the other purposes
//           114-140  roadway name
// The production pass and the auto deck take different fields of it; each is converted only when
// asked for, so a fault in a field one of them does not read never stops the other.
class StationFile {
 public:
  StationFile(const std::filesystem::path& dir, const std::string& name);

  // The next station record; false at the end of the file.
  bool next();
  // Columns 1-140 of the record.
  std::string_view text() const { return text_; }
  const InputFile& file() const { return in_; }

  // Columns 5-92, for the production pass. Element 0 of the percentages is unused.
  struct Trips {
    int zone, TP, production_percent[kPurposeSlots], TA, attraction_percent[kPurposeSlots];
  };
  Trips trips();
  // The auto deck's reading: the zone in columns 4-8, the urban flag and the six shares.
  struct DeckShares {
    int zone, urban, hbw[3], other[3];
  };
  DeckShares deck_shares();

 private:
  InputFile in_;
  std::string line_, text_;
  Record rec_;
};

// Area types, zonal household data and zonal employment data of the alternative.
void READAT65(State& s);
// Special generators and airport enplanements.
void READSPGN(State& s);
// Condenses the reference-zone household file into STP60.TEM.
void STP60(State& s);
// Writes STP60.TEM from the records STP60 keeps for the stratification, when it keeps them (see
// model/work_files.h).
void write_held_seeds(const State& s);

}  // namespace mirab65
