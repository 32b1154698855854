// The version of the program and the features built into it: what --version prints, and the
// line that the exports and the summary page carry.
#pragma once

#include <string>

namespace mirab65 {

// The text of --version: the version line, then one line per optional feature; each line ends
// with a line feed.
std::string version_text();
// Its first line, without the line feed ("mirab65 1.1.0 (...)").
std::string version_line();

}  // namespace mirab65
