// Checks of the special generator file: what ends its reading, and generators or airports that
// the run reads but never applies.
#include <string>

#include "check/inputs.h"
#include "check/records.h"
#include "input/input.h"
#include "record/input_file.h"
#include "record/read.h"
#include "record/text.h"
#include "model/limits.h"

namespace mirab65::check {

namespace {

// Walks the special generator file line by line, adds a finding for each problem met and returns
// the generators it could read. The first character sorts each line: comments are skipped,
// generator and airport records are parsed and their zones tested, and a line of another kind ends
// the walk after a count of the records stranded behind it. A generator that is kept passes
// through take_generator, which turns to check_percentages when the person purposes alone do not
// come near 100. Both file shapes collect lines during the walk and are finished once after it,
// however it ended.
constexpr size_t kRecordWidth = 107;
// Percentages rounded to whole numbers add up to 93-108.
constexpr long kLeastPercent = 93, kMostPercent = 108;

// Both the main loop and the count of stranded records use this test, so they agree on what a
// generator is.
bool is_generator(char type) { return type == '3'; }
bool is_comment(char type) { return type == 'C' || type == 'c'; }

}  // namespace

void check_percentages(Findings& out, const Where& where, std::string_view record, size_t first, int width, int count,
                       const std::string& what, const std::string& effect) {
  // The array sets the limit on count; a larger count returns before anything is written to it.
  int32_t values[12];
  // Fields that the plain integer reading does not take give no finding here, as there is then no
  // sum to judge.
  if (count > 12 || !read_plain_int_fields(record, first, width, count, values)) return;
  long sum = 0;
  for (int k = 0; k < count; ++k) sum += values[k];
  // A sum of 0 passes as percentages left out. With 155 typed for 55 beside a 45, the sum is 200
  // and the finding is made.
  if (sum == 0 || (sum >= kLeastPercent && sum <= kMostPercent)) return;
  std::string said = effect;
  // Only the first {sum} is replaced; an effect without the mark is used as it is.
  if (const size_t at = said.find("{sum}"); at != std::string::npos) said.replace(at, 5, std::to_string(sum));
  out.add(where.file, where.line, "percentages",
          what + " add up to " + std::to_string(sum) + ", far from 100: " + said +
              "; correct the percentage typed wrong (155 for 55?)");
}

// A generator as read, its percentages checked.
Generator take_generator(Findings& out, const Where& where, std::string_view record, const Record& rec) {
  // The braces fill Generator in the order of its members, so a member added or moved there must
  // be matched here.
  Generator g{rec.i(1), rec.a(2)[0], rec.a(3)[0], rec.i(4), {}, where.line};
  // Purpose k stands in field 4 + k, so purposes 1-12 come from fields 5-16 and percent[0] stays
  // 0.
  for (int k = 1; k <= 12; ++k) g.percent[k] = rec.i(4 + static_cast<size_t>(k));
  // The person purposes alone may add up to 100, the truck purposes' share come on top.
  int persons = 0;
  for (int k = 1; k <= 9; ++k) persons += g.percent[k];
  // Persons of 100 with trucks of 20 pass here, though all twelve add up to 120. Persons of 60
  // with trucks of 40 fail here but pass the full sum of 100. Persons of 80 with trucks of 40 fail
  // both and are reported.
  if (persons < kLeastPercent || persons > kMostPercent)
    check_percentages(out, where, record, 16, 3, 12, "the generator's percentages by purpose (columns 17-52)",
                      "the run applies each to the generator's " + std::to_string(g.trips) +
                          " trips as it stands, and so makes {sum}% of them");
  return g;
}

std::vector<Generator> check_generators(Findings& out, const AltContext& c) {
  std::vector<Generator> read;
  const std::string name = file_name(c.files.FZDATA3B);
  if (!check_present(out, c, name, "the run will stop at this alternative (exit status 2)")) return read;
  // The last argument marks column 1 as read, although the layout has no value field there,
  // because the loop itself reads the type from it.
  static const RecordColumns generator({&layouts::generator}, "special generator record", true);
  static const RecordColumns airport({&layouts::airport}, "airport record", true);
  FileShape generators(generator), airports(airport);
  InputFile in(c.dir, name);
  std::string line;
  Record rec;
  int slots = 0;
  while (in.next_line(line)) {
    // Padding gives even an empty line a first character, a blank, which then counts as a line of
    // another kind.
    const std::string record = pad(line, kRecordWidth);
    const char type = record[0];
    if (is_comment(type)) continue;
    const Where where = in.where();
    if (is_generator(type)) {
      generators.check(out, where, line);
      if (!generator.parse(out, where, record, rec)) continue;  // the run stops here; the lines after it are checked all the same
      const int zone = rec.i(1);
      if (zone == 0) break;  // the end marker: what follows is not read, on purpose
      // Counts the generators that parsed, so a record that failed above takes no slot.
      if (++slots > MAXSPGEN) {
        out.add(name, where.line, "range",
                "more than " + std::to_string(MAXSPGEN) + " special generators: the run will stop here with a subscript "
                "diagnostic (exit status 2)");
        break;
      }
      if (zone < 0 || zone > c.alt.ZONESI)
        out.add(name, where.line, "zone",
                "the generator's zone " + std::to_string(zone) + " is not an internal zone of alternative " + c.label() +
                    " (1-" + std::to_string(c.alt.ZONESI) + "): its trips are never applied");
      // A generator outside the internal zones is returned too; callers must not use its zone as
      // an index untested.
      read.push_back(take_generator(out, where, record, rec));
      continue;
    }
    // Only a capital A is an airport; a small one falls through and ends the reading, unlike a
    // small c, which is still a comment.
    if (type == 'A') {
      airports.check(out, where, line);
      if (!airport.parse(out, where, record, rec)) continue;
      const int zone = rec.i(1);
      if (zone < 1 || zone > MAXZONES)
        out.add(name, where.line, "range",
                "the airport's zone " + std::to_string(zone) + " is no zone: the run will stop here with a subscript "
                "diagnostic (exit status 2)");
      else if (zone > c.alt.ZONESI)
        out.add(name, where.line, "zone",
                "the airport's zone " + std::to_string(zone) + " is not an internal zone of alternative " + c.label() +
                    ": its enplanements make no trips");
      continue;
    }
    // Any other line ends the reading: say so where records follow it.
    const long stop = where.line;
    // The rest goes into a string of its own, because the message below still quotes the line that
    // ended the reading.
    int later_generators = 0, later_airports = 0;
    std::string later;
    while (in.next_line(later)) {
      const char t = later.empty() ? ' ' : later[0];
      if (is_generator(t)) {
        // Columns 5-8 are looked at as text, so a malformed record adds no conversion finding
        // here. All blanks or zeros mean the end marker, while "  10" counts as a generator.
        const std::string zone = pad(later, 8).substr(4, 4);
        if (zone.find_first_not_of(" 0") == std::string::npos) break;  // the end marker
        ++later_generators;
      } else if (t == 'A') {
        ++later_airports;
      }
    }
    // From here to the end of the block these names mean the counts and hide the file shapes.
    const int generators = later_generators, airports = later_airports;
    if (generators + airports > 0) {
      std::string what;
      if (generators > 0) what = std::to_string(generators) + (generators == 1 ? " special generator" : " special generators");
      if (airports > 0) what += (what.empty() ? "" : " and ") + std::to_string(airports) + (airports == 1 ? " airport record" : " airport records");
      out.add(name, stop, "ends-early",
              (trim_right(line).empty() ? std::string("a blank line") : "a line that starts with '" + printable(line.substr(0, 1)) + "'") +
                  " ends the reading of the file here: the " + what + " after it " +
                  (generators + airports == 1 ? "is" : "are") + " never read; remove the line, or start it with C to make it a comment");
    }
    // Leaves the main loop even when nothing was stranded, since the inner loop has already
    // consumed the lines.
    break;
  }
  generators.finish(out);
  airports.finish(out);
  return read;
}

}  // namespace mirab65::check
