// The manifest of an export directory (manifest.json): which run wrote the directory, how that run
// ended, what each alternative of its run control file came to, and every file it read and wrote
// there, each with its size and SHA-256. Written last by every run with --export; read back by a
// later run, to remove what an earlier run wrote and this one does not, and to compare with it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace mirab65::exports {

// A file of the run: an input it read (`path` as the run opened it, relative to its working
// directory) or a file it wrote into the export directory (`path` relative to that directory).
struct ManifestFile {
  std::string path;
  std::uintmax_t bytes = 0;
  std::string sha256;  // 64 lower-case hexadecimal digits
};

// A finding of the input checker in the inputs of an alternative.
struct ManifestFinding {
  std::string file;  // the file it concerns
  long line = 0;     // 0: the file as a whole
  std::string message;
  int count = 1;     // more than 1 for a line that stands for several findings left out
};

// An error the school step listed in the school error file.
struct ManifestSchoolError {
  std::string file;             // the school error file
  int zone = 0, school_zone = 0;  // the zone and school zone concerned; 0 where none
  std::string message;          // the error file's line
};

struct ManifestAlternative {
  std::string area, yralt;  // as they stand in the run control file, blanks included
  std::string status;       // "completed", "stopped" or "not run"
  std::vector<ManifestFinding> findings;
  std::vector<ManifestSchoolError> school_errors;
};

// An alternative that completed and the base it was compared with (changes_by_zone.csv).
struct ManifestComparison {
  std::string alternative;  // AREA_YRALT, as in the tables
  std::string base;         // as in the tables' `base` column ("baseline:XY_35A" for an earlier run's); empty: none
  std::string kind;         // "run" (an alternative of this run) or "baseline" (--baseline); empty: none
  std::string reason;       // how the base was chosen, or why there is none
};

// The earlier run's export directory compared with (--baseline), and what was read from it.
struct ManifestBaseline {
  std::string directory;  // as the command line gave it
  std::string run_id;     // the run that wrote it, from its manifest; empty: not known (no manifest)
  std::string started;    // when that run started, from its manifest; empty: not known
  std::vector<ManifestFile> files;  // every file read from it, `path` relative to it, in the order read
};

struct ManifestStop {
  // The alternative in hand when the run stopped; empty when the run stopped before the first.
  std::string area, yralt;
  std::vector<std::string> message;  // the lines of the stop message, as the run printed them
};

struct Manifest {
  std::string run_id;                     // unique to the run
  std::string started, finished;          // ISO 8601 local time with its offset from UTC
  std::string program;                    // the program's version line
  std::vector<std::string> command_line;  // "mirab65" and the arguments, one element each
  int exit_status = 0;
  std::optional<ManifestStop> stop;       // none when the run did not stop
  std::vector<ManifestAlternative> alternatives;  // every alternative of the run control file, in order
  std::vector<ManifestComparison> comparisons;    // every alternative that completed, in run order
  std::optional<ManifestBaseline> baseline;       // none without --baseline
  std::vector<ManifestFile> inputs;       // every input file the run read, in the order first read
  std::vector<ManifestFile> files;        // every file the run wrote into the directory, in the order written
};

// The file name of the manifest in an export directory.
inline constexpr const char* kManifestName = "manifest.json";

// Whether this build reads and writes manifests (the JSON library is built in).
bool manifests_available();

// The manifest as JSON text, keys in the order of `Manifest` (lines end with LF). Empty when the
// program was built without the JSON library.
std::string manifest_json(const Manifest& m);

// Reads the manifest an earlier run left in the export directory `dir`. None when there is no
// manifest.json there (or this build has no JSON library); a manifest that cannot be read, or
// that does not have the form above, is a Diagnostic naming it.
std::optional<Manifest> read_manifest(const std::filesystem::path& dir);

// The same from the text of a manifest; `name` names it in a Diagnostic.
Manifest parse_manifest(const std::string& text, const std::string& name);

}  // namespace mirab65::exports
