// Checks of the zonal files: area types, households and employment, record by record and in their
// counts and zone order.
#include <algorithm>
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

constexpr int kMaxAreaTypeLines = 9999;  // the lines of the area-type file the run reads at most

bool blank_line(std::string_view line) { return trim_right(line).empty(); }

// Zone number, area type and terminal code as the run reads them, or false where they do not
// convert (the record's own check says so).
bool read_fields(const Layout& layout, std::string_view line, const Where& where, Record& rec) {
  try {
    parse_record(layout, line, rec, where);
    return true;
  } catch (const Diagnostic&) {
    return false;
  }
}

// The records after the ones the run reads, for the checks across files.
void unread_records(Zonal& z, InputFile& in, const std::string& what, int read, const Layout& layout, size_t zone_field,
                    bool shared) {
  Unread u;
  u.file = in.name();
  u.what = what;
  u.read = read;
  u.shared = shared;
  std::string_view line;
  Record rec;
  while (in.next_line(line)) {
    if (blank_line(line)) continue;
    if (u.count++ == 0) u.first_line = in.line_number();
    if (read_fields(layout, line, in.where(), rec)) u.zones.push_back(rec.i(zone_field));
  }
  if (u.count > 0) z.unread.push_back(u);
}

// Integer fields of a record that converts, from `first` on, `count` of `width` columns: by the
// quick reading where it can, otherwise by the record reader (field `index` of `layout` on).
void int_fields(const Layout& layout, std::string_view line, const Where& where, size_t first, int width, int count,
                size_t index, int32_t* out) {
  if (read_plain_int_fields(line, first, width, count, out)) return;
  Record rec;
  parse_record(layout, line, rec, where);
  for (int k = 0; k < count; ++k) out[k] = rec.i(index + static_cast<size_t>(k));
}

// A line of the area-type file whose zone number jumps past the zone of the line before.
struct Gap {
  int before;
  long before_line;
  int after;
  long line;
};

// The zones skipped at each gap that no line of the reading lists (the file may list its zones in
// any order, by area type say): a note each, since the run gives them area type 5 by design.
void report_gaps(Findings& out, const std::string& name, const std::vector<Gap>& gaps, const std::vector<long>& seen) {
  for (const Gap& g : gaps) {
    std::vector<int> left_out;
    for (int m = g.before + 1; m < g.after; ++m)
      if (static_cast<size_t>(m) >= seen.size() || !seen[static_cast<size_t>(m)]) left_out.push_back(m);
    if (left_out.empty()) continue;
    const bool one = left_out.size() == 1;
    const bool run = left_out.back() - left_out.front() + 1 == static_cast<int>(left_out.size());
    const std::string zones =
        one ? "zone " + std::to_string(left_out.front()) + " is"
        : run ? "zones " + std::to_string(left_out.front()) + "-" + std::to_string(left_out.back()) + " are"
              : std::to_string(left_out.size()) + " zones (first zone " + std::to_string(left_out.front()) + ") are";
    out.add(name, g.line, "gap",
            zones + " not listed between zone " + std::to_string(g.before) + " (line " + std::to_string(g.before_line) +
                ") and zone " + std::to_string(g.after) + ", nor anywhere else in the file: " +
                (one ? "it takes area type 5 and keeps" : "they take area type 5 and keep") +
                " the terminal code of the alternative before (0 in the first), as zones the file leaves out do; a "
                "deleted line?");
  }
}

}  // namespace

