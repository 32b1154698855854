// Faults in the input files of a real region, through the real program: every case copies the
// example region (two alternatives, 36 and 38 zones, three stations) into a directory of its
// own, puts one fault into one file and runs the whole program. A faulty run ends with the
// system's message or with a diagnostic that names the file and line (the table, for a
// subscript), with the exit status for that kind of end, after exactly the console lines a
// clean run writes up to that point; it leaves what an earlier alternative wrote untouched and
// writes no file of a step that never ran. Inputs that differ only in form (line ends, long
// lines, an end-of-file mark) give the clean run's results byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../support/example_region.h"
#include "../support/run_program.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65 {
namespace {

// Standard error holds nothing but the warnings of the school step (a fault that shifts a school
// district lists errors there, which the run goes on from).
bool school_warnings_only(const std::string& err) {
  for (const std::string& line : mirab65::testing::lf_lines(err))
    if (line.rfind("mirab65: warning: SCHOOL", 0) != 0) return false;
  return true;
}


using testing::example_inputs;
using testing::RunResult;
using testing::run_program;
using testing::TempDir;
using testing::lf_lines;

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------------------------
// The example region and edits of its files

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\n";
  return text;
}

struct Region {
  TempDir dir;
  Region() {
    testing::copy_example_region(dir.path());
  }

  std::string get(const std::string& name) const { return dir.get(name); }
  void put(const std::string& name, const std::string& bytes) const { dir.put(name, bytes); }
  void remove(const std::string& name) const { fs::remove(dir.path() / name); }

  // Changes the lines of a file (line ends are LF in the example region).
  void edit(const std::string& name, const std::function<void(std::vector<std::string>&)>& change) const {
    std::vector<std::string> lines = lf_lines(get(name));
    change(lines);
    put(name, joined(lines));
  }
  // Writes `text` over the columns of line `line` from column `column` on (both from 1); a
  // shorter line is first padded with blanks.
  void set(const std::string& name, int line, int column, const std::string& text) const {
    edit(name, [&](std::vector<std::string>& lines) {
      std::string& l = lines.at(static_cast<size_t>(line - 1));
      size_t end = static_cast<size_t>(column - 1) + text.size();
      if (l.size() < end) l.resize(end, ' ');
      l.replace(static_cast<size_t>(column - 1), text.size(), text);
    });
  }
  // Keeps the first n lines.
  void keep(const std::string& name, size_t n) const {
    edit(name, [&](std::vector<std::string>& lines) { lines.resize(n); });
  }

  RunResult run(const std::vector<std::string>& options = {}) const {
    std::vector<std::string> args = options;
    args.push_back("RUN.CTL");
    return run_program(dir, args);
  }

  // Every file in the directory that is not an input of the example region (devices and
  // directories that a case put in the place of a file are not files).
  std::map<std::string, std::string> outputs() const {
    static const std::vector<std::string> inputs = example_inputs();
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      std::string name = e.path().filename().string();
      if (e.is_regular_file() && !std::binary_search(inputs.begin(), inputs.end(), name)) files[name] = get(name);
    }
    return files;
  }
};

using Fault = std::function<void(const Region&)>;

// The clock line of the title page ("        hh:mm:ss    mm/dd/yyyy") differs from run to run.
std::string without_clock(const std::string& text) {
  std::string out;
  for (const auto& line : lf_lines(text)) {
    const bool clock = line.size() == 31 && line.compare(0, 8, "        ") == 0 && line[10] == ':' && line[13] == ':' &&
                       line[22] == '/' && line[25] == '/' && line[30] == '\r';
    out += (clock ? "(clock)\r" : line) + "\n";
  }
  return out;
}

struct Outcome {
  RunResult result;
  std::map<std::string, std::string> files;
};

Outcome run_once(const Fault& fault, const std::vector<std::string>& options) {
  Region region;
  fault(region);
  Outcome o{region.run(options), region.outputs()};
  for (auto& f : o.files)
    if (f.first.rfind("GEN", 0) == 0) f.second = without_clock(f.second);
  // The directory of the run, which messages may name, as a mark the same for every run.
  const std::string dir = region.dir.path().string();
  for (size_t at; (at = o.result.err.find(dir)) != std::string::npos;) o.result.err.replace(at, dir.size(), "<dir>");
  return o;
}

// The run without the input checker, whose outcome the cases pin; and the same run with the
// checker, which may only add its warnings in front of standard error.
Outcome run_region(const Fault& fault) {
  Outcome plain = run_once(fault, {"--no-check"});
  const Outcome checked = run_once(fault, {});
  EXPECT_EQ(checked.result.status, plain.result.status) << "the input checker changed the exit status";
  EXPECT_EQ(checked.result.out, plain.result.out) << "the input checker changed standard output";
  EXPECT_EQ(checked.files, plain.files) << "the input checker changed an output file";
  const std::string& err = checked.result.err;
  EXPECT_TRUE(err.size() >= plain.result.err.size() &&
              err.compare(err.size() - plain.result.err.size(), std::string::npos, plain.result.err) == 0)
      << "standard error with the checker does not end with that of the run without it:\n" << err;
  for (const std::string& line : lf_lines(err.substr(0, err.size() - plain.result.err.size())))
    EXPECT_EQ(line.rfind("mirab65: warning: ", 0), 0u) << "not a warning: " << line;
  return plain;
}

// The example region as it is.
const Outcome& clean() {
  static const Outcome o = run_region([](const Region&) {});
  return o;
}

// The example region with its first alternative only: what the second alternative may not
// touch before the step that rewrites a file.
const Outcome& first_alternative_only() {
  static const Outcome o = run_region([](const Region& r) { r.set("RUN.CTL", 7, 1, "99"); });
  return o;
}

const int kZonesi[3] = {0, 36, 38};

// ---------------------------------------------------------------------------------------------
// Where a run stops

// The steps of an alternative in the order the driver calls them; Control is the reading of the
// alternative's seven run control records.
enum class Step { Control, Inout, Stp60, Readat, Readspgn, Readrate, Makeseed, Report1, Calcpa, Adjpa, School, Report2, A1deck };

// The files a step writes, other than ZAP.TEM and the report file.
struct Written {
  const char* file;
  Step step;
};
const Written kWritten[] = {{"hhcellsXY.txt", Step::Makeseed}, {"PRODS.XY", Step::Adjpa},   {"ATTRS.XY", Step::Adjpa},
                            {"PBSCH.XY", Step::School},        {"SCHOOLXY.ERR", Step::School}, {"A1DECK.XY", Step::A1deck}};

