// The example region end to end: the real program runs both alternatives of examples/region in a
// directory of its own and must leave exactly the files in tests/e2e/expected, byte for byte. Those
// files were checked against an independent recomputation (tools/verify); they are the contract and
// are never regenerated to make this test pass.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../support/example_region.h"
#include "../support/run_program.h"
#include "../support/temp_dir.h"

namespace mirab65 {
namespace {

namespace fs = std::filesystem;
using testing::RunResult;
using testing::TempDir;
using testing::run_program;

const fs::path kExpected = fs::path(MIRAB65_SOURCE_DIR) / "tests" / "e2e" / "expected";

// The report file's title page carries the time of the run on this line (the form-feed line that
// opens the file is line 1); it is checked for its layout instead of its text.
constexpr size_t kClockLine = 19;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines split after each line feed; a carriage return stays at the end of its line's text.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size() - 1;
    lines.push_back(text.substr(pos, nl + 1 - pos));
    pos = nl + 1;
  }
  return lines;
}

// A line with its control characters spelled out, for failure messages.
std::string visible(const std::string& line) {
  std::string out;
  for (unsigned char c : line) {
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\f') out += "\\f";
    else if (c < 32 || c > 126) out += "\\x" + std::string(1, "0123456789abcdef"[c >> 4]) + "0123456789abcdef"[c & 15];
    else out += static_cast<char>(c);
  }
  return out;
}

// Where two texts first differ, line by line, passing over line `skip` (1-based; 0 skips none);
// empty when they are equal.
std::string first_difference(const std::string& want, const std::string& got, size_t skip = 0) {
  const std::vector<std::string> a = lines_of(want), b = lines_of(got);
  for (size_t n = 0; n < std::max(a.size(), b.size()); ++n) {
    if (n + 1 == skip) continue;
    const std::string x = n < a.size() ? a[n] : "(no line)";
    const std::string y = n < b.size() ? b[n] : "(no line)";
    if (x != y) {
      return "line " + std::to_string(n + 1) + "\n  expected: '" + visible(x) + "'\n  written:  '" + visible(y) + "'";
    }
  }
  return "";
}

// A two-column integer field of a value 0-99: a blank and a digit, or two digits without a leading 0.
bool two_column_number(const std::string& field, int low, int high) {
  if (field.size() != 2 || !std::isdigit(static_cast<unsigned char>(field[1]))) return false;
  if (field[0] != ' ' && (field[0] < '1' || field[0] > '9')) return false;
  const int value = (field[0] == ' ' ? 0 : field[0] - '0') * 10 + (field[1] - '0');
  return value >= low && value <= high;
}

// The clock line layout 8X,I2,':',I2,':',I2,4X,I2,'/',I2,'/',I4: hour, minute, second, month,
// day and the four-digit year, the two-column fields padded with blanks.
bool has_clock_layout(std::string line) {
  if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") line.resize(line.size() - 2);
  if (line.size() != 30) return false;
  const auto blanks = [&](size_t from, size_t count) { return line.substr(from, count) == std::string(count, ' '); };
  return blanks(0, 8) && two_column_number(line.substr(8, 2), 0, 23) && line[10] == ':' &&
         two_column_number(line.substr(11, 2), 0, 59) && line[13] == ':' && two_column_number(line.substr(14, 2), 0, 60) &&
         blanks(16, 4) && two_column_number(line.substr(20, 2), 1, 12) && line[22] == '/' &&
         two_column_number(line.substr(23, 2), 1, 31) && line[25] == '/' && line[26] >= '1' && line[26] <= '9' &&
         std::isdigit(static_cast<unsigned char>(line[27])) && std::isdigit(static_cast<unsigned char>(line[28])) &&
         std::isdigit(static_cast<unsigned char>(line[29]));
}

// Every file the run leaves. The files named by area code hold the second alternative (40B), which
// rewrites those of the first; ZAP.TEM holds the zones of both.
const std::vector<std::string> kOutputs = {"PRODS.XY",  "ATTRS.XY",  "PBSCH.XY",      "SCHOOLXY.ERR",
                                           "A1DECK.XY", "GENXY.OUT", "hhcellsXY.txt", "ZAP.TEM"};

