// Copies of the example region for the input checker's tests, the edits that make slips in them,
// and what the checker's lines on standard error must hold.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../support/example_region.h"
#include "../support/run_program.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65::check_test {

namespace fs = std::filesystem;
using testing::lf_lines;
using testing::RunResult;
using testing::run_program;
using testing::TempDir;

// A copy of the example region.
struct Region {
  TempDir dir;
  Region() { testing::copy_example_region(dir.path()); }
  // Changes the lines of a file (its lines end with LF).
  void edit(const std::string& name, const std::function<void(std::vector<std::string>&)>& change) const {
    std::vector<std::string> lines = lf_lines(dir.get(name));
    change(lines);
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    dir.put(name, text);
  }
  // Every file of the directory with its contents, the report's clock line aside.
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> all;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string name = e.path().filename().string();
      std::string text = dir.get(name);
      if (name.rfind("GEN", 0) == 0) {
        std::vector<std::string> lines = lf_lines(text);
        if (lines.size() > 19) lines[18] = "(clock)";
        text.clear();
        for (const auto& l : lines) text += l + "\n";
      }
      all[name] = text;
    }
    return all;
  }
};

using Edit = std::function<void(const Region&)>;

// Replaces line n (from 1) of a file.
inline Edit set_line(const char* name, size_t n, std::string text) {
  return [=](const Region& r) { r.edit(name, [&](std::vector<std::string>& l) { l.at(n - 1) = text; }); };
}
inline Edit change_line(const char* name, size_t n, std::function<void(std::string&)> change) {
  return [=](const Region& r) { r.edit(name, [&](std::vector<std::string>& l) { change(l.at(n - 1)); }); };
}

// Every line of a file changed by `change`.
inline Edit every_line(const char* name, std::function<void(std::string&)> change, char type = 0) {
  return [=](const Region& r) {
    r.edit(name, [&](std::vector<std::string>& lines) {
      for (std::string& l : lines)
        if (!type || (!l.empty() && l[0] == type)) change(l);
    });
  };
}


// Whether every line of `err` is a warning or a note.
inline bool warnings_and_notes(const std::string& err) {
  for (const std::string& line : lf_lines(err))
    if (line.rfind("mirab65: warning: ", 0) != 0 && line.rfind("mirab65: note: ", 0) != 0) return false;
  return true;
}

// Whether one line of `err` is a warning holding `want` right after "mirab65: warning: ".
inline bool warned(const std::string& err, const std::string& want) {
  for (const std::string& line : lf_lines(err))
    if (line.rfind("mirab65: warning: " + want, 0) == 0) return true;
  return false;
}

// Whether one line of `err` is a note holding `want` right after "mirab65: note: ".
inline bool noted(const std::string& err, const std::string& want) {
  for (const std::string& line : lf_lines(err))
    if (line.rfind("mirab65: note: " + want, 0) == 0) return true;
  return false;
}


}  // namespace mirab65::check_test
