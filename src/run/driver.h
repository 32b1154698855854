// The run driver: start-up, every alternative of the run control file, the closing line; and the
// command line that leads to it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace mirab65 {

class RunObserver;

// What a run does beside the legacy steps; none of it changes the console, a legacy file or the
// exit status of the run (but for `strict`, which asks for that).
struct RunOptions {
  bool check = true;                   // the input checker first, its findings as warnings on `err`
  std::filesystem::path export_dir;    // --export: where the exports and the summary page go; empty: none
  std::vector<std::string> command_line;  // the arguments after the program's name, for the manifest
  std::filesystem::path baseline_dir;  // --baseline: an earlier run's export directory to compare with; empty: none
  std::string baseline_shown;          // the same as the command line gave it
  std::filesystem::path zones_layer;   // --zones: the zone layer of the maps; empty: none
  std::string zones_shown;             // the same as the command line gave it
  std::string zone_field = "zone";     // --zone-field: the layer's attribute of zone numbers
  // --strict: a run that completes with warnings of the checker or errors of a school step ends
  // with exit status 3 in place of 0.
  bool strict = false;
  // Told of the run's named points (a program that embeds the run); null: none.
  RunObserver* observer = nullptr;
};

// The whole run in `dir` with the command-line arguments `args` that name the run control file.
// Returns the exit status: 0 success, 1 fatal stop, 2 run-time diagnostic; 3 for a completed run
// with warnings under `strict`.
int run(const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out, std::ostream& err,
        const RunOptions& options = {});

// The input checker alone (--check): every finding on `err`, the closing count on `out`; with
// `json`, every finding as one JSON document on `out` alone. Writes no file. Returns 0 when it
// warned of nothing (notes do not count), 1 otherwise.
int check_only(const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out,
               std::ostream& err, bool json = false);

// The program as the command line calls it from the directory `cwd`: the options, then the run.
// Returns the exit status; 2 also for a command line it does not understand.
int run_command_line(const std::vector<std::string>& args, const std::filesystem::path& cwd, std::ostream& out,
                     std::ostream& err, RunObserver* observer = nullptr);

}  // namespace mirab65