struct Stop {
  int alt;        // the alternative that stops (1 or 2); 0 for start-up, before any alternative
  Step step;      // the step that stops it
  int extra = 0;  // console lines of the clean run the step writes before it stops
  int zap = -1;   // ZAP.TEM records of this alternative when the pass stops inside its zone loop
};

// Console text as lines, and the clean console cut where a stop leaves it.
struct Console {
  std::vector<std::string> lines;
  explicit Console(const std::string& text) : lines(lf_lines(text)) {}

  size_t find(size_t from, const std::function<bool(const std::string&)>& match) const {
    for (size_t i = from; i < lines.size(); ++i)
      if (match(lines[i])) return i;
    ADD_FAILURE() << "the clean console lacks an expected line";
    return lines.size();
  }
  // Table row of alternative alt (rows begin " |   ", the heading " |  AREA").
  size_t row(int alt) const {
    size_t i = 0;
    for (int n = 1; n <= alt; ++n) i = find(n == 1 ? 0 : i + 1, [](const std::string& l) { return l.rfind(" |   ", 0) == 0; });
    return i;
  }
  size_t balattr(int alt) const {
    return find(row(alt), [](const std::string& l) { return l.rfind(" balattr=", 0) == 0; });
  }
  size_t end(int alt) const {
    if (alt == 1) return row(2);
    size_t closing = lines.size();
    while (closing > 0 && lines[closing - 1] != " +--------+---------+---------+") --closing;
    return closing - 1;
  }
  // Number of lines written before the stop.
  size_t before(const Stop& s) const {
    if (s.alt == 0) return static_cast<size_t>(s.extra);
    size_t at;
    switch (s.step) {
      case Step::Control: at = row(s.alt); break;
      case Step::Inout: case Step::Stp60: case Step::Readat: case Step::Readspgn: case Step::Readrate: case Step::Makeseed:
        at = row(s.alt) + 3;  // the row and its two empty lines
        break;
      case Step::Report1: case Step::Calcpa: case Step::Adjpa: at = balattr(s.alt); break;
      case Step::School: at = balattr(s.alt) + 2; break;
      default: at = end(s.alt);
    }
    return at + static_cast<size_t>(s.extra);
  }
};

// An integer item of a console line: right-aligned in 12 columns.
std::string i12(long v) {
  std::string s = std::to_string(v);
  return std::string(12 - std::min<size_t>(12, s.size()), ' ') + s;
}

// Texts replaced in the clean console before it is cut (a changed table row, a changed value).
using Edits = std::vector<std::pair<std::string, std::string>>;

std::string edited(std::string text, const Edits& edits) {
  for (const auto& [from, to] : edits) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
      text.replace(pos, from.size(), to);
      pos += to.size();
    }
  }
  return text;
}

struct Case {
  const char* what;
  Fault fault;
  int status;                     // 1 fatal stop, 2 diagnostic (0: the run ends normally)
  Stop stop;
  std::vector<std::string> out = {};  // console lines the stop writes after the clean run's lines
  std::vector<std::string> err = {};  // what the diagnostic must say; none: standard error stays empty
  Edits edits = {};
  bool zap_as_clean = true;       // the stopping alternative's ZAP.TEM records are the clean run's
};

// Runs the case and checks how the run ended; returns what it left for further checks.
Outcome check(const Case& c) {
  SCOPED_TRACE(c.what);
  const Outcome& ref = clean();
  Outcome got = run_region(c.fault);
  const RunResult& r = got.result;

  EXPECT_EQ(r.status, c.status);
  Console console(edited(ref.result.out, c.edits));
  std::vector<std::string> expected(console.lines.begin(),
                                    console.lines.begin() + static_cast<long>(std::min(console.before(c.stop), console.lines.size())));
  expected.insert(expected.end(), c.out.begin(), c.out.end());
  EXPECT_EQ(r.out, joined(expected));
  if (c.err.empty()) {
    EXPECT_TRUE(school_warnings_only(r.err)) << r.err;
  } else {
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;  // one diagnostic line
    for (const auto& part : c.err) EXPECT_NE(r.err.find(part), std::string::npos) << "'" << part << "' not in: " << r.err;
  }

  // Files of steps that never ran: absent in the first alternative, the first alternative's own
  // in the second.
  for (const Written& w : kWritten) {
    if (c.stop.alt != 0 && w.step <= c.stop.step) continue;
    if (c.stop.alt == 2) {
      EXPECT_TRUE(got.files.count(w.file) && got.files.at(w.file) == first_alternative_only().files.at(w.file))
          << w.file << " of the first alternative was changed";
    } else {
      EXPECT_EQ(got.files.count(w.file), 0u) << w.file << " written by a step that never ran";
    }
  }

  // ZAP.TEM: every record of the earlier alternative as in the clean run, then one record for
  // every zone the stopping alternative's pass finished.
  int zones = 0;
  if (c.stop.alt != 0 && c.stop.step > Step::Calcpa) zones = kZonesi[c.stop.alt];
  if (c.stop.step == Step::Calcpa) zones = c.stop.zap;
  EXPECT_GE(zones, 0) << "a stop in the pass needs its ZAP.TEM record count";
  const size_t earlier = c.stop.alt == 2 ? static_cast<size_t>(kZonesi[1]) : 0;
  // ZAP.TEM is made once the run control file is open: a stop at start-up leaves none.
  const bool started = c.stop.alt != 0 || c.status == 0;
  EXPECT_EQ(got.files.count("ZAP.TEM"), started ? 1u : 0u) << "ZAP.TEM is made when the run starts, not before";
  if (zones < 0 || got.files.count("ZAP.TEM") == 0) return got;
  std::vector<std::string> zap = lf_lines(got.files.at("ZAP.TEM"));
  std::vector<std::string> zap_clean = lf_lines(ref.files.at("ZAP.TEM"));
  EXPECT_EQ(zap.size(), earlier + static_cast<size_t>(zones));
  const size_t same = c.zap_as_clean ? zap.size() : std::min(zap.size(), earlier);
  for (size_t i = 0; i < same && i < zap_clean.size(); ++i) EXPECT_EQ(zap[i], zap_clean[i]) << "ZAP.TEM record " << i + 1;
  return got;
}

// A run that stops with "ABNORMAL STOP" after these lines.
std::vector<std::string> abnormal(std::vector<std::string> lines) {
  lines.push_back(" ABNORMAL STOP");
  return lines;
}

std::vector<std::string> unexpected_end(const char* file, const char* control, int line, int zonesi) {
  return abnormal({std::string(" UNEXPECTED END OF ") + file, " FILE AT LINE " + i12(line),
                   std::string(" PER ") + control + " NUMBER OF INTERNAL ZONES = " + i12(zonesi), ""});
}

