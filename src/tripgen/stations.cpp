// External stations: their trip ends by purpose from the external station file.
#include "input/input.h"
#include "tripgen/tripgen.h"

namespace mirab65 {

void read_external_stations(const Alternative& alt, StationFile& in, PassTables& t, LineSink& con) {
  // Stations the file leaves out get no trips of an earlier alternative.
  for (int z = alt.ZONESI + 1; z <= alt.ZONESA; ++z)
    for (int K = 1; K <= kPurposes; ++K) t.PX(z, K) = t.AX(z, K) = 0.0;

  int count = 0;
  int last = 0;
  t.stations = 0;
  while (in.next()) {
    ++count;
    in.file().for_record([&] {
      t.ZD4(count) = std::string(in.text().substr(4)) + "    ";
      t.stations = count;
    });
    const StationFile::Trips r = in.trips();
    in.file().for_record([&] {
      const float TP = static_cast<float>(r.TP), TA = static_cast<float>(r.TA);
      for (int K = 1; K <= kPurposes; ++K) {
        t.PX(r.zone, K) = static_cast<double>(TP * 0.01f * static_cast<float>(r.production_percent[K]));
        t.AX(r.zone, K) = static_cast<double>(TA * 0.01f * static_cast<float>(r.attraction_percent[K]));
      }
      last = r.zone;
    });
  }
  // The file must reach the last zone; a file without stations is right only for a region
  // that has none.
  bool complete = count == 0 ? alt.ZONESA == alt.ZONESI : last == alt.ZONESA;
  if (!complete) con.stop({{"UNEXPECTED END OF ZDATA4B FILE AT ZONE ", last}, {"ABNORMAL STOP"}});
}

}  // namespace mirab65
