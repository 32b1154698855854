// Fields over whole ranges of values: reals read as the nearest float, F fields written as
// printf rounds them, and the quick reading of right-aligned integer fields agreeing with the
// general rules (or declining the field).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "record/read.h"
#include "record/write.h"

using namespace mirab65;

namespace {

const Where kWhere{"DATA.TXT", 1};

std::string printf_fixed(double v, int width, int decimals) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
  return buf;
}

// The F field by its definition: printf's digits, the zero before the point left out when
// there is no room for it, asterisks when it still does not fit.
std::string expected_field(double v, int width, int decimals) {
  std::string s = printf_fixed(v, 0, decimals);
  if (decimals == 0) s += '.';
  if (static_cast<int>(s.size()) > width) {
    size_t zero = s[0] == '-' ? 1 : 0;
    if (s.size() > zero + 1 && s[zero] == '0' && s[zero + 1] == '.') s.erase(zero, 1);
  }
  if (static_cast<int>(s.size()) > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(static_cast<size_t>(width) - s.size(), ' ') + s;
}

}  // namespace

TEST(FieldConversion, RealFieldsWithAndWithoutAPointReadAsTheNearestFloat) {
  std::mt19937_64 rng(7);
  for (int n = 0; n < 200000; ++n) {
    // Up to nine digits, at most six decimals, sometimes negative.
    const uint64_t digits = n < 100000 ? static_cast<uint64_t>(n) : rng() % 1000000000;
    const int decimals = static_cast<int>(rng() % 7);
    const bool negative = rng() % 4 == 0;
    std::string text = std::to_string(digits);
    char expect_text[64];
    std::snprintf(expect_text, sizeof expect_text, "%s%se-%d", negative ? "-" : "", text.c_str(), decimals);
    const float expected = std::strtof(expect_text, nullptr);
    // Implied decimals: the digits alone, right-aligned.
    char implied_text[16];
    std::snprintf(implied_text, sizeof implied_text, "%12s", ((negative ? "-" : "") + text).c_str());
    const std::string implied = implied_text;
    ASSERT_EQ(read_real_field(implied, decimals, kWhere, 1), expected) << "'" << implied << "' d=" << decimals;
    // A written point overrides the layout's decimals.
    std::string padded = text;
    if (padded.size() <= static_cast<size_t>(decimals)) padded = std::string(static_cast<size_t>(decimals) + 1 - padded.size(), '0') + padded;
    const size_t whole = padded.size() - static_cast<size_t>(decimals);
    const std::string pointed = std::string(negative ? "-" : "") + padded.substr(0, whole) + "." + padded.substr(whole);
    ASSERT_EQ(read_real_field(pointed, 3, kWhere, 1), expected) << "'" << pointed << "'";
  }
}

TEST(FieldConversion, FieldsOfFloatsAreWrittenAsPrintfRoundsThem) {
  std::mt19937 rng(11);
  auto check = [](float f, int width, int decimals) {
    ASSERT_EQ(format_real(f, width, decimals), expected_field(f, width, decimals))
        << std::hexfloat << f << " F" << width << "." << decimals;
  };
  // Exact halves of the last decimal round to even; percentages as the work files hold them;
  // values whose units come near 2^52, where the writer changes its arithmetic.
  for (float f : {0.125f, 0.375f, 2.5f, 0.5f, 1.5f, -0.125f, -2.5f, 0.0f, -0.0f, 99.995f, 100.0f, 0.005f, 1e-30f, -1e-30f,
                  3.4e38f, 16777216.0f, 123456.789f, 8388607.5f, -4194303.25f, 0x1p52f, 0x1.fffffep51f, -0x1p53f,
                  0x1.fffffep51f / 1e9f, 0x1p52f / 1e6f, 0x1.2a05f2p32f, 1e-45f})
    for (int decimals = 0; decimals <= 9; ++decimals)
      for (int width : {1, 4, 6, 8, 12, 20, 60}) check(f, width, decimals);
  // Ratios of counts, as the reference-zone percentages are made.
  for (int count = 0; count <= 3000; count += 7)
    for (int total : {1, 3, 7, 97, 1000, 2999}) {
      float f = static_cast<float>(count) * 100.0f / static_cast<float>(total);
      check(f, 6, 2);
      check(f, 6, 1);
      check(f, 8, 2);
    }
  // Any float bit pattern (NaN and infinity apart).
  for (int n = 0; n < 300000; ++n) {
    uint32_t bits = rng();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f)) continue;
    check(f, static_cast<int>(1 + rng() % 30), static_cast<int>(rng() % 10));
  }
}