std::vector<std::string> station_end(int zone) { return abnormal({" UNEXPECTED END OF ZDATA4B FILE AT ZONE " + i12(zone)}); }

Fault missing(const char* name) {
  return [name](const Region& r) { r.remove(name); };
}
Fault keep(const char* name, size_t n) {
  return [name, n](const Region& r) { r.keep(name, n); };
}
Fault set(const char* name, int line, int column, std::string text) {
  return [=](const Region& r) { r.set(name, line, column, text); };
}
Fault put(const char* name, std::string bytes) {
  return [name, bytes](const Region& r) { r.put(name, bytes); };
}
// The file's lines with line n repeated `times` more times.
Fault repeat(const char* name, int line, int times) {
  return [=](const Region& r) {
    r.edit(name, [&](std::vector<std::string>& lines) {
      const std::string copy = lines.at(static_cast<size_t>(line - 1));
      lines.insert(lines.begin() + line, static_cast<size_t>(times), copy);
    });
  };
}

// ---------------------------------------------------------------------------------------------
// Missing and short files

TEST(Faults, MissingInputFiles) {
  const Case cases[] = {
      {"suite control file", missing("QORVEX.CTL"), 2, {0, Step::Control}, {}, {"QORVEX.CTL"}},
      {"run control file", missing("RUN.CTL"), 2, {0, Step::Control}, {}, {"RUN.CTL"}},
      {"profile", missing("PROFILE.MAS"), 2, {1, Step::Inout}, {}, {"PROFILE.MAS"}},
      {"reference-zone file", missing("STP60XY.SYN"), 1, {1, Step::Stp60}, abnormal({" FILESTP60XY.SYN NOT PRESENT"})},
      {"area-type file", missing("ATXY_35.DAT"), 1, {1, Step::Readat}, abnormal({" FILE ATXX_{Year}.DAT NOT PRESENT"})},
      {"area-type file of the second alternative", missing("ATXY_40.DAT"), 1, {2, Step::Readat},
       abnormal({" FILE ATXX_{Year}.DAT NOT PRESENT"})},
      {"zonal household file", missing("ZDATA1B.35A"), 1, {1, Step::Readat}, abnormal({" FILE ZDATA1B.altin NOT PRESENT"})},
      {"zonal household file of the second alternative", missing("ZDATA1B.40B"), 1, {2, Step::Readat},
       abnormal({" FILE ZDATA1B.altin NOT PRESENT"})},
      {"zonal employment file", missing("ZDATA2XY.TEM"), 1, {1, Step::Readat}, abnormal({" FILE ZDATA2.altin NOT PRESENT"})},
      {"special generator file", missing("ZDATA3B.35A"), 2, {1, Step::Readspgn}, {}, {"ZDATA3B.35A"}},
      {"special generator file of the second alternative", missing("ZDATA3B.40B"), 2, {2, Step::Readspgn}, {}, {"ZDATA3B.40B"}},
      {"trip rate file", missing("GRATEBXY.SYN"), 2, {1, Step::Readrate}, {}, {"GRATEBXY.SYN"}},
      {"school file", missing("SCHOOL.35A"), 2, {1, Step::Calcpa, 0, 0}, {}, {"SCHOOL.35A"}},
      {"school file of the second alternative", missing("SCHOOL.40B"), 2, {2, Step::Calcpa, 0, 0}, {}, {"SCHOOL.40B"}},
      {"external station file", missing("ZDATA4B.35A"), 2, {1, Step::Calcpa, 0, 0}, {}, {"ZDATA4B.35A"}},
      {"external station file of the second alternative", missing("ZDATA4B.40B"), 2, {2, Step::Calcpa, 0, 0}, {}, {"ZDATA4B.40B"}},
  };
  for (const Case& c : cases) check(c);
}

TEST(Faults, ShortFiles) {
  const Case cases[] = {
      {"zonal household file of 20 records", keep("ZDATA1B.35A", 20), 1, {1, Step::Readat},
       unexpected_end("ZDATA1B", "TRIVOC.CTL", 21, 36)},
      {"zonal household file cut inside record 20",
       [](const Region& r) {
         std::string t = r.get("ZDATA1B.35A");
         size_t line20 = 0;
         for (int n = 1; n < 20; ++n) line20 = t.find('\n', line20) + 1;
         r.put("ZDATA1B.35A", t.substr(0, line20 + 40));
       },
       1, {1, Step::Readat}, unexpected_end("ZDATA1B", "TRIVOC.CTL", 21, 36)},
      {"zonal household file of the second alternative one record short", keep("ZDATA1B.40B", 37), 1, {2, Step::Readat},
       unexpected_end("ZDATA1B", "TRIVOC.CTL", 38, 38)},
      {"zonal employment file of 30 records", keep("ZDATA2XY.TEM", 30), 1, {1, Step::Readat},
       unexpected_end("ZDATA2", "PROFILE.MAS", 31, 36)},
      {"zonal employment file long enough for the first alternative only", keep("ZDATA2XY.TEM", 37), 1, {2, Step::Readat},
       unexpected_end("ZDATA2", "PROFILE.MAS", 38, 38)},
      {"school file of 20 records", keep("SCHOOL.35A", 20), 2, {1, Step::Calcpa, 0, 20}, {},
       {"SCHOOL.35A:21: read past the end"}},
      {"school file of the second alternative one record short", keep("SCHOOL.40B", 37), 2, {2, Step::Calcpa, 0, 37}, {},
       {"SCHOOL.40B:38: read past the end"}},
      {"station file ending before the last station", keep("ZDATA4B.35A", 4), 1, {1, Step::Calcpa, 0, 36}, station_end(38)},
      {"station file without station records", keep("ZDATA4B.35A", 2), 1, {1, Step::Calcpa, 0, 36}, station_end(0)},
      {"station file of the second alternative ending before the last station", keep("ZDATA4B.40B", 4), 1,
       {2, Step::Calcpa, 0, 38}, station_end(40)},
  };
  for (const Case& c : cases) check(c);
}

