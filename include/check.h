// The input checker: reads every input of every alternative of a run control file before the
// run and reports what the reading rules would turn into a silent wrong result.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace mirab65::check {

// One finding: where, and what was found and what the run will do with it.
struct Finding {
  std::string file;  // the file it concerns; empty when it concerns the run control as a whole
  long line = 0;     // the line it concerns; 0 for the whole file
  std::string kind;  // a short key of its kind, e.g. "tab" or "blank-line"
  std::string message;
  // The warning line: "mirab65: warning: FILE:LINE: message" (FILE: alone for line 0).
  std::string text() const;
};

struct Report {
  std::vector<Finding> findings;  // in the order found, at most a few of one kind per file
  int more = 0;                   // findings left out of the list (counted in its summary lines)
  int count() const { return static_cast<int>(findings.size()) + more; }
};

}  // namespace mirab65::check
