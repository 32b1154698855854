// Small text helpers for building input records and reading output files in tests.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace mirab65::testing {

// A whole number right-aligned in `width` columns, as an Iw field holds it.
inline std::string num(long v, int width) {
  char b[32];
  std::snprintf(b, sizeof b, "%*ld", width, v);
  return b;
}

inline std::string blanks(size_t n) { return std::string(n, ' '); }

// The lines of a file written with CR LF line ends, without the line ends; a last line without
// one is marked.
inline std::vector<std::string> crlf_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      lines.push_back(text.substr(pos) + "<no CR LF>");
      break;
    }
    lines.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  return lines;
}

// The lines of a text split at each line feed, without it; a carriage return before it stays.
inline std::vector<std::string> lf_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(pos, nl - pos));
    pos = nl + 1;
  }
  return lines;
}

// True when every line of `err` is a warning of the input checker (an empty text has none).
inline bool only_warnings(const std::string& err) {
  for (const std::string& line : lf_lines(err))
    if (line.rfind("mirab65: warning: ", 0) != 0) return false;
  return true;
}

}  // namespace mirab65::testing