// One run of the program on a fresh copy of the region, made once per test process.
struct ExampleRun {
  TempDir dir;
  RunResult result;
  ExampleRun() {
    testing::copy_example_region(dir.path());
    result = run_program(dir, {"RUN.CTL"});
  }
};

const ExampleRun& example_run() {
  static const ExampleRun run;
  return run;
}

TEST(ExampleRegion, BothAlternativesRunToTheEndWithTheCheckedConsole) {
  const ExampleRun& run = example_run();
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.result.err, "");
  const std::string expected = read_file(kExpected / "stdout.txt");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(first_difference(expected, run.result.out), "");
}

TEST(ExampleRegion, EveryOutputFileEqualsItsCheckedCopy) {
  const ExampleRun& run = example_run();
  for (const std::string& name : kOutputs) {
    SCOPED_TRACE(name);
    const std::string expected = read_file(kExpected / name);
    ASSERT_FALSE(expected.empty());
    ASSERT_TRUE(run.dir.has(name));
    EXPECT_EQ(first_difference(expected, run.dir.get(name), name == "GENXY.OUT" ? kClockLine : 0), "");
  }
}

TEST(ExampleRegion, TitlePageClockLineHasTheClockLayout) {
  const std::vector<std::string> report = lines_of(example_run().dir.get("GENXY.OUT"));
  ASSERT_GE(report.size(), kClockLine);
  EXPECT_EQ(report[0], "\f\r\n");
  EXPECT_TRUE(has_clock_layout(report[kClockLine - 1])) << "'" << visible(report[kClockLine - 1]) << "'";
  // The checked copy's clock line has the same layout, so it is the only line left uncompared.
  EXPECT_TRUE(has_clock_layout(lines_of(read_file(kExpected / "GENXY.OUT"))[kClockLine - 1]));
}

TEST(ExampleRegion, ClockLayoutCheckRejectsOtherShapes) {
  const struct {
    const char* line;
    bool ok;
  } cases[] = {
      {"         9: 5: 3    12/13/2026\r\n", true},
      {"        23:59:59     1/ 1/1999", true},
      {"         0: 0: 0     9/30/2031", true},
      {"        09:05:03    12/13/2026", false},  // zero-padded hour
      {"         9:05: 3    12/13/2026", false},  // zero-padded minute
      {"         9: 5:3     12/13/2026", false},  // second not right-aligned
      {"        24: 5: 3    12/13/2026", false},  // no hour 24
      {"         9: 5: 3    13/12/2026", false},  // day and month exchanged
      {"         9: 5: 3   12/13/2026 ", false},  // three blanks between time and date
      {"         9: 5: 3    12/13/26", false},    // two-digit year
      {"         9: 5: 3    12-13-2026", false},
  };
  for (const auto& c : cases) EXPECT_EQ(has_clock_layout(c.line), c.ok) << c.line;
}

TEST(ExampleRegion, WorkFilesAreDeletedAndNoOtherFileAppears) {
  const ExampleRun& run = example_run();
  for (const char* work : {"STP60.TEM", "HH.TEM", "AUTO.TEM"}) EXPECT_FALSE(run.dir.has(work)) << work;
  const std::vector<std::string> inputs = testing::example_inputs();
  std::set<std::string> want(inputs.begin(), inputs.end());
  want.insert(kOutputs.begin(), kOutputs.end());
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(run.dir.path())) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, want);
}

TEST(ExampleRegion, RunFromAnotherDirectoryWithDashCWritesTheSameFiles) {
  TempDir top, elsewhere;
  const fs::path region = top.path() / "region";
  testing::copy_example_region(region);
  const RunResult r = run_program(elsewhere, {"-C", region.string(), "RUN.CTL"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(first_difference(read_file(kExpected / "stdout.txt"), r.out), "");
  for (const std::string& name : kOutputs) {
    SCOPED_TRACE(name);
    EXPECT_EQ(first_difference(read_file(kExpected / name), read_file(region / name), name == "GENXY.OUT" ? kClockLine : 0),
              "");
  }
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

}  // namespace
}  // namespace mirab65