// What a read of a written field gives, worked out without the text, agrees bit for bit with the
// writer and the reader's quick conversion wherever it answers, and it answers for the usual
// percentages.
TEST(FieldConversion, ReadBackOfAWrittenRealFieldAgreesWithWritingAndReading) {
  std::mt19937 rng(5);
  auto check = [](float f, int width, int decimals) {
    float direct = 0;
    if (!real_field_read_back(f, width, decimals, direct)) return false;
    const std::string text = format_real(f, width, decimals);
    float read = 0;
    EXPECT_TRUE(read_plain_real_fields(text, 0, width, decimals, 1, &read)) << "'" << text << "'";
    uint32_t a, b;
    std::memcpy(&a, &direct, 4);
    std::memcpy(&b, &read, 4);
    EXPECT_EQ(a, b) << std::hexfloat << f << " F" << width << "." << decimals << " '" << text << "'";
    return true;
  };
  for (float f : {0.125f, 0.375f, 2.5f, -0.125f, 0.0f, -0.0f, -0.001f, 99.995f, 100.0f, 999.994f, 999.996f, -99.99f,
                  -100.0f, 0.5f, 16777216.0f, 1e-30f})
    for (int decimals = 0; decimals <= 9; ++decimals)
      for (int width : {1, 2, 4, 6, 8, 12}) check(f, width, decimals);
  for (int count = -300; count <= 1000; count += 7)
    for (int total : {1, 3, 7, 97, 1000, 2999}) {
      const float f = static_cast<float>(count) * 100.0f / static_cast<float>(total);
      EXPECT_TRUE(check(f, 10, 2));
      if (f > -99.99f && f < 999.99f) {
        EXPECT_TRUE(check(f, 6, 2));
      }
    }
  for (int n = 0; n < 200000; ++n) {
    uint32_t bits = rng();
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (!std::isfinite(f)) continue;
    check(f, static_cast<int>(1 + rng() % 12), static_cast<int>(rng() % 10));
  }
}

// The read-back of a whole run of values gives each value's single read-back, and declines the
// run when any one of them declines.
TEST(FieldConversion, ReadBackOfARunOfFieldsAgreesWithEachFieldsReadBack) {
  std::mt19937 rng(9);
  auto check = [](std::span<const float> v, int width, int decimals) {
    std::vector<float> run(v.size()), single(v.size());
    bool all = true;
    for (size_t n = 0; n < v.size(); ++n) all = real_field_read_back(v[n], width, decimals, single[n]) && all;
    ASSERT_EQ(real_fields_read_back(v, width, decimals, run.data()), all) << "F" << width << "." << decimals << " " << std::hexfloat << v[0] << " " << v.back();
    if (all) ASSERT_EQ(std::memcmp(run.data(), single.data(), v.size() * sizeof(float)), 0) << "F" << width << "." << decimals;
  };
  const float edges[] = {0.125f, 0.375f, 2.5f, -0.125f, 0.0f, -0.0f, -0.001f, -0.005f, 99.995f, 100.0f, 999.994f,
                         999.995f, 999.996f, -99.99f, -99.995f, -100.0f, 16777216.0f, 167772.16f, 167772.17f, 1e-30f,
                         NAN, INFINITY, -INFINITY};
  for (float f : edges)
    for (int decimals = 0; decimals <= 9; ++decimals)
      for (int width : {1, 2, 4, 6, 8, 10, 12}) {
        check(std::span<const float>(&f, 1), width, decimals);
        const float pair[2] = {1.25f, f};
        check(pair, width, decimals);
      }
  std::vector<float> v(56);
  for (int n = 0; n < 20000; ++n) {
    const bool percentages = n % 2 == 0;
    for (float& f : v) {
      if (percentages) {
        f = static_cast<float>(rng() % 3001) * 100.0f / static_cast<float>(1 + rng() % 3000);
      } else {
        const uint32_t bits = rng();
        std::memcpy(&f, &bits, sizeof f);
      }
    }
    check(v, percentages ? 6 : static_cast<int>(1 + rng() % 12), percentages ? 2 : static_cast<int>(rng() % 10));
    if (percentages) check(std::span<const float>(v.data(), 1 + rng() % 56), 6, 2);
  }
}