// A file that cannot be read, created or written completely (a full disk) is a diagnostic naming
// it, never a silently short file.
TEST(Faults, FilesThatCannotBeReadOrWritten) {
  const auto directory = [](const char* name) -> Fault {
    return [name](const Region& r) {
      r.remove(name);
      fs::create_directory(r.dir.path() / name);
    };
  };
  const auto full_disk = [](const char* name) -> Fault {
    return [name](const Region& r) { fs::create_symlink("/dev/full", r.dir.path() / name); };
  };
  const Case cases[] = {
      {"a directory in the place of the trip rate file", directory("GRATEBXY.SYN"), 2, {1, Step::Readrate}, {},
       {"GRATEBXY.SYN: read error"}},
      {"a directory in the place of the production file", directory("PRODS.XY"), 2, {1, Step::Adjpa}, {},
       {"PRODS.XY: cannot create the file"}},
      {"production file on a full disk", full_disk("PRODS.XY"), 2, {1, Step::Adjpa, 2}, {},
       {"PRODS.XY: the file could not be written completely"}},
      {"auto deck on a full disk", full_disk("A1DECK.XY"), 2, {1, Step::A1deck}, {},
       {"A1DECK.XY: the file could not be written completely"}},
  };
  for (const Case& c : cases) check(c);
}

TEST(Faults, EmptyFiles) {
  const Case cases[] = {
      {"suite control file", put("QORVEX.CTL", ""), 1, {0, Step::Control},
       abnormal({" REGIONAL FILEIN INFO NOT FOUND FROM", " FILE QORVEX.CTL  --  CORRECT AND RERUN"})},
      // A run control file that ends where an alternative is due ends the run normally.
      {"run control file", put("RUN.CTL", ""), 0, {0, Step::Control, 6}, {" +--------+---------+---------+", ""}},
      {"zonal household file", put("ZDATA1B.35A", ""), 1, {1, Step::Readat}, unexpected_end("ZDATA1B", "TRIVOC.CTL", 1, 36)},
      {"zonal employment file", put("ZDATA2XY.TEM", ""), 1, {1, Step::Readat}, unexpected_end("ZDATA2", "PROFILE.MAS", 1, 36)},
      {"school file", put("SCHOOL.35A", ""), 2, {1, Step::Calcpa, 0, 0}, {}, {"SCHOOL.35A:1: read past the end"}},
      {"station file", put("ZDATA4B.35A", ""), 1, {1, Step::Calcpa, 0, 36}, station_end(0)},
  };
  for (const Case& c : cases) check(c);
}

// ---------------------------------------------------------------------------------------------
// Characters that do not belong in a numeric field

TEST(Faults, NonNumericCharacterInANumericField) {
  const Case cases[] = {
      {"run control file: letter O for a zero in ZONESI", set("RUN.CTL", 3, 4, "O"), 2, {1, Step::Control}, {},
       {"RUN.CTL:3: columns 1-4: '  3O' is not a whole number"}},
      {"run control file: ZONE1 of the second alternative", set("RUN.CTL", 12, 3, "O"), 2, {2, Step::Control}, {},
       {"RUN.CTL:12: columns 1-4: ' 4O1' is not a whole number"}},
      {"profile: BALATTR value", set("PROFILE.MAS", 7, 1, "Y"), 2, {1, Step::Adjpa}, {},
       {"PROFILE.MAS:7: column 1: 'Y' is not a whole number"}},
      {"area-type file: area type", set("ATXY_35.DAT", 5, 11, "Z"), 2, {1, Step::Readat}, {},
       {"ATXY_35.DAT:5: columns 10-11: ' Z' is not a whole number"}},
      {"area-type file of the second alternative: terminal code", set("ATXY_40.DAT", 2, 14, "T"), 2, {2, Step::Readat}, {},
       {"ATXY_40.DAT:2: column 14: 'T' is not a whole number"}},
      {"zonal household file: households", set("ZDATA1B.35A", 7, 16, "l"), 2, {1, Step::Readat}, {},
       {"ZDATA1B.35A:7: columns 13-18: '   l19' is not a whole number"}},
      {"zonal household file: decimal comma in a real field", set("ZDATA1B.35A", 9, 88, ","), 2, {1, Step::Readat}, {},
       {"ZDATA1B.35A:9: columns 86-89: ' 1,0' is not a number"}},
      {"zonal household file of the second alternative: its last record", set("ZDATA1B.40B", 38, 140, "x"), 2,
       {2, Step::Readat}, {}, {"ZDATA1B.40B:38: columns 136-141"}},
      {"zonal employment file: commercial employment", set("ZDATA2XY.TEM", 10, 17, "O"), 2, {1, Step::Readat}, {},
       {"ZDATA2XY.TEM:10: columns 15-20"}},
      {"zonal employment file: tab from a spreadsheet", set("ZDATA2XY.TEM", 3, 9, "\t"), 2, {1, Step::Readat}, {},
       {"ZDATA2XY.TEM:3: columns 9-14: '\\x09"}},
      {"zonal employment file: a record only the second alternative reads", set("ZDATA2XY.TEM", 37, 30, "#"), 2,
       {2, Step::Readat}, {}, {"ZDATA2XY.TEM:37: columns 27-32"}},
      {"reference-zone file: a count", set("STP60XY.SYN", 3, 75, "X"), 2, {1, Step::Stp60}, {},
       {"STP60XY.SYN:3: columns 71-80"}},
      {"reference-zone file: the reference number", set("STP60XY.SYN", 3, 28, "#"), 2, {1, Step::Stp60}, {},
       {"STP60XY.SYN:3: columns 27-30"}},
      {"special generator file: total trips", set("ZDATA3B.35A", 4, 15, "O"), 2, {1, Step::Readspgn}, {},
       {"ZDATA3B.35A:4: columns 11-16"}},
      {"special generator file: thousands separator in the enplanements", set("ZDATA3B.35A", 11, 9, "   1,200"), 2,
       {1, Step::Readspgn}, {}, {"ZDATA3B.35A:11: columns 9-16: '   1,200' is not a whole number"}},
      {"special generator file of the second alternative: a purpose percent", set("ZDATA3B.40B", 6, 21, "?"), 2,
       {2, Step::Readspgn}, {}, {"ZDATA3B.40B:6: columns 20-22"}},
      {"trip rate file: production rate", set("GRATEBXY.SYN", 5, 24, "o"), 2, {1, Step::Readrate}, {},
       {"GRATEBXY.SYN:5: columns 21-26: ' 0.o00' is not a number"}},
      {"trip rate file: attraction rate", set("GRATEBXY.SYN", 84, 20, "x"), 2, {1, Step::Readrate}, {},
       {"GRATEBXY.SYN:84: columns 18-23"}},
      {"trip rate file: origin area type", set("GRATEBXY.SYN", 95, 10, "a"), 2, {1, Step::Readrate}, {},
       {"GRATEBXY.SYN:95: columns 8-10"}},
      {"trip rate file: regional average", set("GRATEBXY.SYN", 169, 10, "#"), 2, {1, Step::Readrate}, {},
       {"GRATEBXY.SYN:169: columns 7-14"}},
      {"trip rate file: curve number", set("GRATEBXY.SYN", 173, 10, "X"), 2, {1, Step::Readrate}, {},
       {"GRATEBXY.SYN:173: column 10: 'X' is not a digit"}},
      {"trip rate file: a sign in the children class of a curve", set("GRATEBXY.SYN", 173, 6, "-"), 2, {1, Step::Readrate}, {},
       {"GRATEBXY.SYN:173: column 6: '-' is not a digit"}},
      {"auto ownership file: a share", set("aown_XY.csv", 4, 29, "l"), 2, {1, Step::Makeseed, 1 + 3}, {},
       {"aown_XY.csv:4: columns 25-31"}},
      {"school file: non-public enrollment, read by the pass", set("SCHOOL.35A", 12, 46, "O"), 2, {1, Step::Calcpa, 0, 11}, {},
       {"SCHOOL.35A:12: columns 41-46"}},
      {"school file: the column read and not used", set("SCHOOL.35A", 30, 92, "Y"), 2, {1, Step::Calcpa, 0, 29}, {},
       {"SCHOOL.35A:30: column 92: 'Y' is not a whole number"}},
      {"school file: designated school, read by the school step only", set("SCHOOL.35A", 12, 9, "1O"), 2, {1, Step::School}, {},
       {"SCHOOL.35A:12: columns 5-10"}},
      {"school file: trips per student, read by the school step only", set("SCHOOL.35A", 5, 66, "x"), 2, {1, Step::School}, {},
       {"SCHOOL.35A:5: columns 65-70"}},
      {"school file of the second alternative", set("SCHOOL.40B", 5, 50, "O"), 2, {2, Step::Calcpa, 0, 4}, {},
       {"SCHOOL.40B:5: columns 47-52"}},
      {"station file: total productions", set("ZDATA4B.35A", 4, 12, "O"), 2, {1, Step::Calcpa, 0, 36}, {},
       {"ZDATA4B.35A:4: columns 9-14"}},
      {"station file: an auto share, read by the auto deck only", set("ZDATA4B.35A", 4, 98, "l"), 2, {1, Step::A1deck}, {},
       {"ZDATA4B.35A:4: columns 96-98"}},
      {"station file of the second alternative", set("ZDATA4B.40B", 5, 60, "o"), 2, {2, Step::Calcpa, 0, 38}, {},
       {"ZDATA4B.40B:5: columns 60-62"}},
      {"zonal household file starting with a byte order mark", [](const Region& r) { r.put("ZDATA1B.35A", "\xef\xbb\xbf" + r.get("ZDATA1B.35A")); },
       2, {1, Step::Readat}, {}, {"ZDATA1B.35A:1: columns 1-6: '\\xef\\xbb\\xbf   ' is not a whole number"}},
  };
  for (const Case& c : cases) check(c);
}

