// The export directory through the real program: a run, a rerun that stops, a good rerun and a
// run killed while it renames its files, each leaving in the directory exactly the files its
// manifest lists (with their sizes and SHA-256), the manifest itself and a file of the user's, and
// a manifest whose exit status and stop agree with the console and the exit status.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

#if MIRAB65_HAVE_JSON
#include <nlohmann/json.hpp>
#endif

#include "export/export.h"
#include "export/manifest.h"
#include "export/sha256.h"
#include "../support/example_region.h"
#include "../support/run_program.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65 {
namespace {

#if MIRAB65_HAVE_JSON

namespace fs = std::filesystem;
using testing::RunResult;
using testing::TempDir;
using Json = nlohmann::json;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The files under `dir` by their paths relative to it ("legacy/XY_35A/PRODS.XY"), folders left out.
std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (!e.is_directory()) names.insert(fs::relative(e.path(), dir).generic_string());
  return names;
}

const char* const kUserFile = "my notes.txt";
const char* const kUserText = "kept by hand\n";

// The directory holds the manifest's files, the manifest and the user's file, nothing else; each
// file has the manifest's size and digest. Returns the manifest.
Json check_directory(const fs::path& out) {
  const Json m = Json::parse(read_file(out / "manifest.json"));
  std::set<std::string> want{"manifest.json", kUserFile};
  for (const Json& f : m.at("files")) {
    const std::string path = f.at("path");
    SCOPED_TRACE(path);
    EXPECT_TRUE(want.insert(path).second) << "listed twice";
    const exports::FileDigest d = exports::digest_file(out, path);
    EXPECT_EQ(f.at("bytes").get<std::uintmax_t>(), d.bytes);
    EXPECT_EQ(f.at("sha256").get<std::string>(), d.sha256);
  }
  EXPECT_EQ(names_in(out), want);
  EXPECT_EQ(read_file(out / kUserFile), kUserText);
  // Every alternative's JSON summary and the page carry the run's id.
  const std::string id = m.at("run_id");
  for (const Json& f : m.at("files")) {
    const std::string path = f.at("path");
    if (path.size() > 13 && path.ends_with("_summary.json")) {
      EXPECT_EQ(Json::parse(read_file(out / path)).at("run_id"), id) << path;
    }
  }
  EXPECT_NE(read_file(out / "summary.html").find(id), std::string::npos);
  return m;
}

std::vector<std::string> statuses(const Json& m) {
  std::vector<std::string> out;
  for (const Json& a : m.at("alternatives"))
    out.push_back(a.at("area").get<std::string>() + " " + a.at("yralt").get<std::string>() + " " +
                  a.at("status").get<std::string>());
  return out;
}