TEST(FieldConversion, DoublesThatAreNoFloatsAreWrittenAsPrintfRoundsThem) {
  for (double v : {0.1, 2.675, 1.0 / 3.0, -1234567.891, 1e15 + 0.5, 0.045})
    for (int decimals = 0; decimals <= 6; ++decimals)
      EXPECT_EQ(format_real(v, 14, decimals), expected_field(v, 14, decimals)) << v << " d=" << decimals;
}

TEST(FieldConversion, QuickIntegerFieldsAgreeWithTheRecordReaderOrDecline) {
  const char* const fields[] = {"         0", "         7", "   1234567", "1234567890", " 123456789", "      -  5",
                                "       1 2", "        -5", "        +5", "          ", "    12    ", "       12x",
                                "  99999999", "  00000042", " 999999999", "9999999999"};
  for (int width : {10, 6}) {
    for (const char* f : fields) {
      std::string field = std::string(f).substr(10 - static_cast<size_t>(width));
      std::string line = "ab" + field + field;
      int32_t out[2] = {-1, -1};
      bool quick = read_plain_int_fields(line, 2, width, 2, out);
      int32_t v = 0;
      bool ok = true;
      try {
        v = read_int_field(field, kWhere, 3);
      } catch (const Diagnostic&) {
        ok = false;
      }
      if (quick) {
        ASSERT_TRUE(ok) << "'" << field << "' read quickly but is an error";
        EXPECT_EQ(out[0], v) << "'" << field << "'";
        EXPECT_EQ(out[1], v) << "'" << field << "'";
      }
    }
  }
  // Every right-aligned count of up to eight digits is read quickly.
  for (int32_t v : {0, 1, 9, 10, 99, 100, 12345678, 99999999}) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%10d", v);
    int32_t out = -1;
    ASSERT_TRUE(read_plain_int_fields(buf, 0, 10, 1, &out)) << buf;
    EXPECT_EQ(out, v);
  }
  // Runs of zero counts among others, in lines of any number of fields: each field as the
  // record reader reads it, and a field that is no plain count declines the line.
  const char* const counts[] = {"         0", "         0", "         7", "         0", "         0", "         0",
                                "         0", "         0", "   1234567", "         0", "         0", "         0",
                                "         0", "         0", "         0", "         0", "         0", "        12"};
  for (size_t n = 0; n <= std::size(counts); ++n) {
    std::string line = "x";
    for (size_t k = 0; k < n; ++k) line += counts[k];
    int32_t got[std::size(counts)];
    ASSERT_TRUE(read_plain_int_fields(line, 1, 10, static_cast<int>(n), got)) << n;
    for (size_t k = 0; k < n; ++k) EXPECT_EQ(got[k], read_int_field(counts[k], kWhere, 1)) << n << " " << k;
    for (const char* odd : {"        00", "0         ", "        0 ", "         x"}) {
      for (size_t at = 0; at < n; ++at) {
        std::string bad = line;
        bad.replace(1 + 10 * at, 10, odd);
        int32_t v = 0;
        bool ok = true;
        try {
          v = read_int_field(odd, kWhere, 1);
        } catch (const Diagnostic&) {
          ok = false;
        }
        if (read_plain_int_fields(bad, 1, 10, static_cast<int>(n), got)) {
          ASSERT_TRUE(ok) << odd;
          EXPECT_EQ(got[at], v) << odd;
        }
      }
    }
  }
  // A line too short for the fields is left to the record reader.
  int32_t out[3];
  EXPECT_FALSE(read_plain_int_fields("         1         2", 0, 10, 3, out));
}

TEST(FieldConversion, IntegerFieldsAreWrittenAsPrintfWritesThemOrAsAsterisks) {
  std::mt19937_64 rng(3);
  auto check = [](int64_t v, int width) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*lld", width, static_cast<long long>(v));
    std::string expected = static_cast<int>(std::strlen(buf)) > width ? std::string(static_cast<size_t>(width), '*') : buf;
    ASSERT_EQ(format_int(v, width), expected) << v << " I" << width;
  };
  for (int64_t v : {int64_t{0}, int64_t{9}, int64_t{10}, int64_t{99}, int64_t{100}, int64_t{-1}, int64_t{-10}, int64_t{-100},
                    INT64_MAX, INT64_MIN + 1, int64_t{2147483647}, int64_t{-2147483647} - 1})
    for (int width = 1; width <= 21; ++width) check(v, width);
  for (int n = 0; n < 100000; ++n) {
    int64_t v = static_cast<int64_t>(rng() >> (rng() % 64));
    if (n % 2) v = -v;
    check(v, static_cast<int>(1 + rng() % 21));
  }
}
