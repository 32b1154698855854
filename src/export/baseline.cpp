// An earlier run's export directory read back as the base of a comparison (--baseline): which
// alternatives it holds from its manifest, their zones' balanced trip ends and inputs from their
// CSV tables, which hold the exact whole numbers of the legacy files.
#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "base/errors.h"
#include "export/comparison.h"
#include "export/csv_file.h"
#include "export/manifest.h"
#include "export/sha256.h"
#include "platform/platform.h"


namespace mirab65::exports {

namespace {

namespace fs = std::filesystem;

// Returns the whole file as one string. A file that cannot be opened is a Diagnostic that names it
// by `shown`, the directory as the user typed it, while the opening itself goes through `dir`.
std::string read_text(const fs::path& dir, const std::string& name, const std::string& shown) {
  // Binary mode keeps the CR LF line ends as they are on disk. Without it a platform that
  // translates line ends would give a text whose size and SHA-256 differ from those the manifest
  // lists.
  std::ifstream in(dir / platform::path_of(name), std::ios::binary);
  if (!in) throw Diagnostic(shown + "/" + name + ": cannot read the baseline's file");
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files of the baseline's directory as they are read: each one's size and SHA-256 noted in
// the baseline, and, where the directory has a manifest, checked against what it lists.
class Reader {
 public:
  // Both arguments are kept by reference, so the directory's path and the baseline must outlive
  // the reader.
  Reader(const fs::path& dir, Baseline& b) : dir_(dir), b_(b) {}
  // Switches the checking on for the reads that follow. Only the pointer is kept, so the list must
  // stay alive and unmoved while files are read; until this is called every name counts as listed
  // and no file is compared.
  void listing(const std::vector<ManifestFile>* files) { listed_ = files; }
  bool listed(const std::string& name) const {
    return !listed_ || std::any_of(listed_->begin(), listed_->end(), [&](const ManifestFile& f) { return f.path == name; });
  }
  // Measures the bytes just read rather than asking the file system, so the size and digest
  // describe exactly the text returned. The file is noted in the baseline only after the check has
  // passed; a mismatch, or a name that the list lacks, throws first.
  std::string read(const std::string& name) {
    std::string text = read_text(dir_, name, b_.shown);
    const ManifestFile read{name, text.size(), sha256_hex(text)};
    if (listed_) {
      const auto f = std::find_if(listed_->begin(), listed_->end(), [&](const ManifestFile& l) { return l.path == name; });
      if (f == listed_->end() || f->bytes != read.bytes || f->sha256 != read.sha256)
        throw Diagnostic(b_.shown + "/" + name + ": not the file that the baseline's run " + b_.run_id +
                         " wrote: its size and SHA-256 are not those its manifest.json lists (changed since?)");
    }
    b_.files.push_back(read);
    return text;
  }

 private:
  const fs::path& dir_;
  Baseline& b_;
  const std::vector<ManifestFile>* listed_ = nullptr;
};

// The rows of a CSV table of the exports, each split at its commas (no field of these tables
// needs quotes); lines end with CR LF or LF.
std::vector<std::vector<std::string>> csv_rows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // A last line without a line end is still a row: `end` becomes the text's size, and the `pos`
    // after it lies past the end, which stops the loop.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = end + 1;
    std::vector<std::string> fields;
    size_t from = 0;
    // A line gives one field more than it has commas, so "7,station," gives "7", "station" and an
    // empty third field. An empty line is still a row, of one empty field, which keeps row numbers
    // in step with the file's lines.
    for (;;) {
      const size_t comma = line.find(',', from);
      // At the last field `comma` is npos, and the difference is then still far larger than what
      // is left of the line; substr cuts it to the rest.
      fields.push_back(line.substr(from, comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    rows.push_back(std::move(fields));
  }
  return rows;
}

// One of the baseline's tables: its rows after a header that begins with `columns`.
class BaselineTable {
 public:
  // Only the beginning of the header is compared, so a table with further columns after these is
  // accepted. The names must match in order because the callers fetch fields by position, not by
  // name.
  BaselineTable(Reader& reader, const std::string& name, const std::string& shown, const std::vector<std::string>& columns)
      : where_(shown + "/" + name), rows_(csv_rows(reader.read(name))) {
    if (rows_.empty() || rows_[0].size() < columns.size() ||
        !std::equal(columns.begin(), columns.end(), rows_[0].begin()))
      throw Diagnostic(where_ + ": not a table of the exports (its header is not '" + columns.front() + ",...')");
  }
  // The constructor has refused a text without rows, so there is a header to subtract and the
  // result cannot wrap below 0.
  size_t size() const { return rows_.size() - 1; }
  // Field `column` of row `row` (from 0, after the header) as a whole number.
  long long number(size_t row, size_t column) const {
    const std::string& text = field(row, column);
    long long v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars stops at the first character that does not belong to the number and reports
    // success for what came before, so "12x" would pass as 12; comparing the end pointer refuses
    // it. A value too large for long long is refused through `ec`.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || text.empty()) fault(row, "'" + text + "' is not a whole number");
    return v;
  }
  const std::string& field(size_t row, size_t column) const {
    // Checked for each row because the constructor looks at the width of the header alone; a row
    // cut short would otherwise be read past its end. The + 1 steps over the header.
    if (column >= rows_[row + 1].size()) fault(row, "too few fields");
    return rows_[row + 1][column];
  }
  [[noreturn]] void fault(size_t row, const std::string& what) const {
    throw Diagnostic(where_ + ":" + std::to_string(row + 2) + ": " + what);
  }

 private:
  std::string where_;
  std::vector<std::vector<std::string>> rows_;
};

// The header expected of the trip ends, 27 names: three for the zone, then a productions and
// attractions pair for each purpose 1 to 12. read_trip_ends computes its column numbers from this
// order.
std::vector<std::string> trip_end_columns() {
  std::vector<std::string> columns{"zone", "kind", "area_type"};
  for (int k = 1; k <= 12; ++k) {
    columns.push_back(lower_code(k) + "_productions");
    columns.push_back(lower_code(k) + "_attractions");
  }
  return columns;
}

// The zones of an alternative from its trip ends: zones 1 to ZONESA in order.
void read_trip_ends(Reader& reader, const std::string& shown, AlternativeResults& a) {
  const BaselineTable t(reader, export_name(a.area, a.yralt, "trip_ends.csv"), shown, trip_end_columns());
  for (size_t row = 0; row < t.size(); ++row) {
    ZoneResult z;
    z.zone = static_cast<int>(t.number(row, 0));
    // A gap, a repeat or a change of order stops the read here. Later code relies on this, as it
    // finds zone n at index n - 1 of `zones` without searching.
    if (z.zone != static_cast<int>(row) + 1) t.fault(row, "zone " + std::to_string(row + 1) + " expected");
    z.station = t.field(row, 1) == "station";
    // The area type is read for internal zones only: the export leaves that field empty for a
    // station, and number() refuses an empty field. zonesi ends as the number of the last internal
    // zone.
    if (!z.station) {
      z.area_type = static_cast<int>(t.number(row, 2));
      a.zonesi = z.zone;
    }
    // Purpose k has its productions in column 1 + 2k and its attractions in the next: columns 3
    // and 4 for purpose 1, 25 and 26 for purpose 12. The alternative's totals are summed here from
    // the same values.
    for (size_t k = 1; k <= 12; ++k) {
      z.productions[k] = static_cast<int>(t.number(row, 1 + 2 * k));
      z.attractions[k] = static_cast<int>(t.number(row, 2 + 2 * k));
      a.balanced_productions[k] += z.productions[k];
      a.balanced_attractions[k] += z.attractions[k];
    }
    a.zones.push_back(z);
  }
  a.zonesa = static_cast<int>(a.zones.size());
  if (a.zones.empty()) t.fault(0, "no zones");
}

// The zones' inputs, when the alternative's export has them.
bool read_zone_inputs(const fs::path& dir, Reader& reader, const std::string& shown, AlternativeResults& a) {
  const std::string name = export_name(a.area, a.yralt, "zone_inputs.csv");
  std::error_code ec;
  // A file on disk that the manifest does not list is treated as absent, since Reader::read would
  // throw for it. With the error code given, a failed look at the file also counts as absent
  // instead of throwing.
  if (!fs::is_regular_file(dir / platform::path_of(name), ec) || !reader.listed(name)) return false;
  const BaselineTable t(reader, name, shown, {"zone", "households", "persons", "workers", "vehicles", "employment"});
  for (size_t row = 0; row < t.size(); ++row) {
    const long long zone = t.number(row, 0);
    // Done before the index is formed: zonesi is at most the number of zones read, so a zone from
    // 1 to zonesi is a valid place in `zones`.
    if (zone < 1 || zone > a.zonesi) t.fault(row, "zone " + std::to_string(zone) + " is not an internal zone of the trip ends");
    // Rows are placed by their zone number and not by their position, so they may come in any
    // order, and a zone without a row keeps its initial values.
    ZoneResult& z = a.zones[static_cast<size_t>(zone) - 1];
    z.households = t.number(row, 1);
    z.persons = t.number(row, 2);
    z.workers = t.number(row, 3);
    z.vehicles = t.number(row, 4);
    z.employment = t.number(row, 5);
  }
  return true;
}

// The baseline's manifest, read and noted.
Manifest baseline_manifest(Reader& reader, const std::string& shown, Baseline& b) {
  if (!manifests_available())
    throw Diagnostic(shown + "/manifest.json: this program was built without the JSON library and cannot read a "
                     "baseline's manifest (see mirab65 --version)");
  // Read before the reader is given a list, so the manifest is noted among the baseline's files
  // but compared with nothing.
  const std::string text = reader.read(kManifestName);
  try {
    Manifest m = parse_manifest(text, shown + "/" + kManifestName);
    // The run id is stored at once because the reader's message about a changed file quotes it.
    b.run_id = m.run_id;
    b.started = m.started;
    return m;
  } catch (const Diagnostic&) {
    // Whatever the parser objected to, the user gets one plain message that the directory is not
    // an export.
    throw Diagnostic(shown + "/manifest.json: not the manifest of an export directory");
  }
}

// The alternatives (area, yralt) the directory holds complete, from its manifest.
std::vector<std::pair<std::string, std::string>> listed_alternatives(const Manifest* m, const std::string& shown,
                                                                     Baseline& b) {
  std::vector<std::pair<std::string, std::string>> listed;
  b.program = m->program;
  // Either sign is enough: a recorded stop or an exit status other than 0. Alternatives completed
  // before the stop are still used.
  b.stopped = m->stop.has_value() || m->exit_status != 0;
  for (const ManifestAlternative& a : m->alternatives) {
    if (a.status != "completed") continue;
    const std::string trip_ends = export_name(a.area, a.yralt, "trip_ends.csv");
    // The file list is searched first so that a completed alternative without trip ends costs a
    // note and not the whole comparison; read_trip_ends would throw for it.
    if (std::none_of(m->files.begin(), m->files.end(), [&](const ManifestFile& f) { return f.path == trip_ends; })) {
      b.notes.push_back("The baseline's alternative " + a.area + " " + a.yralt + " has no trip ends in " + shown +
                        ": it is left out.");
      continue;
    }
    listed.push_back({a.area, a.yralt});
  }
  return listed;
}

// Without a manifest: the alternatives whose trip ends the directory holds, by name.
std::vector<std::pair<std::string, std::string>> named_alternatives(const fs::path& dir) {
  std::vector<std::pair<std::string, std::string>> found;
  const std::string suffix = "_trip_ends.csv";
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // The name must be 6 + 14 = 20 characters long: in "XY_35A_trip_ends.csv" the area is
    // characters 0 and 1, an underscore is at 2, the year and alternative are 3 to 5, and the
    // suffix starts at 6. The length test comes first and keeps name[2] within the name.
    if (name.size() == 6 + suffix.size() && name[2] == '_' && name.compare(6, suffix.size(), suffix) == 0)
      found.push_back({name.substr(0, 2), name.substr(3, 3)});
  }
  // A directory is listed in no particular order. Sorting by area and then code makes the result
  // repeatable, which matters because the pairing may take the first alternative of an area as the
  // base.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

Baseline read_baseline(const fs::path& dir, const std::string& shown, const std::string& this_program) {
  Baseline b;
  b.shown = shown;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) throw Diagnostic(shown + ": the baseline is not a directory");
  std::vector<std::pair<std::string, std::string>> listed;
  Reader reader(dir, b);
  // Declared outside the branch because the reader keeps a pointer to its file list, which is used
  // by the loop over the alternatives below.
  Manifest manifest;
  if (fs::exists(dir / "manifest.json", ec)) {
    manifest = baseline_manifest(reader, shown, b);
    // Set only after the manifest itself has been read, and before any table is, so that each
    // table is checked.
    reader.listing(&manifest.files);
    listed = listed_alternatives(&manifest, shown, b);
  } else {
    listed = named_alternatives(dir);
    b.notes.push_back("The baseline " + shown + " has no manifest.json: its alternatives are taken from the names of "
                      "its trip-end files.");
  }
  for (const auto& [area, yralt] : listed) {
    AlternativeResults a;
    a.area = area;
    a.yralt = yralt;
    a.program = b.program;
    read_trip_ends(reader, shown, a);
    const bool inputs = read_zone_inputs(dir, reader, shown, a);
    if (!inputs)
      b.notes.push_back("The baseline's alternative " + area + " " + yralt +
                        " has no zone inputs (zone_inputs.csv): the change of the inputs is not known.");
    b.alternatives.push_back(std::move(a));
    // Pushed together with the alternative: the two vectors share one index, and the input changes
    // look up has_inputs by the number of the base.
    b.has_inputs.push_back(inputs);
  }
  // Without a manifest the program is unknown, and no difference is claimed.
  if (!b.program.empty() && b.program != this_program)
    b.notes.push_back("The baseline was written by " + b.program + ", this run by " + this_program +
                      ": a change may come from the program as well as from the inputs.");
  if (b.stopped)
    b.notes.push_back("The run that wrote the baseline did not complete: only its completed alternatives are compared.");
  return b;
}

ManifestBaseline manifest_baseline(const Baseline& b) { return ManifestBaseline{b.shown, b.run_id, b.started, b.files}; }

}  // namespace mirab65::exports
