// The command line through the real program: options before the run control file name, help
// and version, -C, usage errors, and start-up stops that leave every file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "run/version.h"
#include "../support/region.h"
#include "../support/run_program.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65 {
namespace {

namespace fs = std::filesystem;
using testing::RunResult;
using testing::run_program;
using testing::TempDir;

const std::string kEarlierZap = "     1         5         0         0         0         0         0         0         0\r\n";
// The first four values repeat what put_region passes to write_region, so the control file and the
// region files describe the same area; 7 is the five zones plus the two stations.
const std::string kRunControl = "XY\n35A\n   5\n   7\n   1\nTEST REGION\n99\n";

// Every file below `dir`, by its path relative to it, with its contents.
std::map<std::string, std::string> files_of(const TempDir& dir) {
  std::map<std::string, std::string> files;
  // Directories themselves are not recorded, so an empty one makes no difference to a comparison.
  for (const auto& e : fs::recursive_directory_iterator(dir.path()))
    if (e.is_regular_file()) {
      // generic_string gives forward slashes on every platform, which the tests rely on when they
      // look up names such as region/ZAP.TEM.
      const std::string name = fs::relative(e.path(), dir.path()).generic_string();
      files[name] = dir.get(name);
    }
  return files;
}

// A complete region of five zones and two stations in `sub` of `dir` (`sub` empty: in `dir`
// itself), with the ZAP.TEM of an earlier run.
void put_region(const TempDir& dir, const std::string& sub, const std::string& control = "RUN.CTL") {
  if (!sub.empty()) fs::create_directories(dir.path() / sub);
  // The region is built in a directory of its own and then copied file by file, so the same steps
  // serve any sub. The copy takes the top level only and throws if a file of that name is already
  // there.
  TempDir region;
  testing::write_region(region, "XY", "35A", 5, 7);
  region.put("QORVEX.CTL", " FILEIN\nABC\n");
  region.put("PROFILE.MAS", " SCENARIO\nBASE\n BALATTR\n1\n");
  region.put(control, kRunControl);
  region.put("ZAP.TEM", kEarlierZap);
  for (const auto& e : fs::directory_iterator(region.path()))
    fs::copy_file(e.path(), dir.path() / sub / e.path().filename());
}

// What a call may do to the directory: leave every file as it was, or carry out a run that
// replaces ZAP.TEM.
enum class Files { Unchanged, Run };

struct Case {
  const char* what;
  std::vector<std::string> args;
  const char* region;  // where the region stands in the test directory; nullptr: no region at all
  int status;
  std::string out;  // expected standard output; "*" when a run writes it
  std::string err;  // "*": something; "W": warnings only
  Files files;
};

TEST(CommandLine, EachCallGivesItsOutputStatusAndFiles) {
  const std::string usage_bogus = "mirab65: unknown option '--bogus' (see 'mirab65 --help')\n";
  // The number of names follows, right-aligned in 12 columns. Options and the -- that ends them
  // are not counted: --, RUN.CTL, -x gives 2.
  const std::string noargs = "  Control file not specified\n  noargs =";
  const std::string after_name = "mirab65: options go before RUNCONTROL: mirab65 [OPTIONS] RUNCONTROL\n";
  // Status 1 goes with a wrong number of names, reported on standard output; status 2 goes with
  // option errors and missing files, reported on standard error. An option after a name is
  // reported first, even where the number of names is wrong as well.
  const Case cases[] = {
      {"no argument", {}, "", 1, noargs + "           0\n", "", Files::Unchanged},
      {"two arguments", {"RUN.CTL", "RUN.CTL"}, "", 1, noargs + "           2\n", "", Files::Unchanged},
      {"a name after the name", {"RUN.CTL", "RUN.CTL", "RUN.CTL"}, "", 1, noargs + "           3\n", "",
       Files::Unchanged},
      {"an option after the name", {"RUN.CTL", "--export", "x"}, "", 2, "", after_name, Files::Unchanged},
      {"--help after the name", {"RUN.CTL", "--help"}, "", 2, "", after_name, Files::Unchanged},
      {"a lone dash after a second name", {"--no-check", "RUN.CTL", "x", "-"}, "", 2, "", after_name, Files::Unchanged},
      {"an option after the name with --check", {"--check", "RUN.CTL", "--strict"}, "", 2, "", after_name,
       Files::Unchanged},
      {"an option after the name in a -C directory", {"-C", "region", "RUN.CTL", "--strict"}, "region", 2, "",
       after_name, Files::Unchanged},
      {"after --, a dash begins a name", {"--", "RUN.CTL", "-x"}, "", 1, noargs + "           2\n", "",
       Files::Unchanged},
      {"--help", {"--help"}, "", 0, cli::help_text(), "", Files::Unchanged},
      {"-h", {"-h"}, "", 0, cli::help_text(), "", Files::Unchanged},
      {"--help with a name", {"-h", "RUN.CTL"}, "", 0, cli::help_text(), "", Files::Unchanged},
      {"--help without any file", {"--help"}, nullptr, 0, cli::help_text(), "", Files::Unchanged},
      {"--version", {"--version"}, "", 0, version_text(), "", Files::Unchanged},
      {"unknown option", {"--bogus", "RUN.CTL"}, "", 2, "", usage_bogus, Files::Unchanged},
      {"unknown option before --help", {"--bogus", "--help"}, "", 2, "", usage_bogus, Files::Unchanged},
      {"a lone dash is an option", {"-", "RUN.CTL"}, "", 2, "", "mirab65: unknown option '-' (see 'mirab65 --help')\n",
       Files::Unchanged},
      {"-C without a directory", {"-C"}, "", 2, "", "mirab65: option -C needs a directory (see 'mirab65 --help')\n",
       Files::Unchanged},
      {"-C to a missing directory", {"-C", "nowhere", "RUN.CTL"}, "", 2, "",
       "mirab65: -C nowhere: no such directory\n", Files::Unchanged},
      {"missing run control file", {"NOSUCH.CTL"}, "", 2, "", "*", Files::Unchanged},
      {"missing suite control file", {"RUN.CTL"}, nullptr, 2, "", "*", Files::Unchanged},
      {"the run", {"RUN.CTL"}, "", 0, "*", "W", Files::Run},
      {"-- before a name that begins with -", {"--", "-RUN.CTL"}, "", 0, "*", "W", Files::Run},
      {"-C relative", {"-C", "region", "RUN.CTL"}, "region", 0, "*", "W", Files::Run},
      {"-C attached", {"-Cregion", "RUN.CTL"}, "region", 0, "*", "W", Files::Run},
      {"-C twice, the second relative to the first", {"-C", "a", "-C", "b", "RUN.CTL"}, "a/b", 0, "*", "W", Files::Run},
  };
  for (const Case& c : cases) {
    TempDir dir;
    // The control file's name hangs on the wording of what: only the case whose text contains "--
    // before" gets -RUN.CTL, so rewording it changes the region it runs on. An empty region is not
    // a null one and puts the files in the directory itself; with a null one, only ZAP.TEM is
    // there to be watched.
    if (c.region) put_region(dir, c.region, std::string(c.what).find("-- before") != std::string::npos ? "-RUN.CTL" : "RUN.CTL");
    else dir.put("ZAP.TEM", kEarlierZap);
    // Must be taken before the program starts, as it is the state an unchanged directory is
    // compared with.
    const auto before = files_of(dir);
    const RunResult r = run_program(dir, c.args);
    EXPECT_EQ(r.status, c.status) << c.what;
    if (c.out != "*") {
      EXPECT_EQ(r.out, c.out) << c.what;
    }
    if (c.err == "*") {
      EXPECT_NE(r.err, "") << c.what;
    } else if (c.err == "W") {  // the small region's school step lists errors: warnings only
      EXPECT_TRUE(testing::only_warnings(r.err)) << c.what << r.err;
    } else {
      EXPECT_EQ(r.err, c.err) << c.what;
    }
    const auto after = files_of(dir);
    if (c.files == Files::Unchanged) {
      // The whole maps are compared, so a file added or removed fails the case just as a changed
      // one does.
      EXPECT_EQ(after, before) << c.what;
    } else {
      // An empty region gives ZAP.TEM, and a/b gives a/b/ZAP.TEM.
      const std::string zap = std::string(c.region) + (std::string(c.region).empty() ? "" : "/") + "ZAP.TEM";
      // at() below would throw on a missing name. A failure here ends the whole test, so the cases
      // after it are not tried.
      ASSERT_TRUE(after.count(zap)) << c.what;
      EXPECT_NE(after.at(zap), kEarlierZap) << c.what << ": the run writes its own ZAP.TEM";
      // Looks for the closing border of a table followed by an empty line, as the cases with a run
      // leave the rest of the output unchecked.
      EXPECT_NE(r.out.find(" +--------+---------+---------+\n\n"), std::string::npos) << c.what << ": " << r.out;
    }
  }
}

TEST(CommandLine, AbsoluteDirectoryRunsTheSameAsARunInside) {
  TempDir inside, outside;
  put_region(inside, "");
  put_region(outside, "region");
  const RunResult a = run_program(inside, {"RUN.CTL"});
  // The second run starts in an empty directory, which must still be empty at the end: nothing may
  // be written where the program was started.
  TempDir elsewhere;
  const RunResult b = run_program(elsewhere, {"-C", (outside.path() / "region").string(), "RUN.CTL"});
  ASSERT_EQ(a.status, 0) << a.err;
  EXPECT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.out, a.out);
  EXPECT_EQ(b.err, a.err);
  auto in = files_of(inside);
  std::map<std::string, std::string> out;
  // Cuts the seven characters of region/ from each name, so that both maps have the same keys.
  // This relies on every file lying below region.
  for (const auto& [name, text] : files_of(outside)) out[name.substr(std::string("region/").size())] = text;
  // The report's title page carries the time of the run.
  ASSERT_TRUE(in.count("GENXY.OUT") && out.count("GENXY.OUT"));
  // Erased only after both runs are known to have written it, so a missing report cannot pass as
  // equal.
  in.erase("GENXY.OUT");
  out.erase("GENXY.OUT");
  EXPECT_EQ(out, in);
  EXPECT_TRUE(files_of(elsewhere).empty());
}