// ---------------------------------------------------------------------------------------------
// Zone order and values beyond the tables

TEST(Faults, ZoneNumberSequence) {
  const std::vector<std::string> zdata1b = abnormal({" ERROR IN ZONE NUMBER SEQUENCE IN FILE", " ZDATA1B AT LINE NUMBER " + i12(3), ""});
  const Fault swap34 = [](const Region& r) { r.edit("ZDATA1B.35A", [](auto& l) { std::swap(l[2], l[3]); }); };
  const Case cases[] = {
      {"zonal household file with two records swapped", swap34, 1, {1, Step::Readat}, zdata1b},
      {"zonal household file of the second alternative with a record twice", repeat("ZDATA1B.40B", 36, 1), 1,
       {2, Step::Readat}, abnormal({" ERROR IN ZONE NUMBER SEQUENCE IN FILE", " ZDATA1B AT LINE NUMBER " + i12(37), ""})},
      {"zonal employment file with zone 3 in record 2", set("ZDATA2XY.TEM", 2, 5, "   3"), 1, {1, Step::Readat},
       abnormal({" ERROR IN ZONE NUMBER SEQUENCE IN FILE", " ZDATA2 AT LINE NUMBER " + i12(2), " ITAZ =      3"})},
      {"zonal employment file with zone 38 in record 37", set("ZDATA2XY.TEM", 37, 5, "  38"), 1, {2, Step::Readat},
       abnormal({" ERROR IN ZONE NUMBER SEQUENCE IN FILE", " ZDATA2 AT LINE NUMBER " + i12(37), " ITAZ =     38"})},
      {"school file with zone 12 in record 11", set("SCHOOL.35A", 11, 1, "  12"), 1, {1, Step::Calcpa, 0, 10},
       abnormal({" ERROR IN ZONE NUMBER SEQUENCE IN FILE", " SCHOOL AT LINE NUMBER " + i12(11), ""})},
      {"school file of the second alternative missing a record", [](const Region& r) { r.edit("SCHOOL.40B", [](auto& l) { l.erase(l.begin() + 19); }); },
       1, {2, Step::Calcpa, 0, 19}, abnormal({" ERROR IN ZONE NUMBER SEQUENCE IN FILE", " SCHOOL AT LINE NUMBER " + i12(20), ""})},
  };
  for (const Case& c : cases) check(c);
}

