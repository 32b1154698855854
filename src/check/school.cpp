// Checks of the school file, which two steps read: the production pass takes one record per
// internal zone in order, the public school step every record of three characters or more.
#include <algorithm>
#include <string>

#include "balance/balance.h"
#include "check/inputs.h"
#include "check/records.h"
#include "record/input_file.h"
#include "record/read.h"
#include "record/text.h"
#include "tripgen/tripgen.h"

namespace mirab65::check {

namespace {
constexpr size_t kSchoolLine = 100;  // the columns the school step reads of a line
}

void check_school(Findings& out, const AltContext& c) {
  const std::string name = file_name(c.files.FSCHOOL);
  if (!check_present(out, c, name, "the run will stop at this alternative (exit status 2)")) return;
  static const RecordColumns columns({&layouts::school_pass, &layouts::school_district}, "school record");
  InputFile in(c.dir, name);
  std::string line;
  Record rec;
  int n = 0;
  while (in.next_line(line)) {
    const Where where = in.where();
    const std::string_view text = std::string_view(line).substr(0, std::min(line.size(), kSchoolLine));
    if (n < c.alt.ZONESI) {
      ++n;
      if (trim_right(line).empty()) {
        out.add(name, where.line, "blank-line",
                "a blank line where the record of zone " + std::to_string(n) +
                    " is due: the production pass reads it as zone 0 and the run will stop here; remove it");
        return;
      }
      columns.check(out, where, line);
      if (!columns.converts(out, where, line)) return;
      int32_t zone;
      if (!read_plain_int_fields(line, 0, 4, 1, &zone)) {
        parse_record(layouts::school_pass, line, rec, where);
        zone = rec.i(0);
      }
      if (zone != n) {
        out.add(name, where.line, "order",
                "record " + std::to_string(n) + " holds zone " + std::to_string(zone) + ", where zone " +
                    std::to_string(n) + " is due: the run will stop with \"ERROR IN ZONE NUMBER SEQUENCE\"");
        return;
      }
      continue;
    }
    // Beyond the internal zones the production pass reads nothing, but the school step reads on.
    if (trim_right(text).size() < 3) continue;
    int more = 1;
    while (in.next_line(line))
      if (trim_right(std::string_view(line).substr(0, std::min(line.size(), kSchoolLine))).size() >= 3) ++more;
    out.add(name, where.line, "unread",
            std::to_string(more) + (more == 1 ? " record follows" : " records follow") + " the " +
                std::to_string(c.alt.ZONESI) + " internal zones of alternative " + c.label() +
                ": the production pass does not read " + (more == 1 ? "it" : "them") +
                ", but the public school step does, pairing each with the production record of the next zone");
    return;
  }
  if (n < c.alt.ZONESI)
    out.add(name, in.line_number() + 1, "count",
            "the file ends after " + std::to_string(n) + " records, and alternative " + c.label() + " has " +
                std::to_string(c.alt.ZONESI) + " internal zones: the run will stop with a read past the end");
}

}  // namespace mirab65::check
