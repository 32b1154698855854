// The command line: options before the run control file name, then the legacy arguments.
#include "cli/cli.h"

#include <optional>
#include <string_view>


namespace mirab65::cli {

namespace {

// The raw literal keeps quotes and column alignment as typed. The text begins right after the
// opening parenthesis, so no blank line comes first, and a closing parenthesis directly followed
// by a double quote inside the text would end it early. Options are recognized in parse, not from
// this text, so a new option has to be added in both places.
const char* const kHelp =
    R"(Usage: mirab65 [OPTIONS] RUNCONTROL

Runs the regional life-style trip generation model on every alternative of the
run control file RUNCONTROL. Every file is read and written in the current
directory, or in the one given with -C.

Options (they go before RUNCONTROL):
  -h, --help      show this help and exit
  --version       show the version and the features built in, and exit
  -C DIR          run in DIR as if started there: every file, RUNCONTROL
                  included, is opened relative to DIR (several -C options
                  build on each other, as in make and git)
  --check         check the inputs of every alternative and stop: every
                  finding on standard error, no file written; exit status 0
                  when no warning was found (notes do not count), 1 otherwise
  --format FORMAT with --check: text (the default) or json, every finding on
                  standard output as one JSON document: {"findings": [{"file",
                  "line", "severity", "kind", "alternative", "message"}],
                  "warnings": N, "notes": N}, none cut short
  --no-check      run without checking the inputs first (by default every
                  finding is a warning on standard error before the run)
  --strict        end a run that completes with exit status 3 in place of 0
                  when the input checker warned (notes do not count) or a
                  school step listed errors in its error file
  --export DIR    also write, for every alternative, CSV, OMX and JSON files
                  for today's tools and a copy of its legacy files (in
                  legacy/AREA_YRALT/), and summary.html, a page of charts of
                  the run, into DIR (made when missing)
  --baseline BDIR with --export: compare every alternative, zone by zone, with
                  the alternative of the same area and year/alternative code
                  (else of the same area, else the only one) of an earlier
                  run whose --export directory was BDIR
  --zones LAYER   with --export: draw maps of the trip ends and their change on
                  the zones' polygons of LAYER (a shapefile, GeoPackage or
                  GeoJSON), and write each alternative's trip ends as a
                  GeoPackage
  --zone-field NAME  the field of LAYER that holds the zone number (default
                  zone; case ignored)
  --              end of the options: the next argument is RUNCONTROL even if
                  it begins with "-"

Input files (AA area code, YY year, L alternative letter, as in RUNCONTROL):
  QORVEX.CTL      suite control file (FILEIN record)
  PROFILE.MAS     SCENARIO and BALATTR keys
  ATAA_YY.DAT     area types and terminal codes
  ZDATA1B.YYL     households, vehicles, workers, persons, hotel/motel units
  ZDATA2AA.TEM    employment
  STP60AA.SYN     household counts of the reference zones
  ZDATA3B.YYL     special generators and airport enplanements
  GRATEBAA.SYN    trip rates, regional averages and disaggregation curves
  aown_AA.csv     observed auto ownership shares (optional)
  SCHOOL.YYL      public school districts and enrollments
  ZDATA4B.YYL     external stations

Output files (an alternative replaces those of an earlier one of its area):
  PRODS.AA, ATTRS.AA  productions and attractions by zone and purpose
  PBSCH.AA        public school trip table
  SCHOOLAA.ERR    school data errors
  A1DECK.AA       auto deck
  GENAA.OUT       report: rates, listings and statistics
  hhcellsAA.txt   household cell listing
  ZAP.TEM         zero-auto productions of every alternative of the run

Exit status:
  0  the run completed
  1  the run stopped on an error in the data; the console says what and where
  2  a run-time error (a missing file, a character that does not belong in a
     number, a value beyond a table...), named on standard error; or a command
     line that the program does not understand
  3  with --strict only: the run completed, but the input checker warned or a
     school step listed errors (each also a warning on standard error)

User guide: docs/guide.md beside the program's source (every file column by
column, every message with its cause and what to do).
)";

// substr cuts the count down to the length of s, so an argument shorter than the prefix compares
// unequal instead of throwing: "-" against "--format=" is false.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// An unknown option stops the parse instead of being passed on, so a mistyped one is never counted
// as a run control file name.
UsageError unknown(const std::string& arg) {
  return UsageError{"unknown option '" + arg + "' (see 'mirab65 --help')"};
}

// --format FORMAT: the form of --check's findings.
std::optional<UsageError> take_format(const std::string& format, Options& o) {
  // An empty format, which parse passes when no value follows, is turned down here too, with the
  // same message as a wrong word.
  if (format != "json" && format != "text") return UsageError{"option --format needs text or json (see 'mirab65 --help')"};
#if !MIRAB65_HAVE_JSON
  // Only json depends on the build; text is accepted with or without the JSON writer. The test
  // comes after the one for valid words, so a misspelt format is reported as such in every build.
  if (format == "json")
    return UsageError{"option --format json: this build has no JSON writer (it was built without nlohmann-json)"};
#endif
  o.json = format == "json";
  // Kept apart from json because "--format text" leaves json false, and parse still has to know
  // that the option was used.
  o.format_given = true;
  return std::nullopt;
}

}  // namespace

