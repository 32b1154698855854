// The trip rate file: production rates by life-style cell, hotel/motel and airport rates,
// attraction and origin rates by area type, regional averages and disaggregation curves.
#include <cctype>

#include "record/input_file.h"
#include "record/read.h"
#include "model/state.h"
#include "stratify/stratify.h"

namespace mirab65 {

// P: purpose, children class, autos (or a hotel/motel marker), five rates.
const Layout layouts::rate_production("A1,3I6,1X,5F6.3");
// A and O: purpose, area type, rates of the seven attraction variables.
const Layout layouts::rate_attraction("A1,I6,I3,1X,7F6.3");
// V: children class, average vehicles, workers and persons per household.
const Layout layouts::rate_averages("1X,I5,3F8.5");
// D: children class, vehicle, worker and person curve numbers (one column each), four coefficients.
const Layout layouts::rate_curve("5X,A1,3(3X,A1),4F10.6");

namespace {

// A one-column field of a D record: a digit, or a blank for 0.
int digit_field(std::string_view field, const Where& where, int column) {
  char c = field[0];
  if (c == ' ') return 0;
  if (c < '0' || c > '9') fail_at(where, "column " + std::to_string(column) + ": '" + std::string(1, c) + "' is not a digit");
  return c - '0';
}

void production_record(RateTables& r, const Record& rec) {
  int p = rec.i(1), k = rec.i(2), a = rec.i(3);
  float rate[6] = {0, rec.f(4), rec.f(5), rec.f(6), rec.f(7), rec.f(8)};
  bool hotel;
  if (p == 1 || p == 7) {
    int t = 3 * a + 1;
    hotel = t > 20;
    if (!hotel) {
      r.PRATEW(p, t, k) = rate[1];
      r.PRATEW(p, t + 1, k) = rate[2];
      r.PRATEW(p, t + 2, k) = rate[3];
    }
  } else {
    int t = 4 * a + 1;
    hotel = t > 20;
    if (!hotel) {
      if (p == 9) {
        r.ENPRAT = rate[1];
      } else {
        for (int n = 0; n < 4; ++n) r.PRATEP(p, t + n, k) = rate[1 + n];
      }
    }
  }
  if (hotel) {
    r.HMBRAT(p) = rate[1];
    r.HMLRAT(p) = rate[2];
    r.HMMRAT(p) = rate[3];
    r.HOTRAT(p) = rate[5];
  }
}

}  // namespace

void READRATE(State& s) {
  RateTables& r = s.rates;
  // The curves, the averages and ENPRAT are not reset: an alternative whose file lacks them
  // keeps those of the previous alternative.
  for (auto* t : {&r.HMBRAT, &r.HMLRAT, &r.HMMRAT, &r.HOTRAT}) t->fill(0.0f);
  r.ARATE.fill(0.0f);
  r.ORATE.fill(0.0f);
  r.PRATEW.fill(0.0f);
  r.PRATEP.fill(0.0f);

  InputFile in(s.dir, file_name(s.files.FGRATEB));
  std::string line;
  Record rec;
  while (in.next_line(line)) {
    char type = line.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    in.for_record([&] {
      switch (type) {
        case 'P':
          parse_record(layouts::rate_production, line, rec, in.where());
          production_record(r, rec);
          break;
        case 'A':
        case 'O': {
          parse_record(layouts::rate_attraction, line, rec, in.where());
          int p = rec.i(1), at = rec.i(2);
          auto& table = type == 'A' ? r.ARATE : r.ORATE;
          for (int v = 1; v <= 7; ++v) table(p, v, at) = rec.f(2 + v);
          break;
        }
        case 'V': {
          parse_record(layouts::rate_averages, line, rec, in.where());
          int k = rec.i(0);
          r.AVGV(k) = rec.f(1);
          r.AVGW(k) = rec.f(2);
          r.AVGP(k) = rec.f(3);
          break;
        }
        case 'D': {
          parse_record(layouts::rate_curve, line, rec, in.where());
          Where where = in.where();
          int k = digit_field(rec.a(0), where, 6);
          int veh = digit_field(rec.a(1), where, 10);
          int wrk = digit_field(rec.a(2), where, 14);
          int per = digit_field(rec.a(3), where, 18);
          // The family is chosen by the columns filled: workers, else persons, else vehicles.
          Table<float, 3>* family = &r.VEHCV;
          int curve = veh;
          if (rec.a(2)[0] != ' ') {
            family = &r.WRKCV;
            curve = wrk;
          } else if (rec.a(3)[0] != ' ') {
            family = &r.PERCV;
            curve = per;
          }
          for (int c = 1; c <= 4; ++c) (*family)(k, curve, c) = rec.f(3 + c);
          break;
        }
        default:
          break;  // comments and anything else
      }
    });
  }
}

}  // namespace mirab65
