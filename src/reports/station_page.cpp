// The external station page of the report: the station records as read, under a header that
// names their columns.
#include <string>
#include <string_view>

#include "reports/reports.h"
#include "model/pass_tables.h"

namespace mirab65 {

namespace {

// The four fields take 4 + 42 + 42 + 52 = 140 characters of the record; the three 1X only add
// spacing to match the header lines.
const Layout kStationLine("1X,A4,1X,A42,A42,1X,A52");

}  // namespace

void station_page(const PassTables& t, LineSink& out) {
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
  // Stations are numbered from 1. With none, the page consists of the header alone.
  for (int n = 1; n <= t.stations; ++n) {
    const std::string_view r = t.ZD4(n);
    // The pieces follow each other without a gap and are printed as text, with no number
    // converted. A record needs at least 88 characters, since substr throws past the end; a
    // shorter tail just shortens the last field.
    out.write(kStationLine, {r.substr(0, 4), r.substr(4, 42), r.substr(46, 42), r.substr(88, 52)});
  }
}

}  // namespace mirab65
