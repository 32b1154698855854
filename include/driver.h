// The run driver: start-up, every alternative of the run control file, the closing line.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace mirab65 {

// The whole run in `dir` with the command-line arguments `args` that name the run control file.
// Returns the exit status: 0 success, 1 fatal stop, 2 run-time diagnostic.
int run(const std::vector<std::string>& args, const std::filesystem::path& dir, std::ostream& out, std::ostream& err);

}  // namespace mirab65
