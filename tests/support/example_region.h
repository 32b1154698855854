// The example region of examples/region: where it is, the names of its input files, and a copy
// of them for a test to run or edit.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace mirab65::testing {

inline std::filesystem::path example_region_dir() {
  return std::filesystem::path(MIRAB65_SOURCE_DIR) / "examples" / "region";
}

// The region's input files in name order: every file but its description.
inline std::vector<std::string> example_inputs() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(example_region_dir()))
    if (e.is_regular_file() && e.path().filename() != "README.md") names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Copies every input file of the region into `to`, which is made when missing.
inline void copy_example_region(const std::filesystem::path& to) {
  std::filesystem::create_directories(to);
  for (const auto& name : example_inputs()) std::filesystem::copy_file(example_region_dir() / name, to / name);
}

}  // namespace mirab65::testing
