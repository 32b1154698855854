// The quick reading of a reference-zone record's 176 counts: which lines it takes, the counts it
// gives, and the same answer from every path this machine has.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "input/reference_counts.h"

namespace mirab65 {
namespace {

// A count field is ten columns wide, and this is the usual form of zero: nine blanks and the
// digit.
constexpr const char* kZero = "         0";

// A record whose counts are "         0" except the fields given (0-based position, text).
std::string line(const std::map<int, std::string>& fields, size_t cut = 0) {
  // The text before the counts is 30 characters long, so count k starts at offset 30 + 10k and a
  // full line has 1790 characters. A replacement field has to be ten characters too, or the counts
  // after it move.
  std::string s = std::string(25, ' ') + " 0001";
  for (int k = 0; k < 176; ++k) {
    auto it = fields.find(k);
    s += it == fields.end() ? kZero : it->second;
  }
  return s.substr(0, s.size() - cut);
}

using Found = std::vector<std::pair<int, int32_t>>;  // the counts that are not 0

// Only the first c.n entries are taken, in the order the reader stored them; a reader that listed
// the right counts in another order would fail the comparison.
Found found(const NonZeroCounts& c) {
  Found f;
  for (int i = 0; i < c.n; ++i) f.emplace_back(c.field[i], c.value[i]);
  return f;
}

using Reader = bool (*)(std::string_view, NonZeroCounts&);

// The portable reader and the chosen one are in every build, and the SSE2 reader joins them where
// the compiler targets it. Both tests go through this list, so a new path is covered once it is
// added here.
std::vector<std::pair<const char*, Reader>> readers() {
  std::vector<std::pair<const char*, Reader>> r{{"portable", read_plain_reference_counts_portable},
                                                {"chosen", read_plain_reference_counts}};
#if defined(__SSE2__)
  r.emplace_back("sse2", read_plain_reference_counts_sse2);
#endif
  return r;
}

struct Case {
  const char* what;
  std::string text;
  bool plain;
  Found counts;  // when plain
};

TEST(ReferenceCounts, EachPathTakesPlainCountsAndRefusesEverythingElse) {
  // A plain field has blanks followed by digits, with the digits in its last eight columns: "
  // 12345678" is taken while "0000000009" is refused in spite of its small value. Blank fields and
  // zeros written with more digits are accepted but not listed. A line one character short is
  // refused, whereas text after the last count is ignored.
  const Case cases[] = {
      {"all zeros", line({}), true, {}},
      {"one and two digits", line({{0, "         7"}, {5, "        42"}, {6, "        10"}, {7, "         3"}, {15, "        20"}, {61, "        80"},
            {175, "        99"}}),
       true, {{0, 7}, {5, 42}, {6, 10}, {7, 3}, {15, 20}, {61, 80}, {175, 99}}},
      {"a count across two blocks of 16 columns", line({{6, "      4321"}, {14, "        55"}}), true, {{6, 4321}, {14, 55}}},
      {"long counts beside short ones", line({{8, "  12345678"}, {9, "         1"}, {87, "       100"}}), true,
       {{8, 12345678}, {9, 1}, {87, 100}}},
      {"zeros written otherwise", line({{3, "          "}, {4, "        00"}, {12, "  00000000"}}), true, {}},
      {"text after the last count", line({{175, "         2"}}) + "  99 more", true, {{175, 2}}},
      {"a short line", line({}, 1), false, {}},
      {"a minus sign", line({{20, "        -5"}}), false, {}},
      {"a plus sign", line({{21, "        +3"}}), false, {}},
      {"a tab", line({{22, "\t        1"}}), false, {}},
      {"a tab in a zero's place", line({{23, "        \t0"}}), false, {}},
      {"digits before blanks", line({{30, "5         "}}), false, {}},
      {"a blank among digits", line({{31, "    1 2   "}}), false, {}},
      {"a blank among zeros", line({{32, "       0 0"}}), false, {}},
      {"a digit in the first two columns", line({{33, "0000000009"}}), false, {}},
      {"a digit far from a zero's last column", line({{34, "1        0"}}), false, {}},
      {"a letter", line({{175, "        1x"}}), false, {}},
  };
  for (const auto& [name, read] : readers())
    for (const Case& c : cases) {
      // A fresh result for each reader keeps one path's counts from hiding what another failed to
      // store. After a refusal the contents are not looked at.
      NonZeroCounts out;
      EXPECT_EQ(read(c.text, out), c.plain) << name << ": " << c.what;
      if (c.plain) {
        EXPECT_EQ(found(out), c.counts) << name << ": " << c.what;
      }
    }
}

// Lines of random fields, mostly plain counts and now and then anything else, give the same
// answer and the same counts from every path.
TEST(ReferenceCounts, EveryPathAgreesOnRandomLines) {
  // The order matters to the picks below: entries 3 to 8 are plain fields, and entries 9 to 18 are
  // the odd ones, of which "        00" is still plain.
  const char* const forms[] = {kZero,        kZero,        kZero,        "         5", "        37", "        40",
                               "       250", "  87654321", "          ", "        00", "        -1", " 123456789", "5         ",
                               "    1 2   ", "       0 0", "\t         ", "1        0", "         a", "        1\t"};
  // The fixed seed gives the same 3000 lines on every run and platform, so a failing line number
  // can be reproduced.
  std::mt19937 random(65);
  for (int n = 0; n < 3000; ++n) {
    std::map<int, std::string> fields;
    // With 0 the line has plain fields only. With 3, each field has 1 chance in 400 of an odd
    // form, about 0.44 per line over 176 fields, so accepted and refused lines both stay common.
    const int odd = static_cast<int>(random() % 4);  // lines with fewer odd fields are plain more often
    for (int k = 0; k < 176; ++k) {
      const size_t pick = random() % 40;
      // About 7 fields in 40 get a plain form other than the usual zero; fields not put in the map
      // keep that zero.
      if (pick < 7) fields[k] = forms[3 + pick % 6];
      else if (pick < 7 + static_cast<size_t>(odd) && random() % 30 == 0) fields[k] = forms[9 + random() % 10];
    }
    const std::string text = line(fields);
    NonZeroCounts expected;
    // The portable reader sets the expected answer, and the table of cases above is what checks
    // that reader itself.
    const bool plain = read_plain_reference_counts_portable(text, expected);
    for (const auto& [name, read] : readers()) {
      NonZeroCounts out;
      // Fatal, so the first disagreement ends the test with the whole line printed instead of
      // repeating for thousands of lines.
      ASSERT_EQ(read(text, out), plain) << name << " on line " << n << ": " << text;
      if (plain) {
        ASSERT_EQ(found(out), found(expected)) << name << " on line " << n << ": " << text;
      }
    }
  }
}

}  // namespace
}  // namespace mirab65
