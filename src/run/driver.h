// The run driver: start-up, every alternative of the run control file, the closing line; and the
// command line that leads to it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace mirab65 {

// What a run does beside the legacy steps; none of it changes the console, a legacy file or the
// exit status of the run.
struct RunOptions {
  bool check = true;                   // the input checker first, its findings as warnings on `err`
  std::filesystem::path export_dir;    // --export: where the exports and the summary page go; empty: none
  std::vector<std::string> command_line;  // the arguments after the program's name, for the manifest
};

// The whole run in `dir` with the command-line arguments `args` that name the run control file.
// Returns the exit status: 0 success, 1 fatal stop, 2 run-time diagnostic.
int run(const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out, std::ostream& err,
        const RunOptions& options = {});

// The input checker alone (--check): every finding on `err`, the closing count on `out`. Writes
// no file. Returns 0 when it found nothing, 1 otherwise.
int check_only(const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out,
               std::ostream& err);

// The program as the command line calls it from the directory `cwd`: the options, then the run.
// Returns the exit status; 2 also for a command line it does not understand.
int run_command_line(const std::vector<std::string>& args, const std::filesystem::path& cwd, std::ostream& out,
                     std::ostream& err);

}  // namespace mirab65
