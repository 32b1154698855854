// Files for today's tools beside the legacy ones (--export): per alternative, its trip ends,
// household cells, auto deck, zero-auto productions and school trips as CSV tables, the school
// trips as an OMX matrix file, and a JSON summary.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/table.h"
#include "export/directory.h"
#include "results/results.h"
#include "export/sha256.h"
#include "model/alternative.h"
#include "model/balance_tables.h"
#include "model/report_tables.h"

namespace mirab65 {

struct State;

namespace exports {

// The results of the alternative just run, from the state after its last step.
AlternativeResults collect(const State& s);

// The names of the input files an alternative reads, in the order its steps read them; the
// optional auto ownership file among them.
std::vector<std::string> alternative_input_names(const std::string& area, const AltFiles& files);

// The formats beside the CSV tables that a build may lack.
struct Formats {
  bool omx = false;   // the school trips as an OMX file (HDF5 library)
  bool json = false;  // the summary as JSON (JSON library)
  // Those built into this program.
  static Formats built_in();
};

// The finished tables that the household, zero-auto and school trip files are written from, read
// only: the zones' cells and households (done by the stratification, and changed by no later step:
// the household table is written from them while the later steps run), the zero-auto productions
// (done by the trip step) and the school trip records (done by the school step).
struct ExportTables {
  std::string area, yralt;
  int zonesi = 0, zonesa = 0, zone1 = 0;
  const Table<float, 3>& ZONEW;  // worker-cell percentages by zone, cell and children class
  const Table<float, 3>& ZONEP;  // person-cell percentages
  const Table<int, 1>& HH0C;     // households without children by zone
  const Table<int, 1>& HHWC;     // households with children
  const std::vector<SchoolTables::Trip>& TRIPS;  // the public school trip records
  const Table<double, 2>& ZAP;   // zero-auto productions by combined zone and purpose
  const std::vector<DeckRecord>& DECK;  // the auto deck's records (done by the last step)
  static ExportTables of(const State& s);
};

// The files of one alternative, each under a temporary name in the export directory and renamed to
// its own name once all are complete: an alternative that stops leaves none of its files. The
// household table, by far the largest, is written on a thread of its own from the end of the
// stratification (`stratified`), while the later steps run; the others once the alternative has
// ended (`finish`), one after the other on the calling thread. A file that cannot be written is a
// Diagnostic naming it, out of `finish`.
class AlternativeWriter {
 public:
  AlternativeWriter(ExportDirectory& dir, Formats formats);
  // Unless `finish` has completed (the alternative stopped, or one of its files failed): waits for
  // the household table's thread and removes every file begun.
  ~AlternativeWriter();
  AlternativeWriter(const AlternativeWriter&) = delete;
  AlternativeWriter& operator=(const AlternativeWriter&) = delete;

  // The stratification is done: the household table is begun, on a thread of its own.
  void stratified(const ExportTables& t);
  // The alternative has ended: its other files are written, the household table waited for (begun
  // now where `stratified` was not called), and all of them renamed.
  void finish(const ExportTables& t, const AlternativeResults& r, std::vector<std::string>& warnings);

 private:
  // Writes one of the alternative's files under its temporary name (noted as begun) and adds it,
  // complete, to `sealed`.
  void write(const AlternativeResults& r, std::string_view what, std::vector<ManifestFile>& sealed,
             const std::function<FileDigest(const std::filesystem::path&, const std::string&)>& write_file);

  ExportDirectory& dir_;
  Formats formats_;
  std::future<FileDigest> households_;  // the household table's thread, begun by `stratified`
  std::vector<std::string> started_;  // the names of the files begun, all removed unless finish completes
};

// The environment variable that, in tests, makes the writer wait before it renames the files of
// an alternative: "YRALT:FILE" waits at the alternative YRALT, having made FILE, until the
// process is ended.
inline constexpr const char* kTestPauseVariable = "MIRAB65_TEST_EXPORT_PAUSE";

// Writes the alternative's files, named AREA_YRALT_*, into `dir` (each under a temporary name,
// then renamed; no manifest). A file that cannot be written
// is a Diagnostic naming it; a part this build cannot write (OMX files without HDF5) leaves one
// line in `warnings` and the other files are written.
void write_alternative(const ExportTables& t, const AlternativeResults& r, const std::filesystem::path& dir,
                       std::vector<std::string>& warnings);
// The same with the formats given: those left out are each one line in `warnings`.
void write_alternative(const ExportTables& t, const AlternativeResults& r, const std::filesystem::path& dir,
                       std::vector<std::string>& warnings, const Formats& formats);

// The name of one of an alternative's files: the area code, "_", the year/alternative code, "_"
// and `what` ("trip_ends.csv"), the codes as they stand, blanks included (as in the legacy names
// hhcells<area>.txt and GEN<area>.OUT), so that every alternative of a run has names of its own.
std::string export_name(const std::string& area, const std::string& yralt, std::string_view what);

// Appends a field to a CSV row: as it is, or in double quotes with every quote doubled where it
// holds a comma, a double quote, CR or LF (RFC 4180).
void append_csv_field(std::string& row, std::string_view text);

// School types 1-3 as the exports name them (element 0 unused).
inline constexpr std::array<std::string_view, 4> kSchoolTypes = {"", "grade", "middle", "high"};

// The files of write_alternative, one function each, writing the file `name` in `dir` (replacing
// any file of that name) and returning its size and SHA-256, taken as it is written; a file that
// cannot be written is a Diagnostic naming it.
FileDigest write_trip_ends(const AlternativeResults& r, const std::filesystem::path& dir, const std::string& name);
// The inputs of every internal zone: households, persons, workers, vehicles, employment.
FileDigest write_zone_inputs(const AlternativeResults& r, const std::filesystem::path& dir, const std::string& name);
FileDigest write_households(const ExportTables& t, const std::filesystem::path& dir, const std::string& name);
FileDigest write_auto_ownership(const ExportTables& t, const std::filesystem::path& dir, const std::string& name);
FileDigest write_zero_auto(const ExportTables& t, const std::filesystem::path& dir, const std::string& name);
FileDigest write_school_trips(const ExportTables& t, const std::filesystem::path& dir, const std::string& name);
// The OMX file (only where omx::available()), `shown` the name that warnings give it. A school
// trip whose school zone lies outside 1 to ZONESA has no cell in the matrices: one line in
// `warnings` says how many were left out.
FileDigest write_school_matrices(const ExportTables& t, const std::filesystem::path& dir, const std::string& name,
                                 const std::string& shown, std::vector<std::string>& warnings);
// The JSON file (only where Formats::built_in().json).
FileDigest write_summary(const AlternativeResults& r, const std::filesystem::path& dir, const std::string& name);

// The summary as JSON text (lines end with LF here; the file's with CR LF). Empty when the
// program was built without the JSON library.
std::string summary_json(const AlternativeResults& r);

}  // namespace exports
}  // namespace mirab65