// One pass from left to right that returns at the first error. Rules between options wait until
// the loop is over, so "--format json --check" is as good as "--check --format json". --help and
// --version only set their flags: a wrong option after them is still an error.
std::variant<Options, UsageError> parse(const std::vector<std::string>& args) {
  Options o;
  size_t i = 0;
  bool ended = false;  // "--" ended the options: every later argument is a name
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--") {
      // Steps over "--" itself, so that i stands at the first name, as it does when the loop stops
      // at an ordinary argument.
      ++i;
      ended = true;
      break;
    }
    // A lone "-" does not stop the loop here; it goes on to the last branch as an unknown option.
    // An empty argument does stop it and counts as a name.
    if (!starts_with(a, "-")) break;  // the run control file name
    if (a == "-h" || a == "--help") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--check") {
      o.check_only = true;
    } else if (a == "--no-check") {
      o.no_check = true;
    } else if (a == "--strict") {
      o.strict = true;
    } else if (a == "--format" || starts_with(a, "--format=")) {
      // "--format" has 8 characters and the value after "=" starts at index 9: "--format=json"
      // gives "json", "--format=" gives an empty string. The bare form takes the next argument
      // whatever it looks like, and ++i keeps the loop from reading it again as an option.
      const std::string format = a.size() > 8 ? a.substr(9) : i + 1 < args.size() ? args[++i] : "";
      if (auto error = take_format(format, o)) return *error;
    } else if (a == "--export" || starts_with(a, "--export=")) {
      if (a.size() > 9) {
        o.export_dir = a.substr(9);
      } else if (a == "--export" && i + 1 < args.size()) {
        // The test for the exact word above keeps "--export=" from taking the argument after it,
        // perhaps the run control file name, as its directory.
        o.export_dir = args[++i];
      }
      if (o.export_dir.empty()) return UsageError{"option --export needs a directory (see 'mirab65 --help')"};
    } else if (a == "--baseline" || starts_with(a, "--baseline=")) {
      // 11 is the length of "--baseline=": "--baseline=old" gives "old".
      if (a.size() > 11) {
        o.baseline_dir = a.substr(11);
      } else if (a == "--baseline" && i + 1 < args.size()) {
        o.baseline_dir = args[++i];
      }
      if (o.baseline_dir.empty()) return UsageError{"option --baseline needs a directory (see 'mirab65 --help')"};
    } else if (a == "--zones" || starts_with(a, "--zones=") || a == "--zone-field" || starts_with(a, "--zone-field=")) {
      // Both options share one branch, and name supplies the length to cut: "--zones=a.shp" is
      // longer than 7 characters, so the value starts at index 8.
      const bool layer = a == "--zones" || starts_with(a, "--zones=");
      const std::string name = layer ? "--zones" : "--zone-field";
      std::string value;
      if (a.size() > name.size()) {
        value = a.substr(name.size() + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      }
      if (value.empty())
        return UsageError{"option " + name + " needs " + (layer ? "a layer" : "a field name") + " (see 'mirab65 --help')"};
      (layer ? o.zones_layer : o.zone_field) = value;
    } else if (starts_with(a, "-C")) {
      // The directory may be joined to the letter: "-Cout" gives "out". This prefix test has to
      // stay case-sensitive and after no shorter match, as everything beginning with "-C" lands
      // here.
      if (a.size() > 2) {
        o.directories.push_back(a.substr(2));
      } else if (i + 1 < args.size()) {
        o.directories.push_back(args[++i]);
      } else {
        return UsageError{"option -C needs a directory (see 'mirab65 --help')"};
      }
      // Catches an empty argument given after -C; the joined form always has at least one
      // character.
      if (o.directories.back().empty()) return UsageError{"option -C needs a directory (see 'mirab65 --help')"};
    } else {
      return unknown(a);
    }
  }
  // Even "--format text" needs --check. Help and version are let through, here and below, so that
  // they can be shown whatever else was given.
  if (o.format_given && !o.check_only && !o.help && !o.version)
    return UsageError{"option --format needs --check: it is the form of the checker's findings (see 'mirab65 --help')"};
  // With --check these two options are accepted without --export. --zone-field is not tested, as
  // it has a default and only sets a name.
  if (o.export_dir.empty() && !o.help && !o.version && !o.check_only) {
    if (!o.baseline_dir.empty())
      return UsageError{"option --baseline needs --export: the comparison is written there (see 'mirab65 --help')"};
    if (!o.zones_layer.empty())
      return UsageError{"option --zones needs --export: the maps are written there (see 'mirab65 --help')"};
  }
  // An option after the run control file name is a slip of order, not a further name for the
  // legacy count, unless "--" made every later argument a name.
  for (size_t k = i + 1; k < args.size() && !ended; ++k)
    if (starts_with(args[k], "-")) return UsageError{"options go before RUNCONTROL: mirab65 [OPTIONS] RUNCONTROL"};
  // When every argument was an option, i equals args.size() and the list is empty. "--strict A B"
  // leaves A and B, both kept for the count made later.
  o.arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return o;
}

// The literal closes on a line of its own, which gives the text its final line feed.
std::string help_text() { return kHelp; }

}  // namespace mirab65::cli
