// What differs between the systems the program runs on: files, the clock, the floating-point unit.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace mirab65::platform {

// Opens a file with one of C's fopen modes ("rb", "wb"). The whole path is passed to the system
// as it is, so a directory whose name has letters outside the local code page still works.
std::FILE* open_file(const std::filesystem::path& file, const char* mode);

bool file_exists(const std::filesystem::path& dir, const std::string& name);
// Deletes the file if it is there.
void remove_file(const std::filesystem::path& dir, const std::string& name);

struct LocalTime {
  int hour, minute, second, month, day, year;
};
LocalTime local_time();

// Results too small to be normal single-precision numbers become zero (and such inputs are
// taken as zero), as the model's arithmetic expects.
void enable_flush_to_zero();

}  // namespace mirab65::platform