// Starts the program in `dir` with the test pause set; returns its process.
pid_t start_paused(const TempDir& dir, const std::string& pause, const std::vector<std::string>& args) {
  std::vector<std::string> argv_text{MIRAB65_BINARY};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    setenv(exports::kTestPauseVariable, pause.c_str(), 1);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

TEST(ExportManifest, RunThenStoppedRerunThenGoodRerunLeaveOnlyTheirOwnFiles) {
  TempDir dir;
  testing::copy_example_region(dir.path());
  fs::create_directory(dir.path() / "out");
  dir.put(std::string("out/") + kUserFile, kUserText);
  const fs::path out = dir.path() / "out";
  const std::vector<std::string> args{"--export", "out", "RUN.CTL"};

  const RunResult first = testing::run_program(dir, args);
  ASSERT_EQ(first.status, 0) << first.err;
  const Json m1 = check_directory(out);
  EXPECT_EQ(m1.at("exit_status"), 0);
  EXPECT_TRUE(m1.at("stop").is_null());
  EXPECT_EQ(m1.at("command_line"), (Json{"mirab65", "--export", "out", "RUN.CTL"}));
  EXPECT_EQ(statuses(m1), (std::vector<std::string>{"XY 35A completed", "XY 40B completed"}));
  std::set<std::string> listed;
  for (const Json& f : m1.at("files")) listed.insert(f.at("path").get<std::string>());
  for (const char* name : {"XY_35A_trip_ends.csv", "XY_40B_trip_ends.csv", "XY_40B_households.csv", "summary.html"})
    EXPECT_TRUE(listed.count(name)) << name;
  // The inputs: the control files first, each file once, with its digest.
  const Json& inputs = m1.at("inputs");
  ASSERT_GE(inputs.size(), 4u);
  EXPECT_EQ(inputs[0].at("path"), "QORVEX.CTL");
  EXPECT_EQ(inputs[1].at("path"), "RUN.CTL");
  std::set<std::string> read;
  for (const Json& f : inputs) {
    EXPECT_TRUE(read.insert(f.at("path").get<std::string>()).second) << f;
    EXPECT_EQ(f.at("sha256"), exports::digest_file(dir.path(), f.at("path")).sha256) << f;
  }
  EXPECT_TRUE(read.count("ZDATA1B.40B"));
  for (const char* key : {"started", "finished"}) {
    const std::string t = m1.at(key);
    EXPECT_EQ(t.size(), 25u) << t;  // 2026-12-14T23:15:00+01:00
    EXPECT_TRUE(t[10] == 'T' && (t[19] == '+' || t[19] == '-') && t[22] == ':') << t;
  }

  // One line of the second alternative's household file taken out: the run stops in it.
  const std::string household_file = dir.get("ZDATA1B.40B");
  std::string shortened;
  size_t at = 0;
  for (int line = 0; line < 4; ++line) at = household_file.find('\n', at) + 1;
  shortened = household_file.substr(0, at) + household_file.substr(household_file.find('\n', at) + 1);
  dir.put("ZDATA1B.40B", shortened);
  const RunResult stopped = testing::run_program(dir, args);
  ASSERT_EQ(stopped.status, 1) << stopped.err;
  const Json m2 = check_directory(out);
  EXPECT_NE(m2.at("run_id"), m1.at("run_id"));
  EXPECT_EQ(m2.at("exit_status"), 1);
  EXPECT_EQ(statuses(m2), (std::vector<std::string>{"XY 35A completed", "XY 40B stopped"}));
  const Json& stop = m2.at("stop");
  EXPECT_EQ(stop.at("area"), "XY");
  EXPECT_EQ(stop.at("yralt"), "40B");
  // The message: the console's last lines.
  const std::vector<std::string> console = testing::lf_lines(stopped.out);
  const std::vector<std::string> message = stop.at("message");
  ASSERT_FALSE(message.empty());
  ASSERT_LE(message.size(), console.size());
  EXPECT_EQ(message, std::vector<std::string>(console.end() - static_cast<long>(message.size()), console.end()));
  EXPECT_NE(message.front().find("ZONE NUMBER SEQUENCE"), std::string::npos) << message.front();
  for (const std::string& name : names_in(out)) EXPECT_EQ(name.find("XY_40B"), std::string::npos) << name;
  const std::string page = read_file(out / "summary.html");
  EXPECT_NE(page.find("Alternative XY 40B stopped (exit status 1)"), std::string::npos);
  EXPECT_NE(page.find("ZONE NUMBER SEQUENCE"), std::string::npos);

  // Mended, the run writes every file again.
  dir.put("ZDATA1B.40B", household_file);
  const RunResult good = testing::run_program(dir, args);
  ASSERT_EQ(good.status, 0) << good.err;
  const Json m3 = check_directory(out);
  EXPECT_TRUE(m3.at("stop").is_null());
  EXPECT_EQ(m3.at("files").size(), m1.at("files").size());

  // A run of the first alternative alone removes the second's files, which the manifest listed.
  const std::vector<std::string> groups = testing::lf_lines(dir.get("RUN.CTL"));
  std::string first_only;
  for (size_t n = 0; n < 6; ++n) first_only += groups[n] + "\n";
  dir.put("FIRST.CTL", first_only + "99\n");
  ASSERT_EQ(testing::run_program(dir, {"--export", "out", "FIRST.CTL"}).status, 0);
  const Json m4 = check_directory(out);
  EXPECT_EQ(statuses(m4), std::vector<std::string>{"XY 35A completed"});
  for (const std::string& name : names_in(out)) EXPECT_EQ(name.find("XY_40B"), std::string::npos) << name;
}

// The last step fails (its output file cannot be made) after the trip end and zone input tables
// were begun, at the school step: none of the alternative's files stays, not even under a
// temporary name.
TEST(ExportManifest, AlternativeThatStopsInItsLastStepLeavesNoneOfItsFiles) {
  TempDir dir;
  testing::copy_example_region(dir.path());
  fs::create_directory(dir.path() / "out");
  dir.put(std::string("out/") + kUserFile, kUserText);
  fs::create_directory(dir.path() / "A1DECK.XY");
  const RunResult r = testing::run_program(dir, {"--export", "out", "RUN.CTL"});
  ASSERT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("A1DECK.XY"), std::string::npos) << r.err;
  const Json m = check_directory(dir.path() / "out");
  EXPECT_EQ(statuses(m), (std::vector<std::string>{"XY 35A stopped", "XY 40B not run"}));
  for (const std::string& name : names_in(dir.path() / "out")) EXPECT_EQ(name.find("XY_35A"), std::string::npos) << name;
}

