// Input files: line ends, long lines, read operations, the end of the file and a missing file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "record/input_file.h"
#include "../support/diagnostic.h"
#include "../support/temp_dir.h"

namespace mirab65 {
namespace {

using testing::TempDir;
using testing::diagnostic_of;

// Each call puts IN.TXT anew and opens it afresh, so a test can pass many inputs through one
// directory. Lines are collected until next_line returns false, so an unwanted empty line at the
// end of the file would show up in the result.
std::vector<std::string> all_lines(const TempDir& dir, const std::string& bytes) {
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
  EXPECT_EQ(all_lines(dir, "A\r\nB\r\n"), (L{"A", "B"}));
  EXPECT_EQ(all_lines(dir, "A\nB\n"), (L{"A", "B"}));
  EXPECT_EQ(all_lines(dir, "A\r\nB\n"), (L{"A", "B"}));
  // A last line without a line end still counts, and a final line feed opens no further line:
  // "A\nB" and "A\nB\n" both give two lines.
  EXPECT_EQ(all_lines(dir, "A\nB"), (L{"A", "B"}));
  EXPECT_EQ(all_lines(dir, "A\r\nB\r\nC"), (L{"A", "B", "C"}));
  // A carriage return with no line feed after it is ordinary text and ends nothing.
  EXPECT_EQ(all_lines(dir, "A\rB\n"), (L{"A\rB"}));
  EXPECT_EQ(all_lines(dir, "\n\n"), (L{"", ""}));
  EXPECT_EQ(all_lines(dir, "\r\n"), (L{""}));
  // No bytes give no lines, whereas a lone line end gives one empty line.
  EXPECT_EQ(all_lines(dir, ""), (L{}));
}

TEST(InputFile, LongLinesAndLineEndsSplitAcrossReadBuffersAreWhole) {
  TempDir dir;
  // Lines of 65535 and 65536 characters put the CR, or the LF, at the edge of a 64 KiB buffer.
  for (size_t n : {65535u, 65536u, 65537u, 200000u}) {
    std::string a(n, 'a'), b(n, 'b');
    // With n = 65535 the first CR sits at offset 65535, the last byte of a 64 KiB block, and its
    // LF opens the next block. With n = 65536 the CR itself opens the second block. A line of
    // 200000 characters runs over more than three blocks.
    auto lines = all_lines(dir, a + "\r\n" + b + "\r\nC");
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
  ASSERT_TRUE(in.read(Layout("I3,/,I3"), rec));
  EXPECT_EQ(rec.i(0), 1);
  EXPECT_EQ(rec.i(1), 2);
  // The number is that of the last line taken, so a single read with one slash moves it by two.
  EXPECT_EQ(in.line_number(), 2);
  ASSERT_TRUE(in.read(Layout("I3"), rec));
  EXPECT_EQ(rec.i(0), 3);
  // A layout that is only a slash consumes two lines; here the second one is missing.
  EXPECT_FALSE(in.read(Layout("/"), rec));
  // The failed slash read has already used up the fourth line, so this read finds nothing although
  // "  4" was never converted.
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
  std::string d = diagnostic_of([&] { InputFile in(dir.path(), "GRATEBXY.SYN"); });
  EXPECT_EQ(d.rfind("GRATEBXY.SYN: ", 0), 0u) << d;
}

TEST(InputFile, RewindStartsAgainAtTheFirstLine) {
  TempDir dir;
  dir.put("IN.TXT", "A\nB\n");
  InputFile in(dir.path(), "IN.TXT");
  std::string line;
  while (in.next_line(line)) {
  }
  // The loop above has run into the end of the file, so rewinding has to undo the end state and
  // the line count as well as the position.
  in.rewind();
  ASSERT_TRUE(in.next_line(line));
  EXPECT_EQ(line, "A");
  EXPECT_EQ(in.line_number(), 1);
}

}  // namespace
}  // namespace mirab65
