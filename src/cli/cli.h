// The command line: options before the run control file name, the help and version texts.
#pragma once

#include <string>
#include <variant>
#include <vector>

namespace mirab65::cli {

// What the command line asks for.
struct Options {
  bool help = false;                     // -h, --help
  bool version = false;                  // --version
  std::vector<std::string> directories;  // -C DIR, in order: each relative to the one before
  bool check_only = false;               // --check: the input checker alone, no run
  bool no_check = false;                 // --no-check: the run without the input checker first
  bool strict = false;                   // --strict: exit status 3 for a completed run with warnings
  bool json = false;                     // --format json (with --check): the findings as one JSON document
  bool format_given = false;             // --format, of either form
  std::string export_dir;                // --export DIR: where the files for today's tools go; empty: none
  std::string baseline_dir;              // --baseline BDIR: an earlier run's export directory to compare with
  std::string zones_layer;               // --zones LAYER: the zones' polygons for maps; empty: none
  std::string zone_field = "zone";       // --zone-field NAME: the layer's attribute of zone numbers
  // What is left after the options: the run control file name when there is exactly one. The
  // legacy check of the argument count counts these.
  std::vector<std::string> arguments;
};

// A command line the program does not understand: one line for standard error.
struct UsageError {
  std::string message;
};

// Arguments that begin with "-" before the first other argument are options; "--" ends them.
// The arguments from the first other one on are left for the legacy count, save that one after
// it beginning with "-" is a usage error (options go before the name), unless "--" came first.
std::variant<Options, UsageError> parse(const std::vector<std::string>& args);

// The text of --help, ending with a line feed.
std::string help_text();

}  // namespace mirab65::cli