void check_area_types(Findings& out, const AltContext& c, Zonal& z) {
  const std::string name = file_name(c.files.FAT);
  if (!check_present(out, c, name, "the run will stop at this alternative with \"FILE ATXX_{Year}.DAT NOT PRESENT\"")) return;
  static const RecordColumns columns({&layouts::area_type}, "area-type record");
  FileShape shape(columns);
  InputFile in(c.dir, name);
  std::string_view line;
  std::vector<long> seen(static_cast<size_t>(std::max(c.alt.ZONESI, 0)) + 1, 0);  // by zone: the line that lists it
  // The run takes a line as its first 72 columns; one of at most one character is passed over.
  auto record = [](std::string_view l) { return l.substr(0, std::min(l.size(), size_t{72})); };
  auto passed_over = [](std::string_view r) { return trim_right(r).size() <= 1; };
  int previous = 0;  // the zone of the line before, and its line
  long previous_line = 0;
  std::vector<Gap> gaps;
  for (int n = 0; n < kMaxAreaTypeLines && in.next_line(line); ++n) {
    const std::string_view text = record(line);
    if (passed_over(text)) continue;
    const Where where = in.where();
    // (The record's fields lie in its first 72 columns: converting the line is converting them.)
    if (!shape.check_converts(out, where, line)) continue;
    int32_t zone, type;
    int_fields(layouts::area_type, text, where, 0, 4, 1, 0, &zone);
    int_fields(layouts::area_type, text, where, 9, 2, 1, 1, &type);
    if (zone > c.alt.ZONESI) {
      // The reading ends here: internal zones listed after this line are never read.
      std::string later;
      int lost = 0, first_lost = 0;
      long first_line = 0;
      for (int m = n + 1; m < kMaxAreaTypeLines && in.next_line(later); ++m) {
        const std::string_view t = record(later);
        int32_t z2;
        if (passed_over(t) || !read_plain_int_fields(t, 0, 4, 1, &z2)) continue;
        if (z2 >= 1 && z2 <= c.alt.ZONESI && !seen[static_cast<size_t>(z2)] && lost++ == 0) {
          first_lost = z2;
          first_line = in.line_number();
        }
      }
      if (lost > 0)
        out.add(name, where.line, "order",
                "zone " + std::to_string(zone) + " is beyond the " + std::to_string(c.alt.ZONESI) +
                    " internal zones of alternative " + c.label() + ", so the reading of the file stops here: " +
                    std::to_string(lost) + " internal " + (lost == 1 ? "zone" : "zones") + " listed after it (first zone " +
                    std::to_string(first_lost) + " at line " + std::to_string(first_line) +
                    ") keep area type 5; list the zones in increasing order");
      break;
    }
    if (zone < 1) {
      out.add(name, where.line, "range",
              "zone " + std::to_string(zone) + " is no zone: the run will stop here with a subscript diagnostic (exit status 2)");
      continue;
    }
    if (previous > 0 && zone > previous + 1) gaps.push_back({previous, previous_line, zone, where.line});
    previous = zone;
    previous_line = where.line;
    long& listed = seen[static_cast<size_t>(zone)];
    if (listed)
      out.add(name, where.line, "duplicate",
              "zone " + std::to_string(zone) + " is listed again (first at line " + std::to_string(listed) +
                  "): the later line wins");
    else
      listed = where.line;
    if (type < 0 || type > 5)
      out.add(name, where.line, "range",
              "area type " + std::to_string(type) + " of zone " + std::to_string(zone) +
                  " is not one of 0-5: the run will stop at this zone" +
                  (type > 5 ? " with \"is illegal area type\" (exit status 1)" : " with a subscript diagnostic (exit status 2)"));
    if (zone <= MAXZONES) z.area_type[static_cast<size_t>(zone)] = type;
  }
  report_gaps(out, name, gaps, seen);
  shape.finish(out);
}