TEST(Faults, ValuesBeyondTheirTables) {
  const Edits zonesi5001 = {{" |   XY   |   35A   |    36   |", " |   XY   |   35A   |  5001   |"}};
  const Case cases[] = {
      // Zones
      {"area-type file: zone 0", set("ATXY_35.DAT", 1, 1, "   0"), 2, {1, Step::Readat}, {}, {"ATXY_35.DAT:1: subscript out of range", "table AT", " 0,"}},
      {"area-type file: zone -1", set("ATXY_35.DAT", 2, 1, "  -1"), 2, {1, Step::Readat}, {}, {"table AT", " -1,"}},
      {"zonal household file: zone 6000", set("ZDATA1B.35A", 5, 1, "  6000"), 2, {1, Step::Readat}, {},
       {"ZDATA1B.35A:5: subscript out of range", "table RTAZ", " 6000,"}},
      {"zonal employment file: blank zone", set("ZDATA2XY.TEM", 8, 5, "    "), 2, {1, Step::Readat}, {}, {"ZDATA2XY.TEM:8: subscript out of range", "table EIND", " 0,"}},
      {"zonal household file: reference zone 5001", set("ZDATA1B.35A", 7, 7, "  5001"), 2, {1, Step::Makeseed, 1 + 6}, {},
       {"zone 7: subscript out of range", "table REF0", " 5001,"}},
      {"school file: a record beyond the internal zones for zone 9999",
       [](const Region& r) { r.edit("SCHOOL.35A", [](auto& l) { l.push_back(l[0]); l.back().replace(0, 4, "9999"); }); },
       2, {1, Step::School}, {}, {"SCHOOL.35A:37: subscript out of range", "table AT", " 9999,"}},
      {"station file: station 5001", set("ZDATA4B.35A", 4, 5, "5001"), 2, {1, Step::Calcpa, 0, 36}, {}, {"ZDATA4B.35A:4: subscript out of range", "table PX", " 5001,"}},
      {"station file: station 0", set("ZDATA4B.35A", 3, 5, "   0"), 2, {1, Step::Calcpa, 0, 36}, {}, {"table PX", " 0,"}},
      {"station file: 201 station records", repeat("ZDATA4B.35A", 3, 200), 2, {1, Step::Calcpa, 0, 36}, {}, {"ZDATA4B.35A:203: subscript out of range", "table ZD4", " 201,"}},
      {"special generator file: airport zone 0", set("ZDATA3B.35A", 11, 5, "   0"), 2, {1, Step::Readspgn}, {},
       {"ZDATA3B.35A:11: subscript out of range", "table PLANE", " 0,"}},
      {"special generator file: airport zone 5001 in the second alternative", set("ZDATA3B.40B", 11, 5, "5001"), 2,
       {2, Step::Readspgn}, {}, {"ZDATA3B.40B:11: subscript out of range", "table PLANE", " 5001,"}},
      {"special generator file: 5001 generators", repeat("ZDATA3B.35A", 3, 5000), 2, {1, Step::Readspgn}, {},
       {"table SPGEN", " 5001,"}},
      {"run control file: ZONESA 5001", set("RUN.CTL", 4, 1, "5001"), 2, {1, Step::Readspgn}, {}, {"table SPGEN", " 5001,"}},
      {"run control file: ZONESI and ZONESA 5001",
       [](const Region& r) { r.set("RUN.CTL", 3, 1, "5001"); r.set("RUN.CTL", 4, 1, "5001"); }, 1, {1, Step::Readat},
       unexpected_end("ZDATA1B", "TRIVOC.CTL", 37, 5001), {}, zonesi5001},
      {"run control file: combined zones of the second alternative beyond 5000", set("RUN.CTL", 12, 1, "4990"), 2,
       {2, Step::Calcpa, 0, 11}, {}, {"zone 12: subscript out of range", "table ZAP", " 5001,"}, {}, false},
      // Reference numbers
      {"reference-zone file: reference number 4001", set("STP60XY.SYN", 3, 27, "4001"), 2, {1, Step::Stp60}, {},
       {"STP60XY.SYN:3: subscript out of range", "table NUMREC", " 4001,"}},
      {"reference-zone file: reference number -5", set("STP60XY.SYN", 3, 27, "  -5"), 2, {1, Step::Stp60}, {},
       {"table NUMREC", " -5,"}},
      // Area types
      {"area-type file: area type 6", set("ATXY_35.DAT", 22, 10, " 6"), 1, {1, Step::Calcpa, 0, 19},
       {"     6 is illegal area type  * fatal"}},
      {"area-type file: area type -1", set("ATXY_35.DAT", 22, 10, "-1"), 2, {1, Step::Calcpa, 0, 19}, {}, {"zone 20: subscript out of range", "table ORATE", " -1,"}},
      {"trip rate file: attraction rates of area type 6", set("GRATEBXY.SYN", 84, 9, " 6"), 2, {1, Step::Readrate}, {},
       {"GRATEBXY.SYN:84: subscript out of range", "table ARATE", " 6,"}},
      // Purposes, cells, classes and curves of the trip rate file
      {"trip rate file: attraction purpose 13", set("GRATEBXY.SYN", 84, 2, "    13"), 2, {1, Step::Readrate}, {},
       {"table ARATE", " 13,"}},
      {"trip rate file: 4 autos for a person purpose", set("GRATEBXY.SYN", 7, 19, "4"), 2, {1, Step::Readrate}, {},
       {"table PRATEP", " 17,"}},
      {"trip rate file: 4 autos for a worker purpose", set("GRATEBXY.SYN", 5, 19, "4"), 2, {1, Step::Readrate}, {},
       {"table PRATEW", " 13,"}},
      {"trip rate file: children class 2", set("GRATEBXY.SYN", 5, 13, "2"), 2, {1, Step::Readrate}, {}, {"table PRATEW", " 2,"}},
      {"trip rate file: hotel/motel rates of purpose 13", set("GRATEBXY.SYN", 71, 2, "    13"), 2, {1, Step::Readrate}, {},
       {"table HMBRAT", " 13,"}},
      {"trip rate file: averages of children class 2", set("GRATEBXY.SYN", 169, 2, "    2"), 2, {1, Step::Readrate}, {},
       {"table AVGV", " 2,"}},
      {"trip rate file: vehicle curve 5", set("GRATEBXY.SYN", 173, 10, "5"), 2, {1, Step::Readrate}, {}, {"GRATEBXY.SYN:173: subscript out of range", "table VEHCV", " 5,"}},
      // Generator slots and station records are bounded above (5001 generators, 201 stations).
  };
  for (const Case& c : cases) check(c);
}

// Values that fit their input fields but make trips no whole number can hold: the fields they
// reach show asterisks, and the balancing stops with a diagnostic naming the zone and purpose.
TEST(Faults, ValuesTooLargeForWholeNumbers) {
  {
    const Case c{"trip rate file: HBW rate 9E37", set("GRATEBXY.SYN", 5, 21, "  9E37"), 2, {1, Step::Adjpa, 2}, {},
                 {"zone 1, purpose 1: a balanced trip end (2.05697527e+36) exceeds the range of a 32-bit integer"}, {}, false};
    const Outcome got = check(c);
    // Zone 1's zero-auto HBW productions do not fit the ten columns of ZAP.TEM.
    EXPECT_EQ(lf_lines(got.files.at("ZAP.TEM")).at(0).substr(0, 16), "   401**********");
  }
  {
    // 100 times the share overflows: the zone's targets, cells and trips are not numbers.
    const Case c{"auto ownership file: share 9.9E+37", set("aown_XY.csv", 1, 17, "9.9E+37"), 2, {1, Step::Adjpa, 2}, {},
                 {"zone 1, purpose 1: a balanced trip end (", "nan) exceeds the range of a 32-bit integer"},
                 {{"            1       38.74000       45.03000", "            1            inf       45.03000"},
                  // Production totals that are not numbers are not above 0.001.
                  {" balattr=", " ** ERROR -- SCHOOL FACTOR=1 *******\n ** ERROR -- College/Univ FACTOR=1 *******\n balattr="}},
                 false};
    const Outcome got = check(c);
    const std::string cells = lf_lines(got.files.at("hhcellsXY.txt")).at(0);
    EXPECT_EQ(cells.substr(0, 6), "     1");
    EXPECT_NE(cells.find("******"), std::string::npos) << cells;  // cells that are not numbers
    EXPECT_EQ(cells.find("nan"), std::string::npos) << cells;
    EXPECT_EQ(lf_lines(got.files.at("ZAP.TEM")).at(0).substr(0, 16), "   401**********");
  }
}

