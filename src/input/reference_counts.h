// The 176 household counts of a reference-zone record (ten columns each, from column 31), read
// the quick way when every field is a plain right-aligned number.
#pragma once

#include <cstdint>
#include <string_view>

namespace mirab65 {

// The counts of one record that are not 0, in column order: the field's position (0-175) and
// its value.
struct NonZeroCounts {
  static constexpr int kFields = 176;
  int n = 0;
  uint8_t field[kFields];
  int32_t value[kFields];
};

// Reads the counts of `line` when every field holds blanks followed by digits (the first two
// columns blank, at most eight digits) and the line is long enough. False otherwise: the caller
// then reads the line with the record reader, which takes every field by the general rules.
// Uses the fastest path this machine has.
bool read_plain_reference_counts(std::string_view line, NonZeroCounts& out);

// The paths themselves, which give the same answer and the same counts for every line: one that
// runs on any machine, and one that compares sixteen columns at a time with the text of zero
// counts (on x86-64 machines, which all have SSE2).
bool read_plain_reference_counts_portable(std::string_view line, NonZeroCounts& out);
#if defined(__SSE2__)
bool read_plain_reference_counts_sse2(std::string_view line, NonZeroCounts& out);
#endif

}  // namespace mirab65
