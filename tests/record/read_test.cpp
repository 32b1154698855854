// Reading fixed-column records: integer and real fields and the record reader.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "record/read.h"
#include "../support/diagnostic.h"

namespace mirab65 {
namespace {

using testing::diagnostic_of;

// The line is 7 rather than 1, so a message that ignored the given place would not match.
const Where kWhere{"DATA.TXT", 7};

// ---------------------------------------------------------------------------------------------
// Integer fields

TEST(IntegerField, BlanksAreIgnoredAndASignOrBlankFieldIsZero) {
  struct Case {
    const char* field;
    int32_t value;
  };
  // Blanks drop out wherever they stand, so " 1 2" is 12 and "- 5 " is -5. Both ends of the 32-bit
  // range are accepted, and the lower one has a magnitude one larger than the upper. Leading zeros
  // do not count towards overflow, however many there are.
  const Case cases[] = {
      {"  42", 42},
      {" 1 2", 12},
      {"1 2 ", 12},
      {" -12", -12},
      {"  +7", 7},
      {"- 5 ", -5},
      {"-  0", 0},
      {"0007", 7},
      {"", 0},
      {"    ", 0},
      {"   -", 0},
      {" +  ", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"00000000000000000012", 12},
  };
  for (const auto& c : cases) EXPECT_EQ(read_int_field(c.field, kWhere, 1), c.value) << "'" << c.field << "'";
}

TEST(IntegerField, AnythingButSignAndDigitsOrAValueBeyond32BitsIsAConversionError) {
  struct Case {
    const char* field;
    const char* what;
  };
  // A sign may stand only once and before the digits, and a tab is not a blank. 4294967297 is 2^32
  // + 1, which would wrap round to 1 if the range were checked only after cutting to 32 bits; the
  // long run of nines passes 64 bits as well.
  const Case cases[] = {
      {"  l2", "is not a whole number"},
      {" 1.0", "is not a whole number"},
      {"  1-", "is not a whole number"},
      {" --1", "is not a whole number"},
      {" +-1", "is not a whole number"},
      {"1 -2", "is not a whole number"},
      {" 1E3", "is not a whole number"},
      {" 1\t2", "is not a whole number"},
      {"2147483648", "does not fit a 32-bit integer"},
      {"-2147483649", "does not fit a 32-bit integer"},
      {"4294967296", "does not fit a 32-bit integer"},
      {"4294967297", "does not fit a 32-bit integer"},
      {"-4294967296", "does not fit a 32-bit integer"},
      {"99999999999999999999999", "does not fit a 32-bit integer"},
  };
  for (const auto& c : cases) {
    std::string d = diagnostic_of([&] { read_int_field(c.field, kWhere, 1); });
    EXPECT_NE(d.find(c.what), std::string::npos) << "'" << c.field << "': " << d;
  }
}

// ---------------------------------------------------------------------------------------------
// Real fields

TEST(RealField, ImpliedDecimalsApplyOnlyWithoutAWrittenPoint) {
  struct Case {
    const char* field;
    int decimals;
    float value;
  };
  // The layout's decimals shift the digits: 1234 with two decimals is 12.34, and with ten it is
  // 1.234e-7, so they may exceed the digits present. A point turns this off even with no digit
  // behind it, as in "12.".
  const Case cases[] = {
      {"  12.5", 2, 12.5f},
      {"  1250", 2, 12.5f},
      {"  1234", 2, 12.34f},
      {"   150", 1, 15.0f},
      {"   150", 0, 150.0f},
      {"  1234", 10, 1.234e-7f},
      {"  12.", 2, 12.0f},
      {"   .5", 3, 0.5f},
      {" -.25", 0, -0.25f},
      {" -1.5", 1, -1.5f},
      {" -0012", 2, -0.12f},
      {"1 2 5", 1, 12.5f},
      {" 1 . 5", 3, 1.5f},
      {"      ", 2, 0.0f},
      {"", 2, 0.0f},
      {"     -", 2, 0.0f},
      {"  +   ", 2, 0.0f},
      {"0.1", 0, 0.1f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(read_real_field(c.field, c.decimals, kWhere, 1), c.value) << "'" << c.field << "' d=" << c.decimals;
}

TEST(RealField, ExponentsWithEOrDOrASignAndScaledByDecimalsWithoutAPoint) {
  struct Case {
    const char* field;
    int decimals;
    float value;
  };
  // A sign after the digits starts an exponent without any letter, so "1.5-2" is 0.015 and not a
  // subtraction. "15D-1" with two decimals goes from 15 to 0.15 and then to 0.015. A zero stays
  // zero under an exponent that would be too large for other digits.
  const Case cases[] = {
      {"1.5E2", 3, 150.0f},
      {"1.5e2", 3, 150.0f},
      {"1.5D2", 3, 150.0f},
      {"1.5d-2", 3, 0.015f},
      {"1.5E+2", 3, 150.0f},
      {"1.5E-2", 3, 0.015f},
      {"1.5+2", 3, 150.0f},
      {"1.5-2", 3, 0.015f},
      {"-1.5-2", 3, -0.015f},
      {"1.E2", 5, 100.0f},
      {".5E1", 5, 5.0f},
      // Without a point the digits are first scaled by the decimals, then by the exponent.
      {"15E2", 1, 150.0f},
      {"15+2", 1, 150.0f},
      {"15E2", 0, 1500.0f},
      {"15D-1", 2, 0.015f},
      {" 1 . 5 E 1", 0, 15.0f},
      {"0E99999", 0, 0.0f},
  };
  for (const auto& c : cases)
    EXPECT_EQ(read_real_field(c.field, c.decimals, kWhere, 1), c.value) << "'" << c.field << "' d=" << c.decimals;
}

TEST(RealField, DecimalTextIsRoundedOnceToTheNearestFloatTiesToEven) {
  struct Case {
    const char* field;
    float value;
  };
  // Above 2^24 floats are 2 apart. 16777217 ties between 16777216 and 16777218 and takes the even
  // neighbour below, while 16777219 ties upwards to 16777220. Any excess over the tie, such as the
  // .000001, must round up, so digits far to the right cannot be dropped.
  const Case cases[] = {
      // 2^24 + 1 and 2^24 + 3 lie halfway between two floats.
      {"16777217", 16777216.0f},
      {"16777219", 16777220.0f},
      {"16777217.000001", 16777218.0f},
      // 1 + 2^-24 is halfway between 1 and the next float; the even one is 1.
      {"1.000000059604644775390625", 1.0f},
      {"1.000000059604644775390624", 1.0f},
      // Just above that midpoint: a reading through double would land on the midpoint and
      // round down, the correct result rounds up.
      {"1.00000005960464477539062500000001", 0x1.000002p0f},
      // 1 + 3 x 2^-24: halfway, the even neighbour is above.
      {"1.000000178813934326171875", 0x1.000004p0f},
      {"3.4028235E38", FLT_MAX},
      // Below the midpoint between the largest float and 2^128.
      {"3.4028235677E38", FLT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(read_real_field(c.field, 0, kWhere, 1), c.value) << c.field;
}

TEST(RealField, ResultsBelowTheSmallestNormalFloatBecomeZero) {
  struct Case {
    const char* field;
    float value;
  };
  // 1.1754942E-38 lies just under FLT_MIN and becomes zero, although a float could hold it as a
  // subnormal. 1.1754944E-38 rounds to FLT_MIN itself and is kept. As -0.0f equals 0.0f, the
  // negative case does not fix the sign of the zero.
  const Case cases[] = {
      {"1E-40", 0.0f},
      {"-1E-40", 0.0f},
      {"1.0E-38", 0.0f},
      {"1.1754942E-38", 0.0f},
      {"1E-45", 0.0f},
      {"1E-400", 0.0f},
      {"1.1754944E-38", FLT_MIN},
      {"1.2E-38", 1.2e-38f},
  };
  for (const auto& c : cases) EXPECT_EQ(read_real_field(c.field, 0, kWhere, 1), c.value) << c.field;
}

TEST(RealField, MalformedOrTooLargeTextIsAConversionError) {
  struct Case {
    const char* field;
    const char* what;
  };
  // INF, NAN and 0X10 are forms strtod would take, but a field refuses them. An exponent mark
  // needs digits after it and a number before it. 3.4028235678E38 lies just past the midpoint
  // between FLT_MAX and 2^128, so it is an error, where a last digit of 7 still rounds down to
  // FLT_MAX.
  const Case cases[] = {
      {"  12a", "is not a number"},
      {"1.2.3", "is not a number"},
      {"1,5", "is not a number"},
      {"1.5E", "is not a number"},
      {"1.5E+", "is not a number"},
      {"1.5E2.0", "is not a number"},
      {"1.5EE2", "is not a number"},
      {"E5", "is not a number"},
      {"--1", "is not a number"},
      {"INF", "is not a number"},
      {"NAN", "is not a number"},
      {"0X10", "is not a number"},
      {"1E39", "is too large"},
      {"-1E39", "is too large"},
      {"3.5E38", "is too large"},
      {"3.4028235678E38", "is too large"},
      {"1E400", "is too large"},
      {"1E99999999", "is too large"},
  };
  for (const auto& c : cases) {
    std::string d = diagnostic_of([&] { read_real_field(c.field, 0, kWhere, 1); });
    EXPECT_NE(d.find(c.what), std::string::npos) << "'" << c.field << "': " << d;
  }
}

// ---------------------------------------------------------------------------------------------
// Records

TEST(RecordReader, ShortLinesReadAsPaddedAndColumnsBeyondTheLayoutAreIgnored) {
  Record rec;
  // The four characters fill the two I2 fields. The other fields lie past the end of the line and
  // read as if it went on in blanks: text is blank and numbers are zero.
  parse_record(Layout("I2,I2,A5,F6.2,I3"), "1234", rec, kWhere);
  EXPECT_EQ(rec.i(0), 12);
  EXPECT_EQ(rec.i(1), 34);
  EXPECT_EQ(rec.a(2), "     ");
  EXPECT_EQ(rec.f(3), 0.0f);
  EXPECT_EQ(rec.i(4), 0);

  parse_record(Layout("I2"), "12xyz", rec, kWhere);
  EXPECT_EQ(rec.i(0), 12);

  parse_record(Layout("A30"), "0123456789", rec, kWhere);
  EXPECT_EQ(rec.a(0), "0123456789" + std::string(20, ' '));
}

TEST(RecordReader, SkipsAndRepeatsPlaceEachFieldInItsColumns) {
  Record rec;
  // The fields fall in columns 2-4, 5-8, 9-10, 12-13 and 15-18. The second I2 holds "4 ", whose
  // trailing blank does not turn it into 40, and the F4.1 reads 1234 as 123.4. Skips take columns
  // but no place in the record, hence a size of 5.
  parse_record(Layout("1X,I3,I4,2(I2,1X),F4.1"), "x  1   2 3 4  1234", rec, kWhere);
  EXPECT_EQ(rec.size(), 5u);
  EXPECT_EQ(rec.i(0), 1);
  EXPECT_EQ(rec.i(1), 2);
  EXPECT_EQ(rec.i(2), 3);
  EXPECT_EQ(rec.i(3), 4);
  EXPECT_EQ(rec.f(4), 123.4f);
}

TEST(RecordReader, TextFieldWiderThanTheVariableKeepsItsRightmostCharacters) {
  struct Case {
    const char* layout;
    const char* line;
    size_t len;
    const char* text;
  };
  // The length passed to a() stands for the variable's size, apart from the field's width. A5 into
  // three characters keeps "CDE"; A2 into four gives "AB" with blanks added on the right.
  const Case cases[] = {
      {"A5", "ABCDE", 3, "CDE"},
      {"A3", "ABCDE", 3, "ABC"},
      {"A2", "ABCDE", 4, "AB  "},
      {"A8", "ALT2", 8, "ALT2    "},
      {"1X,A8", " FILEIN", 8, "FILEIN  "},
      {"A3", "", 3, "   "},
  };
  Record rec;
  for (const auto& c : cases) {
    parse_record(Layout(c.layout), c.line, rec, kWhere);
    EXPECT_EQ(rec.a(0, c.len), c.text) << c.layout << " '" << c.line << "'";
  }
}

TEST(RecordReader, SlashTakesTheNextFieldsFromTheNextLine) {
  Record rec;
  // Columns start again at 1 after each slash, while the value index runs on across lines. What is
  // left of the first line, "xxx", is not read.
  parse_record(Layout("I3,/,2X,I3,/,A2"), std::vector<std::string_view>{"  1xxx", "    2", "AB"}, rec, kWhere);
  EXPECT_EQ(rec.i(0), 1);
  EXPECT_EQ(rec.i(1), 2);
  EXPECT_EQ(rec.a(2), "AB");
}

TEST(RecordReader, ConversionErrorNamesFileLineColumnsAndTheTextFound) {
  struct Case {
    const char* layout;
    std::vector<std::string_view> lines;
    const char* message;
  };
  const Case cases[] = {
      {"3I6", {"     1    22    l2"}, "DATA.TXT:7: columns 13-18: '    l2' is not a whole number"},
      {"5X,I1", {"     x"}, "DATA.TXT:7: column 6: 'x' is not a whole number"},
      {"A4,F6.2", {"NAME  12,5"}, "DATA.TXT:7: columns 5-10: '  12,5' is not a number"},
      {"I2,/,I3", {"12", "  ?"}, "DATA.TXT:8: columns 1-3: '  ?' is not a whole number"},
      // A field cut short by the end of the line is still named by its own columns.
      {"I6", {"  1x"}, "DATA.TXT:7: columns 1-6: '  1x  ' is not a whole number"},
      {"I2", {"\x01" "2"}, "DATA.TXT:7: columns 1-2: '\\x012' is not a whole number"},
  };
  Record rec;
  for (const auto& c : cases)
    EXPECT_EQ(diagnostic_of([&] { parse_record(Layout(c.layout), c.lines, rec, kWhere); }), c.message) << c.layout;
}

// Layouts put together at random, read from lines of blanks, digits, signs, points and stray
// characters cut at random lengths, take the values (or stop with the message) that reading each
// field at its own columns gives.
TEST(RecordReader, RandomLayoutsReadEachFieldAtItsColumns) {
  // The fixed seed gives the same layouts and lines on each run, so a mismatch can be repeated.
  std::mt19937 rng(23);
  const char* pieces[] = {"I1", "I3", "I6", "I10", "F4.1", "F6.2", "F8.0", "A1", "A5", "2X", "'AB'", "/", "3I2"};
  const char alphabet[] = "       0123456789-+.x";
  // Hexadecimal output shows each bit of the value, so two floats that differ slightly, or zeros
  // of different sign, give different text.
  const auto exact = [](float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%a ", static_cast<double>(f));
    return std::string(buf);
  };
  Record rec;
  for (int n = 0; n < 5000; ++n) {
    std::string notation;
    const int items = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < items; ++k) notation += std::string(k ? "," : "") + pieces[rng() % std::size(pieces)];
    const Layout layout(notation);
    // A layout with two slashes needs three lines.
    std::vector<std::string> texts(static_cast<size_t>(layout.slash_count()) + 1);
    // The length is drawn once for each line, from 0 to 23, so lines are often shorter than the
    // layout and some are empty. The array's closing null is left out of the draw.
    for (auto& t : texts)
      for (size_t len = rng() % 24; t.size() < len;) t += alphabet[rng() % (sizeof alphabet - 1)];
    // The views point into texts, which must stay unchanged until the record has been parsed.
    const std::vector<std::string_view> lines(texts.begin(), texts.end());
    // Each field by itself, at the columns its items place it in.
    std::string expected, got;
    // A field that fails replaces the values gathered so far with its message. The reader must
    // therefore stop at the same first bad field with the same words to match.
    try {
      size_t line = 0, column = 0;
      Where here = kWhere;
      for (const auto& it : layout.items()) {
        if (it.kind == Layout::Kind::Slash) {
          // The place moves on with the line, so that a message from a later line carries the
          // number the reader should give.
          ++line, column = 0, ++here.line;
          continue;
        }
        const auto width = static_cast<size_t>(it.width);
        if (Layout::is_value(it.kind)) {
          // substr throws when it starts beyond the end of the string, so a field past the end of
          // a short line is taken as empty instead.
          std::string text = column < texts[line].size() ? texts[line].substr(column, width) : std::string();
          // A field cut off by the end of the line is padded to its full width, since messages
          // quote it that way. One wholly past the end stays empty, which reads as zero or blank
          // text.
          if (!text.empty()) text.resize(width, ' ');
          const int first = static_cast<int>(column) + 1;
          if (it.kind == Layout::Kind::Int) expected += std::to_string(read_int_field(text, here, first));
          if (it.kind == Layout::Kind::Real) expected += exact(read_real_field(text, it.decimals, here, first));
          if (it.kind == Layout::Kind::Text) expected += "[" + text + std::string(width - text.size(), ' ') + "]";
        }
        // Skips and literals move the column just as fields do; a literal's own text is not
        // compared with the line.
        column += width;
      }
    } catch (const Diagnostic& d) {
      expected = d.what();
    }
    try {
      parse_record(layout, lines, rec, kWhere);
      // The record numbers only values, so k moves on just for integer, real and text items and
      // not for each item of the layout.
      size_t k = 0;
      for (const auto& it : layout.items()) {
        if (it.kind == Layout::Kind::Int) got += std::to_string(rec.i(k++));
        if (it.kind == Layout::Kind::Real) got += exact(rec.f(k++));
        if (it.kind == Layout::Kind::Text) got += "[" + std::string(rec.a(k++)) + "]";
      }
    } catch (const Diagnostic& d) {
      got = d.what();
    }
    ASSERT_EQ(got, expected) << notation;
  }
}

}  // namespace
}  // namespace mirab65
