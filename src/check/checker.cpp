// The input checker.
#include "check.h"

#include <ostream>

namespace mirab65::check {

std::string Finding::text() const {
  std::string place = file.empty() ? "" : file + (line > 0 ? ":" + std::to_string(line) : "") + ": ";
  return "mirab65: warning: " + place + message;
}

int Report::in_file(const std::string& name) const {
  int n = 0;
  for (const Finding& f : findings)
    if (f.file == name) n += f.count;
  return n;
}

Report check_inputs(const std::filesystem::path&, const std::string&) { return Report{}; }

void print(const Report& report, std::ostream& err) {
  for (const Finding& f : report.findings) err << f.text() << '\n';
}

}  // namespace mirab65::check
