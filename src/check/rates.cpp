// Checks of the trip rate file and the auto ownership file.
#include <cctype>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "check/inputs.h"
#include "check/records.h"
#include "platform/platform.h"
#include "record/input_file.h"
#include "record/read.h"
#include "record/text.h"
#include "stratify/stratify.h"

namespace mirab65::check {

namespace {

// Checks two files of rates: the trip rates, whose records may come in any order, and the auto
// ownership shares, where the position of a line decides its zone. Trip rate records are sorted by
// type, parsed and tested for subscripts that would stop the run, and the good ones are stored in
// RateTables. Only after the last line is each stored rate compared with its neighbours, as these
// may stand anywhere in the file. What later checks need is gathered on the way into the
// RateRecords returned. The auto ownership check stands alone and returns nothing.
std::string subscript_stop(const std::string& what) {
  return what + ": the run will stop here with a subscript diagnostic (exit status 2)";
}

// Admits the blank because the D record's children class reads a blank as 0.
bool digit_or_blank(char c) { return c == ' ' || (c >= '0' && c <= '9'); }

// A rate of a table of rates, with the rates beside it.
struct Rate {
  // 0 also stands for a rate that no record gave, and check_point passes over both.
  float value = 0;
  long line = 0;
  int column = 0;  // its first column, from 1
};

// A value out of line with those beside it in its table by the factor that a point typed one or
// two places off gives: more than four times the largest beside it (or less than a quarter of the
// smallest), where 10 or 100 times less (more) would sit among them. Good tables hold rates
// that grow with autos and persons, steps of 1.2 to 2, and small rates beside larger ones; a
// point off is a step of 10 or 100.
template <typename Of>
void check_point(Findings& out, const std::string& name, const Rate& r, std::initializer_list<float> beside, Of of) {
  // 0 means that no positive rate has been seen yet, so lo takes the first one as it is instead of
  // the smaller of it and 0.
  float lo = 0, hi = 0;
  for (float b : beside)
    if (b > 0) {
      lo = lo == 0 ? b : std::min(lo, b);
      hi = std::max(hi, b);
    }
  // Without a positive rate on both sides of the comparison there is no ratio to judge, so zero
  // rates and isolated ones pass.
  if (r.value <= 0 || hi == 0) return;
  // Beside 0.5 and 0.6, a rate of 5.5 is above 4 * 0.6 and a tenth of it, 0.55, fits, so one place
  // is reported. For 55 the first factor gives 5.5, which does not fit, and the second gives 0.55.
  for (const float factor : {10.0f, 100.0f}) {
    const bool high = r.value > 4 * hi, low = r.value * 4 < lo;
    const float meant = high ? r.value / factor : r.value * factor;
    // The corrected rate may lie up to 2.5 times outside the range of its neighbours. A rate that
    // is out of line but fits after neither factor gives no finding, as a misplaced point would
    // not explain it.
    if ((!high && !low) || meant * 2.5f < lo || meant > 2.5f * hi) continue;
    char text[160];
    std::snprintf(text, sizeof text, "the rate %.3f in columns %d-%d (%s) is %s the rates beside it in its table (%.3f to %.3f)",
                  static_cast<double>(r.value), r.column, r.column + 5, of().c_str(),
                  high ? (factor == 10 ? "about ten times" : "about a hundred times")
                       : (factor == 10 ? "about a tenth of" : "about a hundredth of"),
                  static_cast<double>(lo), static_cast<double>(hi));
    char meant_text[32];
    std::snprintf(meant_text, sizeof meant_text, "%.3f", static_cast<double>(meant));
    out.add(name, r.line, "rate-point",
            std::string(text) + ": a point typed " + (factor == 10 ? "one place" : "two places") +
                (high ? " to the right" : " to the left") + "? The run takes it as it stands; write " + meant_text +
                " if that was meant");
    // One finding per rate: the smaller shift that explains it wins.
    return;
  }
}

// The production rates by purpose, children class and autos (0-3), and the attraction and origin
// rates by purpose and area type, each checked against the rates beside it.
class RateTables {
 public:
  // Returns without a finding on subscripts outside the table, as take_production reports those
  // that matter. Hotel/motel records end here too, since their autos value is at least 5. A later
  // record with the same subscripts replaces the earlier one.
  void production(const Record& rec, long line) {
    const int p = rec.i(1), k = rec.i(2), a = rec.i(3);
    if (p < 1 || p > 12 || p == 9 || k < 0 || k > 1 || a < 0 || a > 3) return;  // airport, hotel/motel and the like
    // Rates start at field 4 and are six columns wide, so v of 0-4 gives first columns 21, 27, 33,
    // 39 and 45.
    for (int v = 0; v < 5; ++v) p_[p][k][a][v] = {rec.f(4 + static_cast<size_t>(v)), line, 21 + 6 * v};
  }
  // Any type but A goes to the O table, so the caller must pass the capital letter and only these
  // two types.
  void attraction(char type, const Record& rec, long line) {
    const int p = rec.i(1), at = rec.i(2);
    if (p < 1 || p > 12 || at < 0 || at > 5) return;
    // Seven rates from field 3 on, with first columns 12 to 48. The area type is the last
    // subscript, so that check can take the neighbours of a rate from one row.
    for (int v = 0; v < 7; ++v) (type == 'A' ? a_ : o_)[p][v][at] = {rec.f(3 + static_cast<size_t>(v)), line, 12 + 6 * v};
  }
  // Must run after all records are stored: with a neighbour still missing, its place holds 0 and
  // the comparison would lose it.
  void check(Findings& out, const std::string& name) const {
    for (int p = 1; p <= 12; ++p)
      for (int k = 0; k < 2; ++k)
        for (int a = 0; a < 4; ++a)
          for (int v = 0; v < 5; ++v) {
            const auto& t = p_[p][k];
            // A place off the edge of the table yields 0, which check_point ignores, so corner
            // rates need no case of their own.
            auto rate = [&t](int autos, int col) {
              return autos >= 0 && autos < 4 && col >= 0 && col < 5 ? t[autos][col].value : 0.0f;
            };
            // The neighbours are the next columns of the same record and the same column for one
            // auto fewer and one more. The text naming the place is passed as a function, so it is
            // built only when there is a finding.
            check_point(out, name, t[a][v], {rate(a, v - 1), rate(a, v + 1), rate(a - 1, v), rate(a + 1, v)},
                        [&] {
                          return "purpose " + std::to_string(p) + ", children class " + std::to_string(k) + ", autos " +
                                 std::to_string(a);
                        });
          }
    for (const auto* table : {&a_, &o_})
      for (int p = 1; p <= 12; ++p)
        for (int v = 0; v < 7; ++v)
          for (int at = 0; at <= 5; ++at) {
            const auto& t = (*table)[p][v];
            auto rate = [&t](int type) { return type >= 0 && type <= 5 ? t[type].value : 0.0f; };
            // Compared only along the area types; the other rates of the same record play no part.
            check_point(out, name, t[at], {rate(at - 1), rate(at + 1)},
                        [&] { return "purpose " + std::to_string(p) + ", area type " + std::to_string(at); });
          }
  }

