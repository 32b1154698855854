// Zonal input data: area types, households, employment, special generators, and the
// reference-zone household file condensed into STP60.TEM.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "record/input_file.h"
#include "record/layout.h"
#include "table.h"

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

// Zone tables, subscript zone 1-5000, as read for the alternative. Tables the model declares 8- or
// 16-bit (AT, KTERM, EXURB, POPK, PPK) hold the full value read.
struct ZoneTables {
  // Area-type file
  Table<int, 1> AT{"AT", {{{1, 5000}}}};        // area type 0-5; 5 for a zone the file does not list
  Table<int, 1> KTERM{"KTERM", {{{1, 5000}}}};  // terminal code, copied to the auto deck
  // Zonal household file
  Table<int, 1> RTAZ{"RTAZ", {{{1, 5000}}}};    // reference zone whose cells seed the zone's households
  Table<int, 1> HH0C{"HH0C", {{{1, 5000}}}};    // households without children
  Table<int, 1> HHWC{"HHWC", {{{1, 5000}}}};    // households with children
  Table<int, 1> V0C{"V0C", {{{1, 5000}}}};      // vehicles of households without children
  Table<int, 1> VWC{"VWC", {{{1, 5000}}}};      // vehicles of households with children
  Table<int, 1> W0C{"W0C", {{{1, 5000}}}};      // workers of households without children
  Table<int, 1> WWC{"WWC", {{{1, 5000}}}};      // workers of households with children
  Table<int, 1> P0C{"P0C", {{{1, 5000}}}};      // persons of households without children
  Table<int, 1> PWC{"PWC", {{{1, 5000}}}};      // persons of households with children
  Table<int, 1> HMOC{"HMOC", {{{1, 5000}}}};    // occupied hotel/motel units
  Table<int, 1> EXURB{"EXURB", {{{1, 5000}}}};  // EXURB code, copied to the auto deck
  Table<int, 1> BHMOC{"BHMOC", {{{1, 5000}}}};  // occupied hotel/motel units of the first class (rate HMBRAT)
  Table<int, 1> RHMOC{"RHMOC", {{{1, 5000}}}};  // the same, second class (rate HMLRAT)
  Table<int, 1> MHMOC{"MHMOC", {{{1, 5000}}}};  // the same, third class (rate HMMRAT)
  // Zonal employment file
  Table<int, 1> EIND{"EIND", {{{1, 5000}}}};    // industrial employment
  Table<int, 1> ECOM{"ECOM", {{{1, 5000}}}};    // commercial employment
  Table<int, 1> ESER{"ESER", {{{1, 5000}}}};    // service employment
  Table<int, 1> ETOT{"ETOT", {{{1, 5000}}}};    // total employment
  Table<int, 1> SROLL{"SROLL", {{{1, 5000}}}};  // school enrollment (read, used by no result)
  Table<int, 1> POPK{"POPK", {{{1, 5000}}}};    // POPK code, copied to the auto deck
  Table<int, 1> PPK{"PPK", {{{1, 5000}}}};      // PPK code, copied to the auto deck
};

// Special generators, one slot per generator in file order (slot 1-5000), and airport
// enplanements by zone.
struct SpgenTables {
  // Item 0: host zone (0 for a free slot); 1: total trips; 2-13: percent of the trips by purpose
  // 1-12; 14-16: total, commercial and service employment; 17: school enrollment; 18: dwelling
  // units; 19: hotel/motel units.
  Table<int, 2> SPGEN{"SPGEN", {{{1, 5000}, {0, 19}}}};
  // Flag 1: the end the trips belong to (P or A); flag 2: how they act (+, - or T for in place of
  // the zone's own trips).
  Table<char, 2> SPGENFL{"SPGENFL", {{{1, 5000}, {1, 2}}}, ' '};
  Table<std::string, 1> SPGENC{"SPGENC", {{{1, 5000}}}, std::string(25, ' ')};  // comment, 25 characters
  Table<int, 1> PLANE{"PLANE", {{{1, 5000}}}};  // airport enplanements by zone; 0 for a zone without an airport
};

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
    int zone, TP, production_percent[13], TA, attraction_percent[13];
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

}  // namespace mirab65
