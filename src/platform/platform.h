// What differs between the systems the program runs on: the command line, files, the clock, the
// floating-point unit.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

// Marks a function that the compiler builds twice, for processors with AVX2 and for the others,
// the one to run chosen when the program starts (x86-64 Linux, g++ or clang). Not under
// ThreadSanitizer, whose run-time is not ready when that choice is made.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define MIRAB65_THREAD_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define MIRAB65_THREAD_SANITIZER 1
#endif
#if defined(__x86_64__) && defined(__linux__) && defined(__GNUC__) && !defined(MIRAB65_THREAD_SANITIZER)
#define MIRAB65_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define MIRAB65_AVX2_CLONES
#endif

namespace mirab65::platform {

// The command-line arguments after the program name. On Windows they are read from the wide
// command line and held in UTF-8, so a file name in any script survives; elsewhere they are
// argv's bytes.
std::vector<std::string> arguments(int argc, char** argv);

// File names are those of arguments(): UTF-8 on Windows, bytes elsewhere.
// The path a name or directory given that way stands for.
std::filesystem::path path_of(const std::string& name);
// Opens the file with one of C's fopen modes ("rb", "wb"); null when it cannot.
std::FILE* open_file(const std::filesystem::path& dir, const std::string& name, const char* mode);
bool file_exists(const std::filesystem::path& dir, const std::string& name);
// Deletes the file if it is there.
void remove_file(const std::filesystem::path& dir, const std::string& name);

struct LocalTime {
  int hour, minute, second, month, day, year;
};
LocalTime local_time();
// The local date and time now as ISO 8601 with the offset from UTC: "2026-03-05T14:07:09+01:00".
std::string iso8601_now();

// Standard output takes the program's line feeds as they are written: on Windows it would
// otherwise turn each into CR LF, and console lines end with LF on every system.
void plain_line_feeds_on_stdout();

// Sets up the heap for a run that touches its tables once: one region, kept between the steps,
// backed by large pages where the system offers them. Each first touch of a small page is a trap
// into the kernel, which costs more than the work done on the page. Changes no result.
void prepare_memory();
// The part of prepare_memory that a program embedding the run (the Python package) takes once:
// freed blocks kept for the next run rather than handed back to the system, so that a run does
// not pay the first touch of every page again. The heap's arenas and pages stay the program's.
void keep_freed_memory();

// Blocks of zero bytes for large tables, from one region of fresh pages that is backed by large
// pages where the system offers them: nothing needs clearing, and a page is paid for only when
// first touched. nullptr when the region is used up or this system or build has none; the caller
// then takes the C library's memory.
void* fresh_zeroed_block(size_t bytes);
// Gives a block of fresh_zeroed_block back to the system; false when `p` is not one of them.
bool release_fresh_block(void* p, size_t bytes);

// Results too small to be normal single-precision numbers become zero (and such inputs are
// taken as zero), as the model's arithmetic expects.
void enable_flush_to_zero();
// The calling thread's floating-point mode, to be put back where a run ends in a thread that goes
// on (a program that embeds the run).
unsigned floating_point_mode();
void restore_floating_point_mode(unsigned mode);

}  // namespace mirab65::platform