// ---------------------------------------------------------------------------------------------
// The run control file

TEST(Faults, Separators) {
  const std::vector<std::string> message = {" SEPARATOR CARD EXPECTED - FATAL DATA INPUT ERROR"};
  const Case cases[] = {
      {"neither blank nor 99 after the first alternative", set("RUN.CTL", 7, 1, "XX"), 1, {1, Step::Control, 3}, message},
      {"a 9 and a letter after the second alternative", set("RUN.CTL", 14, 1, "9X"), 1, {2, Step::Control, 3}, message},
  };
  for (const Case& c : cases) check(c);
}

// ---------------------------------------------------------------------------------------------
// Binary garbage and absurd lines

// Bytes of an executable file header: control characters, NULs, bytes above 127, a CR inside a
// line, CR LF line ends and lines starting with neither a digit nor a record type.
std::string garbage() {
  const std::string a("\x7f" "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00>\x00\x01\r\x00\x00\xe0\x10@\x00\x00\x00\xff\xfe\x80\x81", 34);
  const std::string b("\xff\xfe\x00\x1a\x9c\r", 6);
  std::string text;
  for (int n = 0; n < 40; ++n) text += a + "\n" + b + "\n";
  return text;
}

TEST(Faults, BinaryGarbage) {
  const std::string bytes = garbage();
  const Case cases[] = {
      {"suite control file", put("QORVEX.CTL", bytes), 1, {0, Step::Control},
       abnormal({" REGIONAL FILEIN INFO NOT FOUND FROM", " FILE QORVEX.CTL  --  CORRECT AND RERUN"})},
      {"run control file", put("RUN.CTL", bytes), 2, {1, Step::Control}, {}, {"RUN.CTL:3: columns 1-4: '\\x7fELF'"}},
      {"area-type file", put("ATXY_35.DAT", bytes), 2, {1, Step::Readat}, {}, {"ATXY_35.DAT:1: columns 1-4"}},
      {"zonal household file", put("ZDATA1B.35A", bytes), 2, {1, Step::Readat}, {}, {"ZDATA1B.35A:1: columns 1-6"}},
      {"zonal employment file", put("ZDATA2XY.TEM", bytes), 2, {1, Step::Readat}, {}, {"ZDATA2XY.TEM:1: columns 2-4"}},
      {"reference-zone file", put("STP60XY.SYN", bytes), 2, {1, Step::Stp60}, {}, {"STP60XY.SYN:1: columns 26-29"}},
      {"auto ownership file", put("aown_XY.csv", bytes), 2, {1, Step::Makeseed, 1}, {}, {"aown_XY.csv:1: columns 8-12"}},
      {"school file", put("SCHOOL.35A", bytes), 2, {1, Step::Calcpa, 0, 0}, {}, {"SCHOOL.35A:1: columns 1-4"}},
      {"station file", put("ZDATA4B.35A", bytes), 1, {1, Step::Calcpa, 0, 36}, station_end(0)},
  };
  for (const Case& c : cases) check(c);
}

TEST(Faults, LineOfAHundredThousandDigits) {
  const Case c{"zonal household record of 100,000 digits: zone 999999", set("ZDATA1B.35A", 5, 1, std::string(100000, '9')),
               2, {1, Step::Readat}, {}, {"table RTAZ", " 999999,"}};
  check(c);
}

// ---------------------------------------------------------------------------------------------
// Inputs the program accepts

struct Accepted {
  const char* what;
  Fault fault;
  // The console the run writes, made from the clean run's; null when it is the clean one.
  std::function<std::string(const std::string&)> console = nullptr;
  // Every output file byte for byte as in the clean run.
  bool same_files = true;
  // Where the console is not the clean one with a few changes: lines it must hold.
  std::vector<std::string> holds = {};
};

void check(const Accepted& c) {
  SCOPED_TRACE(c.what);
  const Outcome& ref = clean();
  const Outcome got = run_region(c.fault);
  EXPECT_EQ(got.result.status, 0);
  EXPECT_TRUE(school_warnings_only(got.result.err)) << got.result.err;
  if (c.holds.empty()) {
    EXPECT_EQ(got.result.out, c.console ? c.console(ref.result.out) : ref.result.out);
  } else {
    const std::vector<std::string> lines = lf_lines(got.result.out);
    for (const auto& l : c.holds) EXPECT_NE(std::find(lines.begin(), lines.end(), l), lines.end()) << "no line '" << l << "'";
    const std::string closing = " +--------+---------+---------+\n\n";
    EXPECT_TRUE(got.result.out.size() > closing.size() &&
                got.result.out.compare(got.result.out.size() - closing.size(), closing.size(), closing) == 0);
  }
  if (!c.same_files) return;
  std::set<std::string> names, clean_names;
  for (const auto& f : got.files) names.insert(f.first);
  for (const auto& f : ref.files) clean_names.insert(f.first);
  EXPECT_EQ(names, clean_names);
  for (const auto& [name, bytes] : ref.files) {
    auto it = got.files.find(name);
    if (it != got.files.end()) {
      EXPECT_TRUE(it->second == bytes) << name << " differs from the clean run's";
    }
  }
}

// Applies `change` to each input file in turn: a run for each, every one the same as the clean run.
void each_file_the_same(const char* what, const std::function<std::string(const std::string&)>& change,
                        const std::set<std::string>& except = {}) {
  const std::vector<std::string> names = example_inputs();
  // An empty region would let every case pass without a run.
  ASSERT_FALSE(names.empty()) << what << ": the example region has no input file";
  for (const auto& name : names) {
    if (except.count(name)) continue;
    const std::string label = std::string(what) + ": " + name;
    check(Accepted{label.c_str(), [&](const Region& r) { r.put(name, change(r.get(name))); }});
  }
}

