// The input checker: the control files, then every alternative's files in the order the run opens
// them, then the checks across files.
#include "check/check.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <future>
#include <map>
#include <optional>
#include <system_error>

#include "control/control.h"
#include "check/findings.h"
#include "check/inputs.h"
#include "check/records.h"
#include "platform/platform.h"
#include "record/input_file.h"
#include "record/read.h"
#include "record/text.h"
#include "model/limits.h"

namespace mirab65::check {

namespace {

// What the run control file's seven records hold.
const char* const kGroup[7] = {"area code", "year and alternative", "internal zones", "all zones",
                               "first combined zone number", "title", "separator"};

// A diagnostic of the record reader as a finding at its place.
void add_diagnostic(Findings& out, const std::string& file, const Diagnostic& d, const std::string& effect) {
  // The line number is kept only where the diagnostic concerns the same file; a line of another
  // file would point to the wrong place, so 0, the whole file, is given instead.
  out.add(file, d.file() == file ? d.line() : 0, "control", d.detail() + ": " + effect);
}

// The suite control file: a non-blank regional code after a FILEIN key.
void check_suite(Findings& out, const std::filesystem::path& dir) {
  const std::string name = "QORVEX.CTL";
  if (!platform::file_exists(dir, name)) {
    out.add(name, 0, "missing", "the suite control file is missing: the run will stop at once (exit status 2)");
    return;
  }
  check_mark(out, dir, name, MarkReading::keys, "so a key there is not seen");
  InputFile in(dir, name);
  std::string code = "   ";
  try {
    scan_keys(in, "FILEIN  ", layouts::filein_code, [&](const Record& rec) { code = rec.a(0, 3); });
  } catch (const Diagnostic& d) {
    add_diagnostic(out, name, d, "the run will stop at once (exit status 2)");
    return;
  }
  if (trim_right(code).empty())
    out.add(name, 0, "control",
            "no FILEIN record with a non-blank regional code: the run will stop at once with "
            "\"REGIONAL FILEIN INFO NOT FOUND FROM\"");
}

// The profile: the scenario (true for BASE; nothing where the profile cannot be read) and the
// balancing switch.
std::optional<bool> check_profile(Findings& out, const std::filesystem::path& dir) {
  const std::string name = "PROFILE.MAS";
  if (!platform::file_exists(dir, name)) {
    out.add(name, 0, "missing", "the profile is missing: the run will stop at the first alternative (exit status 2)");
    return std::nullopt;
  }
  check_mark(out, dir, name, MarkReading::keys, "so a key there is not seen");
  std::string scenario = "BASE    ";
  try {
    InputFile in(dir, name);
    scan_keys(in, "SCENARIO", layouts::scenario, [&](const Record& rec) { scenario = rec.a(0, 8); });
    InputFile again(dir, name);
    const RecordColumns balattr({&layouts::balattr}, "BALATTR value");
    std::string line;
    bool value = false;
    while (again.next_line(line)) {
      if (value) {
        balattr.check(out, again.where(), line);
        value = false;
      } else {
        value = pad(line, 9).substr(1, 8) == "BALATTR ";
      }
    }
  } catch (const Diagnostic& d) {
    add_diagnostic(out, name, d, "the run will stop at the first alternative (exit status 2)");
    return std::nullopt;
  }
  return scenario == "BASE    ";
}

// A count of the run control file (internal zones, all zones, the first combined zone number)
// read from columns 1-4: characters after them are not read.
void check_count_columns(Findings& out, const Where& where, std::string_view line, const char* what) {
  const std::string_view after = line.size() > 4 ? trim_right(line.substr(4)) : std::string_view();
  if (after.empty()) return;
  std::string read;
  for (char ch : line.substr(0, 4))
    if (ch != ' ') read += ch;  // blanks in a number are passed over
  if (read.empty()) read = "0";
  out.add(where.file, where.line, "run-control",
          std::string("the ") + what + " is read from columns 1-4 alone ('" + printable(line.substr(0, 4)) + "'), and '" +
              printable(after) + "' follows in column 5 on: the run reads " + read +
              "; write the count right-aligned in columns 1-4");
}

// Every group of the run control file, as the driver reads them; the alternatives that will run,
// and the line of each one's first record in `lines`.
std::vector<Alternative> check_run_control(Findings& out, const std::filesystem::path& dir, const std::string& name,
                                           std::vector<long>& lines) {
  std::vector<Alternative> alternatives;
  if (!platform::file_exists(dir, name)) {
    out.add(name, 0, "missing", "the run control file is missing: the run will stop at once (exit status 2)");
    return alternatives;
  }
  InputFile in(dir, name);
  std::string line;
  std::vector<std::pair<Where, std::string>> group;
  bool ended = false;  // a "99" separator ends the run
  while (in.next_line(line)) {
    if (ended) {
      if (trim_right(line).empty()) continue;
      out.add(name, in.line_number(), "unread",
              "this line follows the \"99\" separator that ends the run: it is never read");
      break;
    }
    group.emplace_back(in.where(), line);
    const size_t k = group.size() - 1;
    const RecordColumns columns({&layouts::run_control[k]}, std::string("run control record (") + kGroup[k] + ")");
    columns.check(out, in.where(), line);
    if (!columns.converts(out, in.where(), line)) return alternatives;  // the run stops there
    if (k >= 2 && k <= 4)
      check_count_columns(out, in.where(), line,
                          k == 4 ? "first combined zone number" : k == 2 ? "count of internal zones" : "count of all zones");
    if (group.size() < 7) continue;

    Alternative alt;
    try {
      std::vector<Record> records(7);
      for (size_t k = 0; k < 7; ++k) parse_record(layouts::run_control[k], group[k].second, records[k], group[k].first);
      alt.AREA = records[0].a(0, 2);
      alt.YRALT = records[1].a(0, 3);
      alt.ZONESI = records[2].i(0);
      alt.ZONESA = records[3].i(0);
      alt.ZONE1 = records[4].i(0);
      alt.TITLE = records[5].a(0, 80);
      const std::string separator = records[6].a(0, 2);
      const Where& at = group[0].first;
      if (separator != "  " && separator != "99") {
        out.add(name, group[6].first.line, "control",
                "the separator is '" + printable(separator) + "', neither blank nor \"99\": the run will stop with "
                "\"SEPARATOR CARD EXPECTED\" before alternative " + alt.AREA + " " + alt.YRALT +
                " runs (exit status 1); write two blanks between alternatives and \"99\" in columns 1-2 after the last");
        return alternatives;
      }
      if (alt.YRALT == "   ") {
        out.add(name, at.line + 1, "control", "the year and alternative are blank: the run will stop at this alternative");
        return alternatives;
      }
      if (alt.ZONESI == 0 || alt.ZONESA == 0 || alt.ZONESI > alt.ZONESA) {
        out.add(name, at.line + 2, "control",
                "internal zones " + std::to_string(alt.ZONESI) + " and all zones " + std::to_string(alt.ZONESA) +
                    ": the run will stop at alternative " + alt.AREA + " " + alt.YRALT +
                    " (ZONESI AND ZONESA INFO PROBLEM)");
        return alternatives;
      }
      if (alt.ZONESA > MAXZONES || alt.ZONESI < 0) {
        out.add(name, at.line + 3, "control",
                "all zones " + std::to_string(alt.ZONESA) + ": at most " + std::to_string(MAXZONES) + " zones fit the model's tables; the run "
                "will stop at alternative " + alt.AREA + " " + alt.YRALT);
        return alternatives;
      }
      alternatives.push_back(alt);
      lines.push_back(at.line);
      ended = separator == "99";
    } catch (const Diagnostic&) {
      return alternatives;  // the record's own check has said where and what
    }
    group.clear();
  }
  if (!group.empty())
    out.add(name, in.line_number() + 1, "control",
            "the file ends inside the records of an alternative (it has " + std::to_string(group.size()) +
                " of its 7 records): the run will stop there with a read past the end (exit status 2)");
  return alternatives;
}

// The files of the directory by their names in lower case, for the hint on a name that differs
// in case.
std::map<std::string, std::string> names_by_case(const std::filesystem::path& dir) {
  std::map<std::string, std::string> names;
  // With the error code, a directory that cannot be opened gives an empty map, and so no hint,
  // instead of an exception. Where two names differ only in case, emplace keeps the one met first.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    names.emplace(lower(name), name);
  }
  return names;
}

// Runs one check; a file it cannot read (a read error, a file that vanished) is a finding, and the
// other checks go on.
template <typename Check>
void guarded(Findings& out, Check check) {
  // Only a Diagnostic is caught, and the finding goes to the file that it names. Whatever the
  // check added before it threw stays in `out`.
  try {
    check();
  } catch (const Diagnostic& d) {
    out.add(d.file(), 0, "unreadable", d.detail() + ": the run will stop on it (exit status 2)");
  }
}

// The byte-order marks of an alternative's files.
void check_marks(Findings& out, const AltContext& c) {
  const std::string fields =
      "so the fields of line 1 stand three columns to the right of where they show and are read from the wrong columns";
  for (const std::string* name : {&c.files.FAT, &c.files.FZDATA1B, &c.files.FZDATA2, &c.files.FSTP60, &c.files.FSCHOOL})
    check_mark(out, c.dir, file_name(*name), MarkReading::record, fields);
  check_mark(out, c.dir, "aown_" + c.alt.AREA + ".csv", MarkReading::record, fields);
  check_mark(out, c.dir, file_name(c.files.FZDATA3B), MarkReading::record,
             "so the line no longer starts with C, 3 or A, and the reading of the file ends there: no special generator "
             "or airport of the file is read");
  check_mark(out, c.dir, file_name(c.files.FGRATEB), MarkReading::typed,
             "so its record type is not seen and the record is passed over");
  check_mark(out, c.dir, file_name(c.files.FZDATA4B), MarkReading::stations,
             "so it no longer starts with 4 and the station record is passed over");
}

// An alternative checked, and what its zonal files hold.
struct Checked {
  AltContext context;
  Zonal zonal;
};

// The counts of each alternative's zones, against the region's other zones and against the same
// zones in the area's other alternatives.
void check_all_counts(Findings& out, const std::vector<Checked>& checked) {
  for (const Checked& a : checked) {
    std::vector<OtherHouseholds> others;
    for (const Checked& b : checked)
      if (&b != &a && b.context.alt.AREA == a.context.alt.AREA) others.push_back({b.context.label(), &b.zonal.households});
    out.set_alternative(a.context.alt.AREA + "_" + a.context.alt.YRALT);
    guarded(out, [&] { check_counts(out, a.context, a.zonal, others); });
  }
}

}  // namespace

