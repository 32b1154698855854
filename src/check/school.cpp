// Checks of the school file, which two steps read: the production pass takes one record per
// internal zone in order, the public school step every record of three characters or more.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <utility>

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
const char* const kType[4] = {"", "grade school", "middle school", "high school"};

// What the school step pairs: the k-th record it reads with internal zone k.
struct Districts {
  std::vector<std::array<bool, 4>> stands;  // by zone: a school of each type stands there (enrollment not 0)
  struct Sent {
    int zone, type, school;
    long line;
  };
  std::vector<Sent> sent;  // the designated schools of the internal zones
};

// The production pass's reading of record n: one record per internal zone, in zone order.
void production_record(Findings& out, const AltContext& c, FileShape& shape,
                       const Where& where, std::string_view line, int n, bool& stopped) {
  const std::string& name = where.file;
  if (trim_right(line).empty()) {
    out.add(name, where.line, "blank-line",
            "a blank line where the record of zone " + std::to_string(n) +
                " is due: the production pass reads it as zone 0, and the run will stop with \"ERROR IN ZONE NUMBER "
                "SEQUENCE\" (exit status 1); remove it");
    stopped = true;
    return;
  }
  if (!shape.check_converts(out, where, line)) {
    stopped = true;
    return;
  }
  int32_t zone;
  if (!read_plain_int_fields(line, 0, 4, 1, &zone)) {
    Record rec;
    parse_record(layouts::school_pass, line, rec, where);
    zone = rec.i(0);
  }
  if (zone != n && !stopped)
    out.add(name, where.line, "order",
            "record " + std::to_string(n) + " holds zone " + std::to_string(zone) + ", where zone " + std::to_string(n) +
                " is due: the run will stop with \"ERROR IN ZONE NUMBER SEQUENCE\" (exit status 1)");
  stopped |= zone != n;
  (void)c;
}

// Designated schools where no school of that type stands: the school step's "ENROLL 0" case.
void check_districts(Findings& out, const AltContext& c, const std::string& name, const Districts& d) {
  std::map<std::pair<int, int>, bool> told;  // (type, school zone)
  for (const Districts::Sent& s : d.sent) {
    const bool stands = s.school >= 1 && static_cast<size_t>(s.school) < d.stands.size() &&
                        d.stands[static_cast<size_t>(s.school)][static_cast<size_t>(s.type)];
    if (stands || !told.emplace(std::make_pair(s.type, s.school), true).second) continue;
    out.add(name, s.line, "no-school",
            "zone " + std::to_string(s.zone) + " is sent to the " + kType[s.type] + " in zone " + std::to_string(s.school) +
                ", but no " + kType[s.type] + " stands there (no record of zone " + std::to_string(s.school) +
                " gives it an enrollment): the school step of alternative " + c.label() +
                " lists \"ENROLL 0 FOR SCHTAZ = " + std::to_string(s.school) +
                "\" and gives that district trips as if the school had 100; the run goes on (exit status 0, 3 "
                "with --strict)");
  }
}

}  // namespace

void check_school(Findings& out, const AltContext& c) {
  const std::string name = file_name(c.files.FSCHOOL);
  if (!check_present(out, c, name, "the run will stop at this alternative with a diagnostic (exit status 2)")) return;
  static const RecordColumns columns({&layouts::school_pass, &layouts::school_district}, "school record");
  FileShape shape(columns);
  InputFile in(c.dir, name);
  std::string_view line;
  Record rec;
  int n = 0;       // the records the production pass has read
  int paired = 0;  // the records the school step has paired with a zone
  bool stopped = false;
  long first_unread = 0;
  int unread = 0;
  Districts d;
  d.stands.assign(static_cast<size_t>(std::max(c.alt.ZONESA, 0)) + 1, {false, false, false, false});
  while (in.next_line(line)) {
    const Where where = in.where();
    const std::string_view text = std::string_view(line).substr(0, std::min(line.size(), kSchoolLine));
    if (n < c.alt.ZONESI) production_record(out, c, shape, where, line, ++n, stopped);
    else if (trim_right(text).size() >= 3 && unread++ == 0) first_unread = where.line;
    if (trim_right(text).size() < 3 || paired >= c.alt.ZONESA) continue;
    // The school step: the record's schools and designated schools, for zone `paired`.
    ++paired;
    int32_t v[7];  // v[1..3] the designated schools, v[4..6] the enrollments
    if (!read_plain_int_fields(text, 4, 6, 6, v + 1)) {
      try {
        parse_record(layouts::school_district, text, rec, where);
      } catch (const Diagnostic&) {
        continue;  // the record's own check has said so
      }
      for (size_t k = 1; k <= 6; ++k) v[k] = rec.i(k);
    }
    for (int t = 1; t <= 3; ++t) {
      if (v[3 + t] != 0) d.stands[static_cast<size_t>(paired)][static_cast<size_t>(t)] = true;
      if (paired <= c.alt.ZONESI && v[t] != 0) d.sent.push_back({paired, t, v[t], where.line});
    }
  }
  shape.finish(out);
  if (n < c.alt.ZONESI)
    out.add(name, in.line_number() + 1, "count",
            "the file ends after " + std::to_string(n) + " records, and alternative " + c.label() + " has " +
                std::to_string(c.alt.ZONESI) + " internal zones: the run will stop with a read past the end (exit "
                "status 2)");
  if (unread > 0)
    out.add(name, first_unread, "unread",
            std::to_string(unread) + (unread == 1 ? " record follows" : " records follow") + " the " +
                std::to_string(c.alt.ZONESI) + " internal zones of alternative " + c.label() +
                ": the production pass does not read " + (unread == 1 ? "it" : "them") +
                ", but the public school step does, pairing each with the production record of the next zone");
  if (!stopped) check_districts(out, c, name, d);
}

}  // namespace mirab65::check
