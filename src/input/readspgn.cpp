// Special generators and airport enplanements of an alternative.
#include "input/input.h"
#include "record/input_file.h"
#include "record/read.h"
#include "record/text.h"
#include "model/state.h"

namespace mirab65 {

// Special generator: type, host zone, two flags, total trips, 12 purpose percentages, total,
// commercial and service employment, school enrollment, dwelling units, hotel/motel units, comment.
const Layout layouts::generator("A1,3X,I4,2A1,I6,12I3,6I5,A25");
// Airport: type, zone, enplanements.
const Layout layouts::airport("A1,3X,I4,I8");

namespace {

// A record is its type (column 1) and the text of columns 2-107; nothing beyond is read.
constexpr size_t kRecordWidth = 107;

}  // namespace

void READSPGN(State& s) {
  SpgenTables& g = s.spgen;
  InputFile in(s.dir, file_name(s.files.FZDATA3B));
  // Every slot is emptied, so no generator of an earlier alternative survives into this one.
  for (int z = 1; z <= std::max(MAXSPGEN, s.alt.ZONESA); ++z) {
    g.SPGEN(z, 0) = 0;
    if (z <= s.alt.ZONESA) g.PLANE(z) = 0;
  }
  int d = 1;
  std::string line;
  Record rec;
  while (in.next_line(line)) {
    std::string record = pad(line, kRecordWidth);
    char type = record[0];
    if (type == 'C' || type == 'c') continue;
    if (type == '3') {
      parse_record(layouts::generator, record, rec, in.where());
      in.for_record([&] { g.SPGEN(d, 0) = rec.i(1); });
      g.SPGENFL(d, 1) = rec.a(2)[0];
      g.SPGENFL(d, 2) = rec.a(3)[0];
      for (int item = 1; item <= 19; ++item) g.SPGEN(d, item) = rec.i(3 + item);
      g.SPGENC(d) = rec.a(23, 25);
      if (g.SPGEN(d, 0) == 0) break;  // end marker
      ++d;
    } else if (type == 'A') {
      parse_record(layouts::airport, record, rec, in.where());
      in.for_record([&] { g.PLANE(rec.i(1)) = rec.i(2); });
    } else {
      break;
    }
  }
}

}  // namespace mirab65
