// The record reader and writer of the fixed-column files, the free-form line writer and the two
// line sinks (console and output file).
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fixedio.h"
#include "../support/temp_dir.h"

namespace mirab65 {
namespace {

using testing::TempDir;

// The layout as a compact list of its expanded items, e.g. "1X A8 'lit' / I3".
std::string describe(const Layout& layout) {
  // Repeat counts and groups are already unrolled in the items, so the text shows one entry per
  // field: "2A4" comes out as "A4 A4".
  std::string out;
  for (const auto& it : layout.items()) {
    if (!out.empty()) out += ' ';
    switch (it.kind) {
      case Layout::Kind::Int: out += "I" + std::to_string(it.width); break;
      case Layout::Kind::Real: out += "F" + std::to_string(it.width) + "." + std::to_string(it.decimals); break;
      case Layout::Kind::Text: out += "A" + std::to_string(it.width); break;
      case Layout::Kind::Skip: out += std::to_string(it.width) + "X"; break;
      // The stored literal has lost its outer quotes and has each doubled quote reduced to one, so
      // a literal made of a single quote is shown as three quotes in a row.
      case Layout::Kind::Literal: out += "'" + it.literal + "'"; break;
      case Layout::Kind::Slash: out += "/"; break;
    }
  }
  return out;
}

// The text of the diagnostic that `f` ends with, or "" when it ends normally.
std::string diagnostic_of(const std::function<void()>& f) {
  // Only a Diagnostic is caught. A std::logic_error from a bad layout passes through and fails the
  // test, so a programming error is not mistaken for a report about the data. An empty result
  // makes the callers' comparisons fail, as they look for message text.
  try {
    f();
  } catch (const Diagnostic& d) {
    return d.what();
  }
  return "";
}

const Where kWhere{"DATA.TXT", 7};

// ---------------------------------------------------------------------------------------------
// Layout notation

TEST(LayoutNotation, ExpandsRepeatCountsGroupsLiteralsAndSlashes) {
  struct Case {
    const char* notation;
    const char* items;
  };
  // A number before X is the width of one skip, so "3X" stays a single item, while "2(3X)" is two
  // skips. Commas may be left out beside a slash, each slash is an item of its own, and blanks and
  // lower case make no difference outside a literal.
  const Case cases[] = {
      {"I6", "I6"},
      {"F4.1", "F4.1"},
      {"A25", "A25"},
      {"1X,A8", "1X A8"},
      {"3X", "3X"},
      {"X", "1X"},
      {"1X,I3,I4,5I6", "1X I3 I4 I6 I6 I6 I6 I6"},
      {"3F6.2", "F6.2 F6.2 F6.2"},
      {"2A4", "A4 A4"},
      {"2(I6,3I3)", "I6 I3 I3 I3 I6 I3 I3 I3"},
      {"2(I1,2(A1,1X))", "I1 A1 1X A1 1X I1 A1 1X A1 1X"},
      {"2(3X)", "3X 3X"},
      {"' |   ',A2,'   |'", "' |   ' A2 '   |'"},
      {"'IT''S'", "'IT'S'"},
      {"''''", "'''"},
      {"'A, B (C) / D'", "'A, B (C) / D'"},
      {"/", "/"},
      {"/,1X,'TITLE',/,/", "/ 1X 'TITLE' / /"},
      {"I3/I4", "I3 / I4"},
      {"I3//I4", "I3 / / I4"},
      {"'A'/'B'", "'A' / 'B'"},
      {"i4,f6.2,a2,2x", "I4 F6.2 A2 2X"},
      {" I4 , F6.2 ", "I4 F6.2"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(Layout(c.notation)), c.items) << c.notation;
}

TEST(LayoutNotation, CountsTheValueFieldsAfterExpansion) {
  // Two groups of one I6 and twelve I3 give 2 x 13 = 26. Literals, skips and slashes hold no value
  // and are not counted.
  EXPECT_EQ(Layout("2(I6,12I3)").value_count(), 26);
  EXPECT_EQ(Layout("1X,'A',/,A3,F4.1").value_count(), 2);
  EXPECT_EQ(Layout("/").value_count(), 0);
}

TEST(LayoutNotation, MalformedNotationIsAProgrammingError) {
  // Layouts are written in the program and not read from data, so a bad one throws
  // std::logic_error rather than a Diagnostic. The list includes a letter without a width, an F
  // without its decimals, an unknown letter, unbalanced brackets, a count with nothing to repeat
  // and a comma with no item before it.
  for (const char* bad : {"I", "F6", "F6.", "Q4", "'open", "2(I4", "I4)", "I4 I5", "2", ",I4"})
    EXPECT_THROW(Layout{bad}, std::logic_error) << bad;
}

// ---------------------------------------------------------------------------------------------
// Integer fields

TEST(IntegerField, BlanksAreIgnoredAndASignOrBlankFieldIsZero) {
  struct Case {
    const char* field;
    int32_t value;
  };
  // Blanks are dropped wherever they stand, so " 1 2" is 12 and "- 5 " is -5, and what is left may
  // be empty or a lone sign. The limit is on the value and not on the number of digits: twenty
  // digits with leading zeros still read as 12.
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
  // A sign is accepted once and only before the digits, and a tab is not a blank. In 32 bits
  // 4294967297 would wrap to 1 and look valid, and the longest value overflows even 64 bits, so
  // the range has to be watched for the whole length of the digits.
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
    // Every field here must end in a Diagnostic. If one were read without complaint, d would be
    // empty and the search for the wording would fail.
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
  // With two decimals "  1250" is 1250 / 100 = 12.5, but "  12.5" stays 12.5 because the written
  // point takes precedence. Blanks are dropped before the scaling, so "1 2 5" with one decimal is
  // 125 / 10 = 12.5.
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
  // A sign after the digits starts an exponent even without a letter: "1.5-2" is 0.015. Zero with
  // a huge exponent stays zero, whereas a non-zero number with one is refused as too large.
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
  // The results are compared exactly, not within a tolerance. From 2^24 on, floats are 2 apart:
  // 16777217 lies midway between 16777216 and 16777218 and goes to the even one, but the added
  // .000001 is enough to tip it upwards.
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
  // A float could hold 1E-40 as a subnormal number, but the reader gives zero for everything below
  // FLT_MIN. FLT_MIN itself is kept. As -0.0 equals 0.0, the second case doesn't tell which sign
  // the zero has.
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
  // strtod would take INF, NAN and 0X10, so the text has to be checked by stricter rules than
  // those of the C library. The largest float bounds the rest: 3.4028235677E38 still rounds down
  // to FLT_MAX in an earlier test, while 3.4028235678E38 is past the midpoint and is refused.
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
  // The two I2 fields use up the line, and the remaining fields read as if blanks followed: text
  // gives blanks and numbers give zero. The index counts the value fields of all kinds together,
  // so the text is a(2) and the real is f(3).
  parse_record(Layout("I2,I2,A5,F6.2,I3"), "1234", rec, kWhere);
  EXPECT_EQ(rec.i(0), 12);
  EXPECT_EQ(rec.i(1), 34);
  EXPECT_EQ(rec.a(2), "     ");
  EXPECT_EQ(rec.f(3), 0.0f);
  EXPECT_EQ(rec.i(4), 0);

  // The same record is filled again by the new layout. Columns 3-5 hold letters that would be a
  // conversion error if the reader looked at them.
  parse_record(Layout("I2"), "12xyz", rec, kWhere);
  EXPECT_EQ(rec.i(0), 12);

  parse_record(Layout("A30"), "0123456789", rec, kWhere);
  EXPECT_EQ(rec.a(0), "0123456789" + std::string(20, ' '));
}

TEST(RecordReader, SkipsAndRepeatsPlaceEachFieldInItsColumns) {
  Record rec;
  // The x in column 1 is skipped. I3 takes columns 2-4, I4 takes 5-8, the group takes 9-10 and
  // 12-13 with a skipped column after each, and F4.1 takes 15-18, where 1234 becomes 123.4. The
  // size is 5 because skips store nothing.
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
  // The second number is the length of the variable. A field of 5 read into 3 characters keeps
  // CDE, the right-hand end, while a field shorter than the variable is filled with blanks on the
  // right: "AB" becomes "AB  ".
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
  // A slash gives up whatever is left of its line, so the xxx after the first number is ignored,
  // and the columns are counted from 1 again on the next line.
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
  // The columns come from the layout, not from the length of the line: "  1x" under I6 is reported
  // as columns 1-6 with its padding shown. A one-column field is worded "column 6". The control
  // character appears as an escape, and its literal is split in two here so that the 2 isn't taken
  // as part of the hexadecimal code.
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

// ---------------------------------------------------------------------------------------------
// Input files

std::vector<std::string> all_lines(const TempDir& dir, const std::string& bytes) {
  // Each call writes IN.TXT afresh, so one directory serves a whole series of texts.
  dir.put("IN.TXT", bytes);
  InputFile in(dir.path(), "IN.TXT");
  std::vector<std::string> out;
  std::string line;
  while (in.next_line(line)) out.push_back(line);
  return out;
}

TEST(InputFile, LinesEndAtLineFeedWithAnyCarriageReturnBeforeItDropped) {
  TempDir dir;
  using L = std::vector<std::string>;
  // These cases separate an empty line from no line: "\n\n" is two empty lines, while an empty
  // file has none. A last line without a line feed still counts, and a carriage return inside a
  // line stays part of it.
  EXPECT_EQ(all_lines(dir, "A\r\nB\r\n"), (L{"A", "B"}));
  EXPECT_EQ(all_lines(dir, "A\nB\n"), (L{"A", "B"}));
  EXPECT_EQ(all_lines(dir, "A\r\nB\n"), (L{"A", "B"}));
  EXPECT_EQ(all_lines(dir, "A\nB"), (L{"A", "B"}));
  EXPECT_EQ(all_lines(dir, "A\r\nB\r\nC"), (L{"A", "B", "C"}));
  EXPECT_EQ(all_lines(dir, "A\rB\n"), (L{"A\rB"}));
  EXPECT_EQ(all_lines(dir, "\n\n"), (L{"", ""}));
  EXPECT_EQ(all_lines(dir, "\r\n"), (L{""}));
  EXPECT_EQ(all_lines(dir, ""), (L{}));
}

TEST(InputFile, LongLinesAndLineEndsSplitAcrossReadBuffersAreWhole) {
  TempDir dir;
  // Lines of 65535 and 65536 characters put the CR, or the LF, at the edge of a 64 KiB buffer.
  for (size_t n : {65535u, 65536u, 65537u, 200000u}) {
    // Different letters show at once if characters slip from one line into the other. For n =
    // 65535 the carriage return is the last byte of the first 64 KiB and its line feed the first
    // byte after them.
    std::string a(n, 'a'), b(n, 'b');
    auto lines = all_lines(dir, a + "\r\n" + b + "\r\nC");
    // The count has to stop the test when it is wrong, because the three lines are indexed
    // straight after it.
    ASSERT_EQ(lines.size(), 3u) << n;
    EXPECT_EQ(lines[0], a);
    EXPECT_EQ(lines[1], b);
    EXPECT_EQ(lines[2], "C");
  }
}

TEST(InputFile, EachReadConsumesOneLinePlusOnePerSlash) {
  TempDir dir;
  dir.put("IN.TXT", "  1\r\n  2\r\n  3\r\n  4\r\n");
  InputFile in(dir.path(), "IN.TXT");
  Record rec;
  // The slash makes this one read take two lines, so line_number is then 2 and the next read
  // starts on the third line.
  ASSERT_TRUE(in.read(Layout("I3,/,I3"), rec));
  EXPECT_EQ(rec.i(0), 1);
  EXPECT_EQ(rec.i(1), 2);
  EXPECT_EQ(in.line_number(), 2);
  ASSERT_TRUE(in.read(Layout("I3"), rec));
  EXPECT_EQ(rec.i(0), 3);
  // A layout that is only a slash consumes two lines; here the second one is missing.
  EXPECT_FALSE(in.read(Layout("/"), rec));
  // One line was left when the slash asked for two. This read finds nothing, which shows that the
  // failed read before it had used up that last line and did not give it back.
  EXPECT_FALSE(in.read(Layout("I3"), rec));
}

TEST(InputFile, ConversionErrorNamesTheFileAndItsLineNumber) {
  TempDir dir;
  dir.put("ZDATA1B.35A", "   1\r\n   2\r\n  x3\r\n");
  InputFile in(dir.path(), "ZDATA1B.35A");
  Record rec;
  in.read(Layout("I4"), rec);
  in.read(Layout("I4"), rec);
  EXPECT_EQ(diagnostic_of([&] { in.read(Layout("I4"), rec); }),
            "ZDATA1B.35A:3: columns 1-4: '  x3' is not a whole number");
}

TEST(InputFile, ReadPastTheEndIsADiagnosticWhereTheFileHasNoEndHandling) {
  TempDir dir;
  dir.put("RUN.CTL", "XY\n35A\n");
  InputFile in(dir.path(), "RUN.CTL");
  Record rec;
  in.read_required(Layout("A2"), rec);
  EXPECT_EQ(in.read_line_required(), "35A");
  std::string d = diagnostic_of([&] { in.read_required(Layout("A2"), rec); });
  EXPECT_EQ(d.rfind("RUN.CTL:3: ", 0), 0u) << d;
  EXPECT_NE(d.find("read past the end"), std::string::npos) << d;
  // A further read after the failure gives the same kind of diagnostic, so the end of the file is
  // a lasting condition.
  d = diagnostic_of([&] { in.read_line_required(); });
  EXPECT_NE(d.find("read past the end"), std::string::npos) << d;
}

TEST(InputFile, EmptyFileHasNoRecord) {
  TempDir dir;
  dir.put("EMPTY.DAT", "");
  InputFile in(dir.path(), "EMPTY.DAT");
  Record rec;
  EXPECT_FALSE(in.read(Layout("I4"), rec));
  std::string d = diagnostic_of([&] { in.read_required(Layout("I4"), rec); });
  EXPECT_EQ(d.rfind("EMPTY.DAT:1: ", 0), 0u) << d;
}

TEST(InputFile, MissingFileIsADiagnosticNamingIt) {
  TempDir dir;
  // The constructor itself throws, before any read. No line number follows the name in the
  // message, as there is no line to point at.
  std::string d = diagnostic_of([&] { InputFile in(dir.path(), "GRATEBXY.SYN"); });
  EXPECT_EQ(d.rfind("GRATEBXY.SYN: ", 0), 0u) << d;
}

TEST(InputFile, RewindStartsAgainAtTheFirstLine) {
  TempDir dir;
  dir.put("IN.TXT", "A\nB\n");
  InputFile in(dir.path(), "IN.TXT");
  std::string line;
  // Reading to the end first matters: rewind has to lift the end-of-file condition and set the
  // line count back as well as move the position.
  while (in.next_line(line)) {
  }
  in.rewind();
  ASSERT_TRUE(in.next_line(line));
  EXPECT_EQ(line, "A");
  EXPECT_EQ(in.line_number(), 1);
}

// ---------------------------------------------------------------------------------------------
// Writing fields

TEST(IntegerOutput, RightAlignedWithSignAndAsterisksWhenTooWide) {
  struct Case {
    long long value;
    int width;
    std::string text;
  };
  // The sign needs a column: -1234 fills a width of 5, and -12345 would need 6, so the field is
  // filled with asterisks instead of being cut. Values beyond 32 bits are accepted, since the
  // function takes a wider integer.
  const Case cases[] = {
      {42, 5, "   42"},      {0, 3, "  0"},        {-12, 4, " -12"},       {123456, 5, "*****"},
      {12345, 5, "12345"},   {-1234, 5, "-1234"},  {-12345, 5, "*****"},   {-1, 1, "*"},
      {7, 1, "7"},           {INT32_MIN, 11, "-2147483648"},              {10000000000LL, 12, " 10000000000"},
      {-42, 40, std::string(37, ' ') + "-42"}, {12345, 33, std::string(28, ' ') + "12345"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_int(c.value, c.width), c.text) << c.value << " I" << c.width;
}

TEST(RealOutput, RoundedToDecimalsWithTheLeadingZeroOnlyWhenThereIsRoom) {
  struct Case {
    double value;
    int width, decimals;
    std::string text;
  };
  // The zero before the point is given up first: 0.5 with three decimals is "0.500" in 5 columns,
  // ".500" in 4 and asterisks in 3. Whether a number fits is decided after rounding, so 99.996
  // becomes 100.00, needs 6 columns and fails in 5. A field without decimals still ends in a
  // point.
  const Case cases[] = {
      {0.5, 6, 3, " 0.500"},
      {0.5, 5, 3, "0.500"},
      {0.5, 4, 3, ".500"},
      {0.5, 3, 3, "***"},
      {-0.5, 6, 3, "-0.500"},
      {-0.5, 5, 3, "-.500"},
      {-0.5, 4, 3, "****"},
      {12.345f, 7, 2, "  12.35"},  // the float lies above 12.345
      {-12.345f, 6, 2, "-12.35"},
      {12.0, 5, 0, "  12."},
      {0.4, 3, 0, " 0."},
      {-0.4, 4, 0, " -0."},
      {123.456, 5, 2, "*****"},
      {99.996, 5, 2, "*****"},  // rounds up to 100.00
      {99.994, 5, 2, "99.99"},
      {1e20, 10, 2, "**********"},
      {0.0, 6, 2, "  0.00"},
      {1234.5, 8, 1, "  1234.5"},
      // Exact binary ties go to the even neighbour; values just off a tie round to nearest.
      {0.25, 4, 1, " 0.2"},
      {0.75, 4, 1, " 0.8"},
      {0.125, 5, 2, " 0.12"},
      {0.375, 5, 2, " 0.38"},
      {2.5, 3, 0, " 2."},
      {3.5, 3, 0, " 4."},
      {-2.5, 4, 0, " -2."},
      {0.35, 4, 1, " 0.3"},   // the double lies below 0.35
      {0.35f, 4, 1, " 0.3"},  // so does the float
      {0.15f, 4, 1, " 0.2"},  // the float lies above 0.15
      {2.675, 5, 2, " 2.67"},
      // A negative value keeps its sign when it rounds to zero.
      {-0.00004, 7, 4, "-0.0000"},
      {-0.00004, 6, 4, "-.0000"},
      {0.00004, 7, 4, " 0.0000"},
      // Fields wider than the usual ones.
      {-0.5, 40, 3, std::string(34, ' ') + "-0.500"},
      {1234.5, 33, 1, std::string(27, ' ') + "1234.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(format_real(c.value, c.width, c.decimals), c.text) << c.value << " F" << c.width << "." << c.decimals;
}

// ---------------------------------------------------------------------------------------------
// Writing records

TEST(RecordWriter, FieldsSkipsLiteralsAndWhereTheLineEnds) {
  struct Case {
    const char* layout;
    std::vector<Value> values;
    std::vector<std::string> lines;
  };
  using L = std::vector<std::string>;
  // Text is treated differently from input: a wide A field pads on the left, so "ABC" under A5 is
  // "  ABC", and a narrow one keeps the left-hand characters, giving "AB" under A2. Numbers get no
  // gap beyond their width, so F4.3 puts .500 straight after the field before it.
  const Case cases[] = {
      {"I5", {42}, L{"   42"}},
      {"2I3", {1, -2}, L{"  1 -2"}},
      {"1X,A3", {"ABC"}, L{" ABC"}},
      {"A5", {"ABC"}, L{"  ABC"}},
      {"A2", {"ABC"}, L{"AB"}},
      {"A3", {"ABC"}, L{"ABC"}},
      {"F6.3,F4.3", {0.5, 0.5f}, L{" 0.500.500"}},
      {"I2,2X,I2", {1, 2}, L{" 1   2"}},
      {"I34,F33.2,I3", {-7, 2.5f, 9}, L{std::string(32, ' ') + "-7" + std::string(29, ' ') + "2.50  9"}},
      // A skip that nothing follows does not lengthen the line.
      {"I3,5X", {1}, L{"  1"}},
      {"I3,2X,/,I3,4X", {1, 2}, L{"  1", "  2"}},
      {"I3,5X,'END'", {1}, L{"  1     END"}},
      // Literals after the last value are written; the line ends before the first field
      // without a value.
      {"I3,' ZONES',I3,' END'", {7}, L{"  7 ZONES"}},
      {"I3,2X,I3", {1}, L{"  1"}},
      {"'A=',I3,2X,'B=',I3", {}, L{"A="}},
      {"I3", {}, L{""}},
      {"'A=',I3,/,'B=',I3", {1}, L{"A=  1", "B="}},
      {"' SEPARATOR CARD EXPECTED'", {}, L{" SEPARATOR CARD EXPECTED"}},
      {"'IT''S ',A3", {"OK"}, L{"IT'S  OK"}},
      // Slashes make lines; a slash alone gives two empty lines.
      {"/", {}, L{"", ""}},
      {"//", {}, L{"", "", ""}},
      {"'X',/", {}, L{"X", ""}},
      {"/,1X,'HEAD',/,/,'---'", {}, L{"", " HEAD", "", "---"}},
      {"I2,/,I2,/,I2", {1, 2, 3}, L{" 1", " 2", " 3"}},
      // Groups and repeat counts.
      {"2(I2,'|')", {1, 2}, L{" 1| 2|"}},
      {"2(I2,'|')", {1}, L{" 1|"}},
      {"2(I1,2(A1))", {1, "A", "B", 2, "C", "D"}, L{"1AB2CD"}},
      {"3F5.1", {1.25f, -0.05f, 100.0f}, L{"  1.2 -0.1100.0"}},
      {"' |   ',A2,'   |   ',A3,'   |  ',I4,'   |'", {"XY", "35A", 1234},
       L{" |   XY   |   35A   |  1234   |"}},
  };
  // The result is one string for each line of the record, without line ends; the sinks add those,
  // and they differ between console and file.
  for (const auto& c : cases) EXPECT_EQ(format_record(Layout(c.layout), c.values), c.lines) << c.layout;
}

TEST(RecordWriter, AValueOfTheWrongKindOrOneTooManyIsAProgrammingError) {
  // Values are not converted to suit the field, not even a whole number into a real one, and a
  // value left over after the last field is refused. Both are mistakes in the calling code, hence
  // std::logic_error. Too few values are allowed and just end the record early.
  EXPECT_THROW(format_record(Layout("I3"), {1.5f}), std::logic_error);
  EXPECT_THROW(format_record(Layout("F5.1"), {1}), std::logic_error);
  EXPECT_THROW(format_record(Layout("A3"), {1}), std::logic_error);
  EXPECT_THROW(format_record(Layout("I3"), {1, 2}), std::logic_error);
  EXPECT_THROW(format_record(Layout("'TEXT'"), {1}), std::logic_error);
}

// ---------------------------------------------------------------------------------------------
// Free-form lines

std::string right15(const std::string& s) { return std::string(15 - s.size(), ' ') + s; }

TEST(FreeFormLine, LeadingBlankThenItemsInTheirFields) {
  struct Case {
    FreeLine items;
    std::string line;
  };
  // After the leading blank, text takes its own length, blanks included, and numbers have fixed
  // widths: 5 for a byte item, 7 for a short item, 12 for an int and 15 for a real. Zero lies
  // below 0.1 and so gets the exponent form. The smallest int is written as a subtraction because
  // 2147483648 is too large for an int literal.
  const Case cases[] = {
      {{}, ""},
      {{"ABNORMAL STOP"}, " ABNORMAL STOP"},
      {{" Control file not specified"}, "  Control file not specified"},
      {{" noargs =", 0}, "  noargs =           0"},
      {{"GEN", "XY  ", ".OUT"}, " GENXY  .OUT"},
      {{42}, "           42"},
      {{-2147483647 - 1}, "  -2147483648"},
      {{"ZONE", 7, "OF", 12}, " ZONE           7OF          12"},
      {{byte_item(7)}, "     7"},
      {{byte_item(-12)}, "   -12"},
      {{short_item(300)}, "     300"},
      {{short_item(-30000)}, "  -30000"},
      {{"N", byte_item(3), short_item(4), 5}, " N    3      4           5"},
      // Reals: fixed notation with seven digits in all between 0.1 and 10 million, otherwise
      // exponent form; right-aligned in 15 columns.
      {{12.5f}, " " + right15("12.50000")},
      {{0.5f}, " " + right15("0.5000000")},
      {{0.1f}, " " + right15("0.1000000")},
      {{-3.25f}, " " + right15("-3.250000")},
      {{1.0f}, " " + right15("1.000000")},
      {{1234567.0f}, " " + right15("1234567")},
      {{9999999.0f}, " " + right15("9999999")},
      {{0.0f}, " " + right15("0.000000E+00")},
      {{0.05f}, " " + right15("5.000000E-02")},
      {{-0.05f}, " " + right15("-5.000000E-02")},
      {{1.0e7f}, " " + right15("1.000000E+07")},
      {{1.5e-20f}, " " + right15("1.500000E-20")},
      {{"RATIO", 2.0f / 3.0f}, " RATIO" + right15("0.6666667")},
  };
  for (const auto& c : cases) EXPECT_EQ(format_free(c.items), c.line);
}

TEST(FreeFormLine, LongLinesAreWrittenWhole) {
  std::string title(80, 'T');
  // The finished line is 100 characters long and is not wrapped or cut.
  EXPECT_EQ(format_free({"TITLE: ", title, 5}), " TITLE: " + title + "           5");
}

// ---------------------------------------------------------------------------------------------
// Line sinks

TEST(Console, LinesEndWithLineFeed) {
  std::ostringstream os;
  Console con(os);
  // A slash in the layout makes two console lines of one write. After them say() without items
  // gives one empty line and blank(2) gives two, which accounts for the three empty lines at the
  // end.
  con.write(Layout("'A',/,I2"), {5});
  con.say({"B"});
  con.say();
  con.blank(2);
  EXPECT_EQ(os.str(), "A\n 5\n B\n\n\n\n");
}

TEST(Console, FatalStopWritesEveryMessageLineFirst) {
  std::ostringstream os;
  Console con(os);
  // The lines are written before the exception is thrown, so the message is out even if the caller
  // only ends the program. An empty entry in the list becomes an empty line.
  EXPECT_THROW(con.stop({{"ONE"}, {}, {"ABNORMAL STOP"}}), FatalStop);
  EXPECT_EQ(os.str(), " ONE\n\n ABNORMAL STOP\n");
}

TEST(OutputFile, LinesEndWithCarriageReturnAndLineFeedAndTheFileIsReplaced) {
  TempDir dir;
  // The old content is much longer than the new, so any of it left behind would show up in the
  // final comparison.
  dir.put("OUT.DAT", std::string(1000, 'z'));
  {
    OutputFile out(dir.path(), "OUT.DAT");
    out.write(Layout("I3,/"), {1});
    out.say({"X"});
    out.say();
    out.close();
    // Closing a second time must neither fail nor write anything more.
    out.close();
  }
  EXPECT_EQ(dir.get("OUT.DAT"), "  1\r\n\r\n X\r\n\r\n");
}

TEST(OutputFile, AFileThatIsNotClosedExplicitlyIsStillComplete) {
  TempDir dir;
  {
    // The inner block ends the life of the file object before the content is read, so it is the
    // destructor that has to write out what is still buffered.
    OutputFile out(dir.path(), "OUT.DAT");
    out.say({"LAST"});
  }
  EXPECT_EQ(dir.get("OUT.DAT"), " LAST\r\n");
}

TEST(TextHelpers, PadAndTrim) {
  // pad sets an exact length and cuts longer text on the right. trim_right removes blanks only at
  // the end, so a leading or inner blank stays and a blank text becomes empty.
  EXPECT_EQ(pad("AB", 4), "AB  ");
  EXPECT_EQ(pad("ABCDEF", 4), "ABCD");
  EXPECT_EQ(trim_right("AB  "), "AB");
  EXPECT_EQ(trim_right(" A B "), " A B");
  EXPECT_EQ(trim_right("    "), "");
}

}  // namespace
}  // namespace mirab65