namespace {

// The records of internal zones 1..ZONESI, one per zone in zone order, as the run reads them from
// the file `stop` names in its messages. `zone_of` reads a record's zone number; `take` what else
// the checks across files want of it. False where the run would stop, with the finding that says
// why.
template <typename ZoneOf, typename Take>
bool zone_records(Findings& out, const AltContext& c, InputFile& in, const RecordColumns& columns, const char* stop,
                  ZoneOf zone_of, Take take) {
  FileShape shape(columns);
  std::string_view line;
  bool whole = true;  // the run reads every record without stopping
  // What the run stops on, said with each line where it will; the lines after it are checked all
  // the same, so that every slip of the file is told at once.
  auto stops = [&](long at, const std::string& what) {
    out.add(in.name(), at, what.rfind("a blank", 0) == 0 ? "blank-line" : "order", what);
    whole = false;
  };
  int due = 1;  // the zone due next: after a record of another zone, the one after that zone
  for (int i = 1; i <= c.alt.ZONESI; ++i, ++due) {
    if (!in.next_line(line)) {
      out.add(in.name(), in.line_number() + 1, "count",
              "the file ends after " + std::to_string(i - 1) + " records, and alternative " + c.label() + " has " +
                  std::to_string(c.alt.ZONESI) + " internal zones: the run will stop with \"UNEXPECTED END OF " + stop +
                  "\" (exit status 1)");
      out.add(c.control, c.control_line + 2, "zone-count",
              "alternative " + c.label() + " has " + std::to_string(c.alt.ZONESI) + " internal zones, but " + in.name() +
                  " ends after " + std::to_string(i - 1) + " records (one a zone): check this count against the zonal files");
      shape.finish(out);
      return false;
    }
    const Where where = in.where();
    if (blank_line(line)) {
      stops(where.line, "a blank line where the record of zone " + std::to_string(due) +
                            " is due: it reads as zone 0, and the run will stop here with a subscript diagnostic (exit "
                            "status 2); remove it");
      continue;
    }
    if (!shape.check_converts(out, where, line)) {
      whole = false;
      continue;
    }
    const int zone = zone_of(line, where);
    if (zone < 1 || zone > MAXZONES) {
      stops(where.line, "record " + std::to_string(i) + " holds zone " + std::to_string(zone) + ", where zone " +
                            std::to_string(due) + " is due: the run will stop here with a subscript diagnostic (exit status 2)");
    } else if (zone != due) {
      stops(where.line, "record " + std::to_string(i) + " holds zone " + std::to_string(zone) + ", where zone " +
                            std::to_string(due) + " is due: the run will stop with \"ERROR IN ZONE NUMBER SEQUENCE\" " +
                            "(exit status 1)");
      due = zone;
    }
    take(line, where);
  }
  shape.finish(out);
  return whole;
}

}  // namespace

void check_households(Findings& out, const AltContext& c, Zonal& z) {
  const std::string name = file_name(c.files.FZDATA1B);
  if (!check_present(out, c, name, "the run will stop at this alternative with \"FILE ZDATA1B.altin NOT PRESENT\"")) return;
  static const RecordColumns columns({&layouts::household}, "household record");
  InputFile in(c.dir, name);
  z.households.reserve(static_cast<size_t>(std::max(c.alt.ZONESI, 0)));
  ZoneData d;
  auto zone_of = [&](std::string_view line, const Where& where) {
    int32_t v[11];
    int_fields(layouts::household, line, where, 0, 6, 11, 0, v);
    d = ZoneData{v[0], v[1], {v[2], v[3]}, {v[4], v[5]}, {v[6], v[7]}, {v[8], v[9]}, v[10], where.line};
    return d.zone;
  };
  if (!zone_records(out, c, in, columns, "ZDATA1B", zone_of, [&](std::string_view, const Where&) { z.households.push_back(d); }))
    return;
  unread_records(z, in, "household records", c.alt.ZONESI, layouts::household, 0, false);
}

void check_employment(Findings& out, const AltContext& c, Zonal& z) {
  const std::string name = file_name(c.files.FZDATA2);
  if (!check_present(out, c, name, "the run will stop at this alternative with \"FILE ZDATA2.altin NOT PRESENT\"")) return;
  static const RecordColumns columns({&layouts::employment}, "employment record");
  InputFile in(c.dir, name);
  int32_t zone = 0;  // the zone of the record in hand, read once for both
  auto zone_of = [&zone](std::string_view line, const Where& where) {
    int_fields(layouts::employment, line, where, 4, 4, 1, 1, &zone);
    return zone;
  };
  z.jobs.reserve(static_cast<size_t>(std::max(c.alt.ZONESI, 0)));
  auto take = [&](std::string_view line, const Where& where) {
    int32_t jobs;
    int_fields(layouts::employment, line, where, 26, 6, 1, 5, &jobs);
    z.jobs.push_back({zone, jobs, where.line});
  };
  if (!zone_records(out, c, in, columns, "ZDATA2", zone_of, take)) return;
  // The file serves every alternative of the area: the records up to the most internal zones of
  // any of them are read by one.
  std::string_view line;
  for (int i = c.alt.ZONESI; i < c.area_zonesi && in.next_line(line); ++i) continue;
  unread_records(z, in, "employment records", c.area_zonesi, layouts::employment, 1, true);
}

}  // namespace mirab65::check