TEST(CommandLine, GuideShowsTheHelpAsItIs) {
  // The user guide quotes the whole of --help as an indented block.
  std::string quoted;
  const std::string help = cli::help_text();
  // Every line of the help, the last included, must end in a newline: that is what brings pos to
  // help.size() and ends the loop.
  for (size_t pos = 0; pos < help.size();) {
    const size_t nl = help.find('\n', pos);
    const std::string line = help.substr(pos, nl - pos);
    // Empty lines get no indent, so the guide must have them without trailing blanks.
    quoted += (line.empty() ? "" : "    " + line) + "\n";
    pos = nl + 1;
  }
  // Binary mode keeps the guide's line ends as they are. If the file cannot be opened, guide stays
  // empty and the search below fails.
  std::ifstream in(fs::path(MIRAB65_SOURCE_DIR) / "docs" / "guide.md", std::ios::binary);
  const std::string guide((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(guide.find(quoted), std::string::npos) << "docs/guide.md lacks this --help text:\n" << help;
}

TEST(CommandLine, VersionNamesTheProgramAndItsFeatures) {
  const std::string v = version_text();
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // the program's name.
  EXPECT_EQ(v.rfind("mirab65 ", 0), 0u) << v;
  // Only the labels are required; what follows them is left open.
  EXPECT_NE(v.find("OMX export: "), std::string::npos) << v;
  EXPECT_NE(v.find("JSON export: "), std::string::npos) << v;
}

}  // namespace
}  // namespace mirab65