 private:
  // Purposes are numbered from 1, hence 13 places with the first unused.
  Rate p_[13][2][4][5];
  Rate a_[13][7][6], o_[13][7][6];
};

// A P record: its subscripts, and its rates taken into the tables and the largest rates.
void take_production(Findings& out, const Where& where, const Record& rec, RateRecords& records, RateTables& tables) {
    const int p = rec.i(1), k = rec.i(2), a = rec.i(3);
    const bool workers = p == 1 || p == 7;
    // The autos value tells a hotel/motel record. For purposes 1 and 7 it starts at 7 (3 * 7 + 1 =
    // 22, while 6 gives 19), for the others at 5 (4 * 5 + 1 = 21, while 4 gives 17). Values
    // between 3 and that start are neither kind and are reported below.
    const bool hotel = workers ? 3 * a + 1 > 20 : 4 * a + 1 > 20;
    if (p < 1 || p > 12)
      out.add(where.file, where.line, "range", subscript_stop("purpose " + std::to_string(p) + " is not one of 1-12"));
    else if (!hotel && p != 9 && (k < 0 || k > 1))
      out.add(where.file, where.line, "range", subscript_stop("children class " + std::to_string(k) + " is neither 0 nor 1"));
    else if (!hotel && p != 9 && (a < 0 || a > 3))
      out.add(where.file, where.line, "range",
              subscript_stop("autos " + std::to_string(a) + " is not one of 0-3 (nor a hotel/motel record)"));
    else
      tables.production(rec, where.line);
    // The tests are repeated because the chain above also lets through purpose 9 and hotel/motel
    // records, whose children class was not tested and must not index records.most.
    if (p >= 1 && p <= 12 && !hotel && p != 9 && k >= 0 && k <= 1)
      for (size_t v = 0; v < (workers ? 3u : 4u); ++v) records.most[p][k] = std::max(records.most[p][k], rec.f(4 + v));
    else if (p >= 1 && p <= 12 && hotel)
      for (size_t v = 0; v < 5; ++v) records.hotel[p] += rec.f(4 + v);
}

}  // namespace

RateRecords check_rates(Findings& out, const AltContext& c) {
  RateRecords records;
  std::set<int>& rated = records.rated;
  // Kept on the heap, as the tables hold some 1,600 rates, rather much for the stack of a thread.
  auto tables = std::make_unique<RateTables>();
  const std::string name = file_name(c.files.FGRATEB);
  if (!check_present(out, c, name, "the run will stop at this alternative (exit status 2)")) return records;
  static const RecordColumns production({&layouts::rate_production}, "P record", true);
  static const RecordColumns attraction({&layouts::rate_attraction}, "A or O record", true);
  static const RecordColumns averages({&layouts::rate_averages}, "V record", true);
  static const RecordColumns curve({&layouts::rate_curve}, "D record", true);
  FileShape shapes[4] = {FileShape(production), FileShape(attraction), FileShape(averages), FileShape(curve)};
  InputFile in(c.dir, name);
  std::string line;
  Record rec;
  bool any_v = false, any_d = false;
  while (in.next_line(line)) {
    // Small type letters count as capitals. The cast to unsigned char is needed because toupper is
    // undefined for negative values, which bytes above 127 can be.
    const char type = line.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
    const Where where = in.where();
    const RecordColumns* columns = type == 'P' ? &production
                                   : type == 'A' || type == 'O' ? &attraction
                                   : type == 'V' ? &averages
                                   : type == 'D' ? &curve
                                                 : nullptr;
    if (!columns) continue;  // comments and anything else
    // The numbers follow the order in which shapes was filled; a new record type must be added in
    // both places.
    shapes[columns == &production ? 0 : columns == &attraction ? 1 : columns == &averages ? 2 : 3].check(out, where, line);
    if (!columns->parse(out, where, line, rec)) continue;
    if (type == 'P') {
      take_production(out, where, rec, records, *tables);
    } else if (type == 'A' || type == 'O') {
      const int p = rec.i(1), at = rec.i(2);
      if (p < 1 || p > 12)
        out.add(name, where.line, "range", subscript_stop("purpose " + std::to_string(p) + " is not one of 1-12"));
      else if (at < 0 || at > 5)
        out.add(name, where.line, "range", subscript_stop("area type " + std::to_string(at) + " is not one of 0-5"));
      else {
        // The first record of a type and purpose creates its entry with six zeros, so area types
        // without a record stay 0. The key holds the capital letter.
        auto& lines = records.lines[{type, p}];
        lines[static_cast<size_t>(at)] = where.line;
        tables->attraction(type, rec, where.line);
        if (type == 'A')
          for (size_t v = 1; v <= 7; ++v)
            if (rec.f(2 + v) != 0.0f) rated.insert(at);
      }
    } else if (type == 'V') {
      any_v = true;
      if (rec.i(0) < 0 || rec.i(0) > 1)
        out.add(name, where.line, "range", subscript_stop("children class " + std::to_string(rec.i(0)) + " is neither 0 nor 1"));
    } else {
      any_d = true;
      // All four fields are tested before any is used, as the class below is computed from the
      // character itself.
      bool digits = true;
      for (size_t f = 0; f < 4; ++f) digits &= digit_or_blank(rec.a(f)[0]);
      if (!digits) {
        out.add(name, where.line, "conversion",
                "columns 6, 10, 14 and 18 must hold a digit or a blank: the run will stop here with a conversion "
                "diagnostic (exit status 2)");
        // Skips the class test, which would turn a letter into a meaningless number.
        continue;
      }
      const int k = rec.a(0)[0] == ' ' ? 0 : rec.a(0)[0] - '0';
      if (k > 1) out.add(name, where.line, "range", subscript_stop("children class " + std::to_string(k) + " is neither 0 nor 1"));
    }
  }
  for (const FileShape& shape : shapes) shape.finish(out);
  tables->check(out, name);
  if (!any_v)
    out.add(name, 0, "missing-records",
            "the file has no V record: the regional averages per household are those of the previous alternative "
            "of the run, or 0 in the first");
  if (!any_d)
    out.add(name, 0, "missing-records",
            "the file has no D record: the disaggregation curves are those of the previous alternative of the run, "
            "or 0 in the first");
  return records;
}

void check_auto_ownership(Findings& out, const AltContext& c) {
  // The name holds only the area, so alternatives of one area share the file even where their zone
  // counts differ.
  const std::string name = "aown_" + c.alt.AREA + ".csv";
  if (!platform::file_exists(c.dir, name)) {
    // Optional: only a file of that name in another case is worth a word.
    check_case(out, c, name, "the run does not open it and keeps the auto shares that the model computes");
    return;
  }
  static const RecordColumns columns({&layouts::auto_ownership}, "auto ownership record");
  FileShape shape(columns);
  InputFile in(c.dir, name);
  std::string line;
  Record rec;
  int n = 0;
  while (in.next_line(line)) {
    // Counts blank and unreadable lines too, since the count is the zone number that the run gives
    // the line.
    ++n;
    const Where where = in.where();
    if (n > c.area_zonesi) {
      if (trim_right(line).empty()) continue;
      // Starts at 1 for the record in hand; where still holds its line, so the one finding points
      // at the first unread record.
      int more = 1;
      while (in.next_line(line))
        if (!trim_right(line).empty()) ++more;
      out.add(name, where.line, "unread",
              std::to_string(more) + (more == 1 ? " record follows" : " records follow") + " the " +
                  std::to_string(c.area_zonesi) + " internal zones of the largest alternative of area " + c.alt.AREA +
                  ": " + (more == 1 ? "it is" : "they are") + " never read");
      break;
    }
    if (n > c.alt.ZONESI) continue;
    if (trim_right(line).empty()) {
      out.add(name, where.line, "blank-line",
              "a blank line: the run takes it as the record of internal zone " + std::to_string(n) +
                  " (records are taken in order, one per zone) and gives that zone auto shares of 0; remove it");
      continue;
    }
    shape.check(out, where, line);
    if (!columns.parse(out, where, line, rec)) continue;
    // Only reported: the shares below are checked all the same, as the run uses them for zone n.
    if (rec.i(0) != n)
      out.add(name, where.line, "zone",
              "the record holds zone " + std::to_string(rec.i(0)) + " but the run applies it to internal zone " +
                  std::to_string(n) + ": records are taken in order, one per zone, whatever zone they name");
    for (int k = 0; k <= 1; ++k) {
      float sum = 0;
      // Fields 1-4 hold the shares for 0-3 autos without children, fields 5-8 those with children.
      for (int a = 0; a < 4; ++a) sum += rec.f(1 + static_cast<size_t>(4 * k + a));
      // Shares are fractions of 1; a sum far from it is percentages, or shares left out.
      if (sum > 1.5f || (sum > 0.0f && sum < 0.5f)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.4g", static_cast<double>(sum));
        out.add(name, where.line, "shares",
                std::string("the shares of households ") + (k == 0 ? "without" : "with") + " children add up to " + text +
                    ", far from 1: the run takes them as they stand, as fractions of 1 (write 0.25, not 25)");
      }
    }
  }
  shape.finish(out);
}

}  // namespace mirab65::check
