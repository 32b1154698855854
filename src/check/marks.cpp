// A UTF-8 byte-order mark at the start of an input, as some Windows editors save a file: the
// reading rules take its three bytes as three characters of the first line.
#include <cstdio>
#include <string>

#include "check/inputs.h"
#include "platform/platform.h"

namespace mirab65::check {

bool check_mark(Findings& out, const std::filesystem::path& dir, const std::string& name, MarkReading reading,
                const std::string& effect) {
  std::FILE* f = platform::open_file(dir, name, "rb");
  if (!f) return false;
  char head[80];
  const size_t n = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (n < 3 || std::string(head, 3) != "\xEF\xBB\xBF") return false;
  // The first line as it would read without the mark.
  std::string first(head + 3, n - 3);
  first = first.substr(0, first.find_first_of("\r\n"));
  const char type = first.empty() ? ' ' : first[0];
  const bool passed = (reading == MarkReading::typed && std::string("PAOVDpaovd").find(type) == std::string::npos) ||
                      (reading == MarkReading::stations && type != '4') ||
                      (reading == MarkReading::keys && type != ' ');
  const std::string mark =
      "the file begins with a UTF-8 byte-order mark (the three bytes EF BB BF that some Windows editors write at the "
      "start of a file): the run reads them as three characters at the start of line 1, ";
  const std::string remedy = "; save the file without it (as \"UTF-8 without BOM\", or ANSI)";
  if (passed)
    out.add(name, 1, "bom-passed", mark + "a line it passes over here, so nothing is lost" + remedy);
  else
    out.add(name, 1, "bom", mark + effect + remedy);
  return true;
}

}  // namespace mirab65::check