// For files the alternative cannot do without. The directory is listed only once the file is known
// to be missing, and just to find a name that differs in case.
bool check_present(Findings& out, const AltContext& c, const std::string& name, const std::string& effect) {
  if (platform::file_exists(c.dir, name)) return true;
  const std::map<std::string, std::string> names = names_by_case(c.dir);
  auto found = names.find(lower(name));
  const std::string hint =
      found != names.end() ? " (found " + found->second + "; names are case-sensitive here)" : "";
  out.add(name, 0, "missing", "alternative " + c.label() + " needs this file, which is missing" + hint + ": " + effect);
  return false;
}

// For files that may be absent: nothing is said when no such file exists or when the exact name is
// there. Only a name that differs in case alone gives a finding, because the run would pass over
// that file without a word.
void check_case(Findings& out, const AltContext& c, const std::string& name, const std::string& effect) {
  const std::map<std::string, std::string> names = names_by_case(c.dir);
  auto found = names.find(lower(name));
  if (found == names.end() || found->second == name) return;
  out.add(name, 0, "missing",
          "alternative " + c.label() + " reads this file when it is there; it is not, but " + found->second +
              " is (names are case-sensitive here): " + effect + "; rename it to " + name);
}

Report check_inputs(const std::filesystem::path& dir, const std::string& control, const CheckOptions& options) {
  Findings out;
  guarded(out, [&] { check_suite(out, dir); });
  std::vector<Alternative> alternatives;
  std::vector<long> control_lines;
  // A mark in the run control file makes the first alternative's area code of its bytes, and every
  // file name of that alternative with it: the run stops there, and the alternatives' files are
  // not the ones it would look for.
  const bool marked = check_mark(out, dir, control, MarkReading::record,
                                 "so the area code of the first alternative is read as the mark's first two bytes and "
                                 "every file name of that alternative is wrong: the run will stop at it (exit status 1)");
  if (!marked) guarded(out, [&] { alternatives = check_run_control(out, dir, control, control_lines); });
  std::optional<bool> base = true;
  if (!alternatives.empty()) guarded(out, [&] { base = check_profile(out, dir); });

  // The reference-zone files are scanned on threads of their own while the other files are
  // checked here (or, without threads, when their findings are due); what they find is told
  // after the other files of the first alternative that reads them.
  std::map<std::string, std::shared_future<ReferenceScan>> scans;
  for (const Alternative& alt : alternatives) {
    const std::string name = file_name(alternative_files(alt.AREA, alt.YRALT).FSTP60);
    if (scans.count(name) || !platform::file_exists(dir, name)) continue;
    const bool shared = options.reference && options.reference->file() == name;
    const auto policy = options.reference_threads && !shared ? std::launch::async : std::launch::deferred;
    scans[name] = std::async(policy, [&dir, name, &options, shared] {
                    try {
                      if (shared) {
                        const std::shared_ptr<const ReferenceRead> read = options.reference->taken().get();
                        if (read && read->complete) return scan_reference_read(name, *read);
                      }
                      return scan_reference_file(dir, name);
                    } catch (const Diagnostic& d) {
                      ReferenceScan failed;
                      failed.findings.push_back({name, 0, "unreadable", d.detail() + ": the run will stop on it (exit status 2)", 1});
                      return failed;
                    }
                  }).share();
  }

  std::vector<Checked> checked;
  checked.reserve(alternatives.size());
  for (size_t a = 0; a < alternatives.size(); ++a) {
    const Alternative& alt = alternatives[a];
    AltContext c{dir, alt, alternative_files(alt.AREA, alt.YRALT), base.value_or(true), base.has_value(), 0, control,
                 control_lines[a]};
    out.set_alternative(alt.AREA + "_" + alt.YRALT);
    for (const Alternative& other : alternatives)
      if (other.AREA == alt.AREA) c.area_zonesi = std::max(c.area_zonesi, other.ZONESI);
    check_marks(out, c);
    Zonal z;
    const std::string reference = file_name(c.files.FSTP60);
    check_present(out, c, reference, "the run will stop at this alternative with \"FILE" + c.files.FSTP60 + "NOT PRESENT\"");
    RateRecords rated;
    guarded(out, [&] { check_area_types(out, c, z); });
    guarded(out, [&] { check_households(out, c, z); });
    guarded(out, [&] { check_employment(out, c, z); });
    std::vector<Generator> generators;
    guarded(out, [&] { generators = check_generators(out, c); });
    guarded(out, [&] { rated = check_rates(out, c); });
    guarded(out, [&] { check_auto_ownership(out, c); });
    guarded(out, [&] { check_school(out, c); });
    guarded(out, [&] { check_stations(out, c, z); });
    const ReferenceScan none;  // no file: no reference number holds households
    const ReferenceScan* references = &none;
    if (auto scan = scans.find(reference); scan != scans.end()) {
      const ReferenceScan& found = scan->second.get();
      for (const Finding& f : found.findings) out.add(f.file, f.line, f.kind, f.message);
      references = &found;
    }
    check_zones(out, c, z, *references, rated);
    check_generator_totals(out, c, z, generators, rated);
    checked.push_back({c, std::move(z)});
  }
  check_all_counts(out, checked);
  out.set_alternative("");
  return out.report();
}

}  // namespace mirab65::check