// A run killed as it renames the second alternative's files leaves no part of a file under a
// file's own name: the second alternative's files wait under temporary names, and the next run
// removes them and the first alternative's files that only the killed run listed.
TEST(ExportManifest, KilledRunLeavesNoPartialFileAndTheNextRunCleansUp) {
  TempDir dir;
  testing::copy_example_region(dir.path());
  fs::create_directory(dir.path() / "out");
  dir.put(std::string("out/") + kUserFile, kUserText);
  const fs::path out = dir.path() / "out";
  // An earlier run of the second alternative alone: its files are the manifest's.
  const std::vector<std::string> groups = testing::lf_lines(dir.get("RUN.CTL"));
  std::string second_only;
  for (size_t n = 7; n < 13; ++n) second_only += groups[n] + "\n";
  dir.put("SECOND.CTL", second_only + "99\n");
  ASSERT_EQ(testing::run_program(dir, {"--export", "out", "SECOND.CTL"}).status, 0);
  const Json earlier = check_directory(out);

  const fs::path marker = dir.path() / "paused";
  const pid_t pid = start_paused(dir, "40B:" + marker.string(), {"--export", "out", "RUN.CTL"});
  ASSERT_GT(pid, 0);
  for (int wait = 0; wait < 600 && !fs::exists(marker); ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(fs::exists(marker)) << "the run never reached its pause";
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);

  // Every file under its own name is whole: the earlier run's as its manifest lists it, or one
  // the killed run renamed once complete (in its list).
  std::set<std::string> listed;
  size_t temporary = 0;
  for (const std::string& name : names_in(out)) {
    if (name.rfind(exports::kTemporaryPrefix, 0) == 0) {
      ++temporary;
    } else if (name.rfind(exports::kListPrefix, 0) == 0) {
      for (const std::string& line : testing::lf_lines(read_file(out / name))) listed.insert(line);
    }
  }
  EXPECT_GT(temporary, 0u) << "the second alternative's files wait under temporary names";
  for (const std::string& name : names_in(out)) {
    if (name.rfind(".mirab65-", 0) == 0 || name == kUserFile || name == "manifest.json") continue;
    bool whole = listed.count(name) > 0;
    for (const Json& f : earlier.at("files"))
      if (f.at("path") == name) whole |= f.at("sha256") == exports::digest_file(out, name).sha256;
    EXPECT_TRUE(whole) << name;
  }
  EXPECT_TRUE(listed.count("XY_35A_trip_ends.csv"));

  // The next run, of the first alternative alone: nothing of the killed run or the earlier one
  // stays.
  std::string first_only;
  for (size_t n = 0; n < 6; ++n) first_only += groups[n] + "\n";
  dir.put("FIRST.CTL", first_only + "99\n");
  ASSERT_EQ(testing::run_program(dir, {"--export", "out", "FIRST.CTL"}).status, 0);
  check_directory(out);
  for (const std::string& name : names_in(out)) {
    EXPECT_EQ(name.find("XY_40B"), std::string::npos) << name;
    EXPECT_NE(name.rfind(".mirab65-", 0), 0u) << name;
  }
}

