// STP60 on a reference-zone household file of regional size: 4000 reference zones with one to
// three records each (about 15 MB of 1790-column lines), sorted by reference number and in
// reverse order. A reverse-sorted file must cost about as much as a sorted one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "input/input.h"
#include "record/text.h"
#include "model/state.h"
#include "../tests/support/temp_dir.h"

namespace {

using mirab65::testing::TempDir;

constexpr int kReferenceZones = 4000;

struct Files {
  TempDir dir;
  std::string sorted_name = "STP60SO.SYN";
  std::string reverse_name = "STP60RE.SYN";
  size_t bytes = 0;

  Files() {
    std::mt19937 rng(7);
    std::vector<std::string> records;  // in increasing reference number
    char field[16];
    for (int number = 1; number <= kReferenceZones; ++number) {
      int count = 1 + static_cast<int>(rng() % 3);
      for (int r = 0; r < count; ++r) {
        std::string line(25, ' ');
        std::snprintf(field, sizeof field, "%5d", number);
        line += field;
        for (int k = 1; k <= 176; ++k) {
          unsigned v = rng() % 10 < 4 ? rng() % 250 : 0;
          std::snprintf(field, sizeof field, "%10u", v);
          line += field;
        }
        records.push_back(line + "\n");
      }
    }
    std::string sorted, reverse;
    for (const auto& r : records) sorted += r;
    for (auto it = records.rbegin(); it != records.rend(); ++it) reverse += *it;
    dir.put(sorted_name, sorted);
    dir.put(reverse_name, reverse);
    bytes = sorted.size();
  }
};

Files& files() {
  static Files f;
  return f;
}

void BM_STP60(benchmark::State& state, bool reverse) {
  Files& f = files();
  std::ostringstream console;
  auto s = std::make_unique<mirab65::State>(f.dir.path(), console);
  s->files.FSTP60 = mirab65::pad(reverse ? f.reverse_name : f.sorted_name, 12);
  for (auto _ : state) mirab65::STP60(*s);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.bytes));
}

BENCHMARK_CAPTURE(BM_STP60, sorted, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_STP60, reverse_sorted, true)->Unit(benchmark::kMillisecond);

}  // namespace
