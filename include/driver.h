// The run driver: start-up, every alternative of the run control file, the closing line; and the
// command line that leads to it.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace mirab65 {

// The whole run in `dir` with the command-line arguments `args` that name the run control file.
// Returns the exit status: 0 success, 1 fatal stop, 2 run-time diagnostic.
int run(const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

// The program as the command line calls it from the directory `cwd`: the options, then the run.
// Returns the exit status; 2 also for a command line it does not understand.
int run_command_line(const std::vector<std::string>& args, const std::filesystem::path& cwd, std::ostream& out,
                     std::ostream& err);

}  // namespace mirab65