// A zone sent to a public school that has no enrollment: the school step lists the error in the
// first alternative's error file, which the second alternative's replaces; the manifest keeps it
// with that alternative, zone and school zone, and the page lists it.
TEST(ExportManifest, SchoolDataErrorsStayWithTheirAlternative) {
  TempDir dir;
  testing::copy_example_region(dir.path());
  std::string school = read_file(dir.path() / "SCHOOL.35A");
  const size_t zone3 = school.find("\n   3     2") + 1;  // zone 3's grade school: zone 2, made zone 4 (none)
  ASSERT_NE(zone3, 0u);
  school.replace(zone3, 10, "   3     4");
  dir.put("SCHOOL.35A", school);
  fs::create_directory(dir.path() / "out");
  dir.put(std::string("out/") + kUserFile, kUserText);
  const RunResult r = testing::run_program(dir, {"--export", "out", "RUN.CTL"});
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path out = dir.path() / "out";
  const Json m = check_directory(out);
  const Json& alternatives = m.at("alternatives");
  ASSERT_EQ(alternatives.size(), 2u);
  EXPECT_EQ(alternatives[0].at("school_errors"),
            (Json::array({{{"file", "SCHOOLXY.ERR"}, {"zone", 3}, {"school_zone", 4},
                           {"message", " ENROLL 0 FOR SCHTAZ =       4"}}})));
  EXPECT_EQ(alternatives[1].at("school_errors"), Json::array());
  EXPECT_EQ(read_file(dir.path() / "SCHOOLXY.ERR").find("ENROLL"), std::string::npos) << "the second alternative's";
  const std::string page = read_file(out / "summary.html");
  const size_t section = page.find("<section id=\"school-errors\">");
  ASSERT_NE(section, std::string::npos);
  const std::string listed = page.substr(section, page.find("</section>", section) - section);
  EXPECT_NE(listed.find("Alternative XY 35A: 1 error in SCHOOLXY.ERR"), std::string::npos) << listed;
  EXPECT_NE(listed.find("<th scope=\"row\" class=\"n\">3</th><td class=\"n\">4</td><td> ENROLL 0 FOR SCHTAZ =       4</td>"),
            std::string::npos)
      << listed;
  EXPECT_EQ(listed.find("XY 40B"), std::string::npos) << listed;
}

// A manifest reads back into the fields it was written from; one of another form is refused.
TEST(ExportManifest, ReadsBackWhatItWrites) {
  exports::Manifest m;
  m.run_id = "20261214T231500Z-3f9a0c1d2e4b5a69";
  m.started = "2026-12-14T23:15:00+01:00";
  m.finished = "2026-12-14T23:15:02+01:00";
  m.program = "mirab65 1.1.0";
  m.command_line = {"mirab65", "--export", "out", "RUN.CTL"};
  m.exit_status = 1;
  m.stop = exports::ManifestStop{"XY", "40B", {" ABNORMAL STOP"}};
  m.alternatives = {{"XY", "35A", "completed", {{"ZDATA1B.35A", 12, "a tab", 1}}, {{"SCHOOLXY.ERR", 7, 31, "NO SCHOOL"}}},
                    {"XY", "40B", "stopped", {}, {}},
                    {"X ", "45C", "not run", {}, {}}};
  m.comparisons = {{"XY_35A", "", "", "the first alternative of area XY in the run: the base of the others"},
                   {"XY_40B", "baseline:XY_35A", "baseline", "the baseline's alternative of the same area"}};
  m.inputs = {{"RUN.CTL", 194, std::string(64, 'a')}};
  m.files = {{"XY_35A_trip_ends.csv", 4614, std::string(64, 'b')}};
  m.baseline = exports::ManifestBaseline{"../base", "20270104T090000Z-00000000000000ff", "2027-01-04T09:00:00+01:00",
                                         {{"manifest.json", 3210, std::string(64, 'c')}}};
  const exports::Manifest back = exports::parse_manifest(exports::manifest_json(m), "m");
  EXPECT_EQ(exports::manifest_json(back), exports::manifest_json(m));
  EXPECT_EQ(back.alternatives[2].area, "X ");
  EXPECT_EQ(back.stop->message, m.stop->message);
  EXPECT_EQ(back.comparisons[1].kind, "baseline");
  ASSERT_TRUE(back.baseline);
  EXPECT_EQ(back.baseline->files.at(0).sha256, std::string(64, 'c'));

  const Json j = Json::parse(exports::manifest_json(m));
  std::vector<std::string> keys;
  for (const auto& [key, value] : j.items()) keys.push_back(key);
  std::sort(keys.begin(), keys.end());
  EXPECT_TRUE(j.at("comparisons")[0].at("base").is_null());
  EXPECT_EQ(keys, (std::vector<std::string>{"alternatives", "baseline", "command_line", "comparisons", "exit_status", "files",
                                            "finished", "inputs", "program", "run_id", "started", "stop"}));

  for (const std::string& bad : {std::string("{}"), std::string("not json"), std::string("{\"run_id\": 3}")})
    EXPECT_THROW(exports::parse_manifest(bad, "m"), Diagnostic) << bad;
}

#endif

}  // namespace
}  // namespace mirab65
