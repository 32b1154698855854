// Free-form lines, the console and output files, and the text helpers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/errors.h"
#include "record/sink.h"
#include "record/text.h"
#include "../support/temp_dir.h"

namespace mirab65 {
namespace {

using testing::TempDir;

// ---------------------------------------------------------------------------------------------
// Free-form lines

std::string right15(const std::string& s) { return std::string(15 - s.size(), ' ') + s; }

// An empty item list gives an empty line without the leading blank; otherwise one blank comes
// first and the items follow with no separator. Text keeps its own length, trailing blanks
// included, while integers are right-aligned by type: 5 columns for byte_item, 7 for short_item,
// 12 for a plain int. So 42 gives 1 + 12 = 13 characters.
TEST(FreeFormLine, LeadingBlankThenItemsInTheirFields) {
  struct Case {
    FreeLine items;
    std::string line;
  };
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
  // Nothing wraps or cuts the line at 80 columns: 1 + 7 + 80 + 12 = 100 characters come out as one
  // line.
  EXPECT_EQ(format_free({"TITLE: ", title, 5}), " TITLE: " + title + "           5");
}

// ---------------------------------------------------------------------------------------------
// Line sinks

TEST(Console, LinesEndWithLineFeed) {
  std::ostringstream os;
  Console con(os);
  con.write(Layout("'A',/,I2"), {5});
  con.say({"B"});
  con.say();
  con.blank(2);
  // The slash splits the write into "A" and " 5", without the blank that say puts before B. Of the
  // three empty lines at the end, one comes from say() and two from blank(2).
  EXPECT_EQ(os.str(), "A\n 5\n B\n\n\n\n");
}

TEST(Console, FatalStopWritesEveryMessageLineFirst) {
  std::ostringstream os;
  Console con(os);
  // The exception must come after the output, so the stream already holds all three lines when it
  // is caught; the empty item list in the middle becomes an empty line.
  EXPECT_THROW(con.stop({{"ONE"}, {}, {"ABNORMAL STOP"}}), FatalStop);
  EXPECT_EQ(os.str(), " ONE\n\n ABNORMAL STOP\n");
}

TEST(OutputFile, LinesEndWithCarriageReturnAndLineFeedAndTheFileIsReplaced) {
  TempDir dir;
  // The old content is far longer than the new, so any of it left behind would show in the
  // comparison.
  dir.put("OUT.DAT", std::string(1000, 'z'));
  {
    OutputFile out(dir.path(), "OUT.DAT");
    // The closing slash starts a second, empty line, so this one write gives two line ends.
    out.write(Layout("I3,/"), {1});
    out.say({"X"});
    out.say();
    out.close();
    // Closing twice must neither throw nor add to the file.
    out.close();
  }
  EXPECT_EQ(dir.get("OUT.DAT"), "  1\r\n\r\n X\r\n\r\n");
}

TEST(OutputFile, AFileThatIsNotClosedExplicitlyIsStillComplete) {
  TempDir dir;
  {
    OutputFile out(dir.path(), "OUT.DAT");
    // There is no close() here: the destructor at the end of the block has to complete the file
    // before it is read back.
    out.say({"LAST"});
  }
  EXPECT_EQ(dir.get("OUT.DAT"), " LAST\r\n");
}

TEST(TextHelpers, PadAndTrim) {
  EXPECT_EQ(pad("AB", 4), "AB  ");
  // pad also cuts, so the result has the given width even for longer text.
  EXPECT_EQ(pad("ABCDEF", 4), "ABCD");
  EXPECT_EQ(trim_right("AB  "), "AB");
  // Only blanks at the end go; leading and inner ones stay.
  EXPECT_EQ(trim_right(" A B "), " A B");
  EXPECT_EQ(trim_right("    "), "");
}

}  // namespace
}  // namespace mirab65
