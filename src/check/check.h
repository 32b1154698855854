// The input checker: reads every input of every alternative of a run control file before the
// run and reports what the reading rules would turn into a silent wrong result.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace mirab65 {
class ReferenceHandoff;
}

namespace mirab65::check {

// One finding: where, and what was found and what the run will do with it.
struct Finding {
  std::string file;  // the file it concerns; empty when it concerns the run control as a whole
  long line = 0;     // the line it concerns; 0 for the whole file
  std::string kind;  // a short key of its kind, e.g. "tab" or "blank-line"
  std::string message;
  int count = 1;  // how many it stands for: more than 1 for the line that counts those left out
  // A note: worth a look (a value unusual for the region, a gap in a list the run fills by design,
  // something the run handles by design and reports itself); it counts for no exit status. Each
  // kind is a warning or a note (findings.h: kinds()).
  bool note = false;
  // The alternative whose inputs it concerns, as "XY_35A"; empty where it concerns the run as a
  // whole, or a file that several alternatives read.
  std::string alternative = {};
  const char* severity() const { return note ? "note" : "warning"; }
  // The line: "mirab65: warning: FILE:LINE: message" (FILE: alone for line 0), "mirab65: note: ..."
  // for a note.
  std::string text() const;
};

// What the checker found: the findings to show, at most a few of one kind per file, each kind
// cut short followed by a finding that says how many more there are; and how many there are in
// all.
struct Report {
  std::vector<Finding> findings;
  std::vector<Finding> all;  // every finding, none cut short, in the order found
  int total = 0;  // the warnings
  int notes = 0;  // the notes
  // Of the total, the warnings in the file `name`.
  int in_file(const std::string& name) const;
};

// How the checker goes about its reading.
struct CheckOptions {
  // Each reference-zone file (by far the largest input) scanned on a thread of its own while the
  // other files are checked; false where the checker itself runs beside the run.
  bool reference_threads = true;
  // The run's own reading of a reference-zone file, taken in place of a scan of that file (which
  // the checker makes itself where the run gives the reading up).
  ReferenceHandoff* reference = nullptr;
};

// Reads every input of every alternative of the run control file `control` in `dir`, as the run
// would read it, and reports what it finds. Reads only; never stops or throws for a fault of the
// inputs: a file it cannot read is a finding too.
Report check_inputs(const std::filesystem::path& dir, const std::string& control, const CheckOptions& options = {});

// The findings, one line each, on `err`: the warnings, and the notes where `notes` (--check).
void print(const Report& report, std::ostream& err, bool notes);

// Whether this build writes the findings as JSON (it needs nlohmann-json).
bool json_available();
// Every finding, none cut short, as one JSON document on `out` (--check --format json):
// {"findings": [{"file", "line" (null for a whole file), "severity" ("warning" or "note"), "kind",
// "alternative" ("XY_35A" or null), "message"}], "warnings": N, "notes": N}. Writes nothing
// where the build has no JSON writer.
void print_json(const Report& report, std::ostream& out);

}  // namespace mirab65::check
