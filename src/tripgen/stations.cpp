// External stations: their trip ends by purpose from the external station file, and the page
// that lists the station records in the report.
#include "run.h"

namespace mirab65 {

namespace {

constexpr size_t kLineWidth = 140;
// Station zone, total productions and their percentages by purpose, total attractions and
// their percentages.
const Layout kStation("4X,I4,2(I6,12I3)");
const Layout kPageBreak("A1");
const Layout kStationLine("1X,A4,1X,A42,A42,1X,A52");

void station_listing(State& s, int count) {
  if (!s.report) throw std::logic_error("the report file is not open");
  LineSink& out = *s.report;
  out.write(kPageBreak, {"\f"});
  out.line(" -------- ZDATA4B (E-I/I-E) ---------");
  out.line(std::string(93, ' ') + "<From HH with Autos>");
  out.line(std::string(93, ' ') + "<--Percent Trips-->");
  out.line("             <-----Production Percentages------>       <----Attraction Percentages---->     "
           "EX<-HBW---><-Other->");
  out.line(" ZONE  Prods  1  2  3  4  5  6  7  8  9 10 11 12 Attrs  1  2  3  4  5  6  7  8  9 10 11 12 URB  0  1 "
           "2+  0  1 2+    Roadway Name         ");
  out.line("----+------+--+--+--+--+--+--+--+--+--+--+--+------+--+--+--+--+--+--+--+--+--+--+--+---+--+--+--+--+"
           "--+--+------------------------+");
  for (int n = 1; n <= count; ++n) {
    const std::string& r = s.pass.ZD4(n);
    out.write(kStationLine, {std::string_view(r).substr(0, 4), std::string_view(r).substr(4, 42),
                             std::string_view(r).substr(46, 42), std::string_view(r).substr(88, 52)});
  }
}

}  // namespace

void read_external_stations(State& s, InputFile& in) {
  PassTables& t = s.pass;
  // Stations the file leaves out get no trips of an earlier alternative.
  for (int z = s.alt.ZONESI + 1; z <= s.alt.ZONESA; ++z)
    for (int K = 1; K <= 12; ++K) t.PX(z, K) = t.AX(z, K) = 0.0;

  int count = 0;
  int last = 0;
  std::string line;
  Record rec;
  while (in.next_line(line)) {
    std::string text = pad(line, kLineWidth);
    if (text[0] != '4') continue;
    ++count;
    in.for_record([&] { t.ZD4(count) = text.substr(4) + "    "; });
    parse_record(kStation, text, rec, in.where());
    in.for_record([&] {
      const int Z = rec.i(0);
      const float TP = static_cast<float>(rec.i(1)), TA = static_cast<float>(rec.i(14));
      for (int K = 1; K <= 12; ++K) {
        t.PX(Z, K) = static_cast<double>(TP * 0.01f * static_cast<float>(rec.i(1 + K)));
        t.AX(Z, K) = static_cast<double>(TA * 0.01f * static_cast<float>(rec.i(14 + K)));
      }
      last = Z;
    });
  }
  // The file must reach the last zone; a file without stations is right only for a region
  // that has none.
  bool complete = count == 0 ? s.alt.ZONESA == s.alt.ZONESI : last == s.alt.ZONESA;
  if (!complete) s.con.stop({{"UNEXPECTED END OF ZDATA4B FILE AT ZONE ", last}, {"ABNORMAL STOP"}});
  station_listing(s, count);
}

}  // namespace mirab65
