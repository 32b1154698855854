// A fuzz target for one input file: the fuzzed bytes replace that file of the small region,
// every other file stays valid, and the operation that reads the file runs on the prepared
// state. Each target says which file, what runs once before the first input, and what runs for
// each input; file_target.cpp holds the fuzzer's entry point.
#pragma once

#include "harness.h"

namespace mirab65::fuzz {

struct FileTarget {
  const char* file;
  void (*prepare)(Scratch&);
  void (*read)(Scratch&);
};

// Defined by each target.
const FileTarget& file_target();

inline void nothing(Scratch&) {}

}  // namespace mirab65::fuzz
