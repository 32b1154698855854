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
  out.add(file, d.file() == file ? d.line() : 0, "control", d.detail() + ": " + effect);
}

// The suite control file: a non-blank regional code after a FILEIN key.
void check_suite(Findings& out, const std::filesystem::path& dir) {
  const std::string name = "QORVEX.CTL";
  if (!platform::file_exists(dir, name)) {
    out.add(name, 0, "missing", "the suite control file is missing: the run will stop at once (exit status 2)");
    return;
  }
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

// Every group of the run control file, as the driver reads them; the alternatives that will run.
std::vector<Alternative> check_run_control(Findings& out, const std::filesystem::path& dir, const std::string& name) {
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
                "\"SEPARATOR CARD EXPECTED\" before alternative " + alt.AREA + " " + alt.YRALT + " runs");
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
  try {
    check();
  } catch (const Diagnostic& d) {
    out.add(d.file(), 0, "unreadable", d.detail() + ": the run will stop on it (exit status 2)");
  }
}

}  // namespace

bool check_present(Findings& out, const AltContext& c, const std::string& name, const std::string& effect) {
  if (platform::file_exists(c.dir, name)) return true;
  const std::map<std::string, std::string> names = names_by_case(c.dir);
  auto found = names.find(lower(name));
  const std::string hint =
      found != names.end() ? " (found " + found->second + "; names are case-sensitive here)" : "";
  out.add(name, 0, "missing", "alternative " + c.label() + " needs this file, which is missing" + hint + ": " + effect);
  return false;
}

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
  guarded(out, [&] { alternatives = check_run_control(out, dir, control); });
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

  for (const Alternative& alt : alternatives) {
    AltContext c{dir, alt, alternative_files(alt.AREA, alt.YRALT), base.value_or(true), base.has_value(), 0};
    out.set_alternative(alt.AREA + "_" + alt.YRALT);
    for (const Alternative& other : alternatives)
      if (other.AREA == alt.AREA) c.area_zonesi = std::max(c.area_zonesi, other.ZONESI);
    Zonal z;
    const std::string reference = file_name(c.files.FSTP60);
    check_present(out, c, reference, "the run will stop at this alternative with \"FILE" + c.files.FSTP60 + "NOT PRESENT\"");
    RateRecords rated;
    guarded(out, [&] { check_area_types(out, c, z); });
    guarded(out, [&] { check_households(out, c, z); });
    guarded(out, [&] { check_employment(out, c, z); });
    guarded(out, [&] { check_generators(out, c); });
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
  }
  out.set_alternative("");
  return out.report();
}

}  // namespace mirab65::check