TEST(AcceptedInput, LastLineWithoutALineEnd) {
  each_file_the_same("no line end after the last line", [](const std::string& t) {
    return !t.empty() && t.back() == '\n' ? t.substr(0, t.size() - 1) : t;
  });
}

TEST(AcceptedInput, WindowsAndUnixLineEndsMixed) {
  each_file_the_same("CR LF on every other line", [](const std::string& t) {
    std::string out;
    bool crlf = false;
    for (char c : t) {
      if (c == '\n' && (crlf = !crlf)) out += '\r';
      out += c;
    }
    return out;
  });
  each_file_the_same("CR LF on every line", [](const std::string& t) {
    std::string out;
    for (char c : t) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  });
}

TEST(AcceptedInput, EndOfFileMarkAfterTheLastLine) {
  // The auto ownership file reads every line as a record, so a mark there is a zone's record.
  each_file_the_same("a line holding Ctrl-Z at the end", [](const std::string& t) { return t + "\x1a\n"; }, {"aown_XY.csv"});
}

TEST(AcceptedInput, LinesOfAHundredThousandCharacters) {
  // Columns beyond those a record is read from are ignored however many there are.
  const auto longer = [](const char* name, int line, size_t from_column) -> Fault {
    return [=](const Region& r) {
      r.edit(name, [&](std::vector<std::string>& lines) {
        std::string& l = lines.at(static_cast<size_t>(line - 1));
        l.resize(from_column - 1, ' ');
        for (size_t n = l.size(); n < 100000; ++n) l += static_cast<char>('A' + n % 26);
      });
    };
  };
  const auto comment = [](const char* name, const char* first) -> Fault {
    return [=](const Region& r) {
      r.edit(name, [&](std::vector<std::string>& lines) { lines.insert(lines.begin(), first + std::string(100000 - 1, '#')); });
    };
  };
  const Accepted cases[] = {
      {"suite control file: a comment line", comment("QORVEX.CTL", "C")},
      {"run control file: title beyond column 80", longer("RUN.CTL", 6, 81)},
      {"profile: a comment line", comment("PROFILE.MAS", "*")},
      {"area-type file: beyond column 72", longer("ATXY_35.DAT", 3, 73)},
      {"zonal household file: beyond column 141", longer("ZDATA1B.35A", 10, 142)},
      {"zonal employment file: beyond column 56", longer("ZDATA2XY.TEM", 4, 57)},
      {"reference-zone file: beyond column 1790", longer("STP60XY.SYN", 4, 1791)},
      {"special generator file: beyond column 107", longer("ZDATA3B.35A", 5, 108)},
      {"special generator file: a comment line", comment("ZDATA3B.40B", "c")},
      {"trip rate file: a comment line", comment("GRATEBXY.SYN", "C")},
      {"trip rate file: beyond a production record", longer("GRATEBXY.SYN", 5, 51)},
      {"auto ownership file: beyond column 79", longer("aown_XY.csv", 2, 80)},
      {"school file: beyond column 100", longer("SCHOOL.35A", 3, 101)},
      {"station file: beyond column 140", longer("ZDATA4B.35A", 3, 141)},
      {"station file: a heading line", comment("ZDATA4B.40B", "C")},
  };
  for (const Accepted& c : cases) check(c);
}

// The clean console with its " balattr=" value replaced.
std::string balattr_zero(const std::string& out) { return edited(out, {{" balattr=           1", " balattr=           0"}}); }

// The clean console without the auto ownership lines past `records`, or with no file at all.
std::function<std::string(const std::string&)> auto_ownership(int records, bool present = true) {
  return [=](const std::string& out) {
    std::vector<std::string> kept;
    int record = -1;
    for (const auto& l : lf_lines(out)) {
      if (l == "  Auto ownership data file present") {
        record = 0;
        kept.push_back(present ? l : "  No auto ownership data file present");
        continue;
      }
      // A record's line: its zone number as an integer item, then the eight shares.
      const size_t digit = l.find_first_not_of(' ');
      if (record >= 0 && digit >= 1 && digit <= 12 && l[digit] >= '0' && l[digit] <= '9') {
        if (++record <= records) kept.push_back(l);
        continue;
      }
      record = -1;
      kept.push_back(l);
    }
    return joined(kept);
  };
}

TEST(AcceptedInput, FilesThatChangeTheResultButNotItsEnd) {
  const Accepted cases[] = {
      {"no auto ownership file", missing("aown_XY.csv"), auto_ownership(0, false), false},
      {"auto ownership file of 5 records", keep("aown_XY.csv", 5), auto_ownership(5), false},
      {"empty auto ownership file", put("aown_XY.csv", ""), auto_ownership(0), false},
      {"empty profile: base scenario, attractions not balanced", put("PROFILE.MAS", ""), nullptr, false,
       {" balattr=           0"}},
      {"profile of binary garbage: no key in it", put("PROFILE.MAS", garbage()), nullptr, false, {" balattr=           0"}},
      {"profile without its BALATTR key", keep("PROFILE.MAS", 5), balattr_zero, false},
      {"empty reference-zone file: every zone falls back to reference zone 0", put("STP60XY.SYN", ""), nullptr, false,
       {" ** Zone     1 Ref Zone    11 not in STP, reset to 0", " ** Zone    38 Ref Zone    31 not in STP, reset to 0"}},
      {"empty trip rate file: no trips", put("GRATEBXY.SYN", ""), nullptr, false,
       {" ** ERROR -- SCHOOL FACTOR=1 *******", " ** ERROR -- College/Univ FACTOR=1 *******"}},
      {"trip rate file of binary garbage: no record in it", put("GRATEBXY.SYN", garbage()), nullptr, false,
       {" ** ERROR -- SCHOOL FACTOR=1 *******", " ** ERROR -- College/Univ FACTOR=1 *******"}},
      {"empty area-type file: every zone of area type 5", put("ATXY_35.DAT", ""), nullptr, false},
      {"empty special generator file", put("ZDATA3B.35A", ""), nullptr, false},
      {"special generator file of binary garbage: reading ends at its first record", put("ZDATA3B.35A", garbage()), nullptr,
       false},
      {"reference number 9001 is not part of the table", set("STP60XY.SYN", 3, 27, "9001"), nullptr, false},
      {"station record cut short: its missing columns read as blanks",
       [](const Region& r) { r.edit("ZDATA4B.35A", [](auto& l) { l[4].resize(60); }); }, nullptr, false},
      {"three-digit EXURB code above 127 kept whole", set("ZDATA1B.35A", 6, 67, "999"), nullptr, false},
  };
  for (const Accepted& c : cases) check(c);
}

}  // namespace
}  // namespace mirab65
