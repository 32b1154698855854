// Text helpers of the readers and writers.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace mirab65 {

// Blank-padded or cut to len.
inline std::string pad(std::string_view s, size_t len) {
  std::string out(s.substr(0, std::min(s.size(), len)));
  out.resize(len, ' ');
  return out;
}

// In lower case (ASCII letters only).
inline std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Without trailing blanks.
inline std::string_view trim_right(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

}  // namespace mirab65
