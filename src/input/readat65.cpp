// Area types, zonal household data and zonal employment data of an alternative.
#include "input/input.h"
#include "platform/platform.h"
#include "record/input_file.h"
#include "record/read.h"
#include "record/text.h"
#include "model/state.h"

namespace mirab65 {

// Area-type file: zone, area type, terminal code.
const Layout layouts::area_type("I4,5X,I2,2X,I1");
// Zonal household file: zone, RTAZ, HH0C, HHWC, V0C, VWC, W0C, WWC, P0C, PWC, HMOC, EXURB, CNTY1B,
// DUT, PDUP, PDUA, PSFDUP, PSFDUA, PMFDUP, PMFDUA, HMT, PHMP, PHMA, BHMOC, RHMOC, MHMOC.
const Layout layouts::household("11I6,I3,9X,I1,I6,6F4.1,I6,2F4.1,3I6");
// Zonal employment file: SECTOR, ITAZ, EIND, ECOM, ESER, ETOT, SROLL, POPK, PPK, CNTY2.
const Layout layouts::employment("1X,I3,I4,5I6,2I4,9X,I1");

namespace {

constexpr int kMaxAreaTypeLines = 9999;

// Each part reads one file of the alternative (`name`, in `dir`) for its internal zones
// 1..ZONESI into the zone tables, and stops the run on `con` where the file is missing or short.
void read_area_types(const std::filesystem::path& dir, const std::string& name, int ZONESI, ZoneTables& z,
                     LineSink& con) {
  for (int zone = 1; zone <= MAXZONES; ++zone) z.AT(zone) = 5;
  if (!platform::file_exists(dir, name)) con.stop({{"FILE ATXX_{Year}.DAT NOT PRESENT"}, {"ABNORMAL STOP"}});
  InputFile in(dir, name);
  std::string line;
  Record rec;
  for (int n = 0; n < kMaxAreaTypeLines && in.next_line(line); ++n) {
    // A line is taken as a 72-character text; an empty or one-character line is passed over.
    std::string text = pad(line, 72);
    if (trim_right(text).size() <= 1) continue;
    parse_record(layouts::area_type, text, rec, in.where());
    int zone = rec.i(0);
    if (zone > ZONESI) break;  // the rest of the file belongs to no internal zone
    in.for_record([&] {
      z.AT(zone) = rec.i(1);
      z.KTERM(zone) = rec.i(2);
    });
  }
}

void read_households(const std::filesystem::path& dir, const std::string& name, int ZONESI, ZoneTables& z,
                     LineSink& con) {
  if (!platform::file_exists(dir, name)) con.stop({{"FILE ZDATA1B.altin NOT PRESENT"}, {"ABNORMAL STOP"}});
  InputFile in(dir, name);
  Record rec;
  for (int i = 1; i <= ZONESI; ++i) {
    if (!in.read(layouts::household, rec))
      con.stop({{"UNEXPECTED END OF ZDATA1B"},
                {"FILE AT LINE ", i},
                {"PER TRIVOC.CTL NUMBER OF INTERNAL ZONES = ", ZONESI},
                {},
                {"ABNORMAL STOP"}});
    int zone = rec.i(0);
    in.for_record([&] { z.RTAZ(zone) = rec.i(1); });
    z.HH0C(zone) = rec.i(2);
    z.HHWC(zone) = rec.i(3);
    z.V0C(zone) = rec.i(4);
    z.VWC(zone) = rec.i(5);
    z.W0C(zone) = rec.i(6);
    z.WWC(zone) = rec.i(7);
    z.P0C(zone) = rec.i(8);
    z.PWC(zone) = rec.i(9);
    z.HMOC(zone) = rec.i(10);
    z.EXURB(zone) = rec.i(11);
    z.BHMOC(zone) = rec.i(23);
    z.RHMOC(zone) = rec.i(24);
    z.MHMOC(zone) = rec.i(25);
    if (zone != i)
      con.stop({{"ERROR IN ZONE NUMBER SEQUENCE IN FILE"}, {"ZDATA1B AT LINE NUMBER ", i}, {}, {"ABNORMAL STOP"}});
  }
}

void read_employment(const std::filesystem::path& dir, const std::string& name, int ZONESI, ZoneTables& z,
                     LineSink& con) {
  if (!platform::file_exists(dir, name)) con.stop({{"FILE ZDATA2.altin NOT PRESENT"}, {"ABNORMAL STOP"}});
  InputFile in(dir, name);
  Record rec;
  for (int i = 1; i <= ZONESI; ++i) {
    if (!in.read(layouts::employment, rec))
      con.stop({{"UNEXPECTED END OF ZDATA2"},
                {"FILE AT LINE ", i},
                {"PER PROFILE.MAS NUMBER OF INTERNAL ZONES = ", ZONESI},
                {},
                {"ABNORMAL STOP"}});
    int itaz = rec.i(1);
    in.for_record([&] { z.EIND(itaz) = rec.i(2); });
    z.ECOM(itaz) = rec.i(3);
    z.ESER(itaz) = rec.i(4);
    z.ETOT(itaz) = rec.i(5);
    z.SROLL(itaz) = rec.i(6);
    z.POPK(itaz) = rec.i(7);
    z.PPK(itaz) = rec.i(8);
    if (itaz != i)
      con.stop({{"ERROR IN ZONE NUMBER SEQUENCE IN FILE"},
                {"ZDATA2 AT LINE NUMBER ", i},
                {"ITAZ =", short_item(itaz)},
                {"ABNORMAL STOP"}});
  }
}

}  // namespace

void READAT65(State& s) {
  read_area_types(s.dir, file_name(s.files.FAT), s.alt.ZONESI, s.zones, s.con);
  read_households(s.dir, file_name(s.files.FZDATA1B), s.alt.ZONESI, s.zones, s.con);
  read_employment(s.dir, file_name(s.files.FZDATA2), s.alt.ZONESI, s.zones, s.con);
}

}  // namespace mirab65
