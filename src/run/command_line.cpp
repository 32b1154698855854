// The command line: help and version, the directory to run in, then the run. Nothing here
// touches a file before the run starts.
#include <ostream>
#include <system_error>
#include <variant>

#include "cli/cli.h"
#include "run/driver.h"
#include "run/version.h"
#include "platform/platform.h"

namespace mirab65 {

// Parses the arguments once and takes the first branch that applies, returning its exit status: 2
// for a refused command line, 0 for help or version, otherwise whatever `check_only` or `run`
// returns.
int run_command_line(const std::vector<std::string>& args, const std::filesystem::path& cwd, std::ostream& out,
                     std::ostream& err, RunObserver* observer) {
  const auto parsed = cli::parse(args);
  if (const auto* e = std::get_if<cli::UsageError>(&parsed)) {
    err << "mirab65: " << e->message << '\n';
    return 2;
  }
  const cli::Options& o = std::get<cli::Options>(parsed);
  if (o.help) {
    out << cli::help_text();
    out.flush();
    return 0;
  }
  if (o.version) {
    out << version_text();
    out.flush();
    return 0;
  }
  std::filesystem::path dir = cwd;
  // Each -C builds on the one before: from /a, `-C b -C c` gives /a/b/c, while an absolute path
  // replaces what came before it.
  for (const std::string& d : o.directories) {
    dir /= platform::path_of(d);
    // With `ec` a failed lookup yields false instead of throwing, so it too ends in status 2.
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
      err << "mirab65: -C " << d << ": no such directory\n";
      return 2;
    }
  }
  if (o.check_only) {
    // `check_only` reads `args.at(0)` unguarded by a count; `run` counts its arguments itself and
    // makes a wrong number a fatal stop, status 1.
    if (o.arguments.size() != 1) {
      err << "mirab65: --check needs the name of the run control file, and only that (see 'mirab65 --help')\n";
      return 2;
    }
    return check_only(o.arguments, dir, out, err, o.json);
  }
  RunOptions options;
  options.command_line = args;
  options.check = !o.no_check;
  options.strict = o.strict;
  // Left relative here; the run joins it to `dir`, so it is resolved after every -C.
  if (!o.export_dir.empty()) options.export_dir = platform::path_of(o.export_dir);
  if (!o.baseline_dir.empty()) {
    options.baseline_dir = platform::path_of(o.baseline_dir);
    options.baseline_shown = o.baseline_dir;
  }
  if (!o.zones_layer.empty()) {
    options.zones_layer = platform::path_of(o.zones_layer);
    options.zones_shown = o.zones_layer;
  }
  options.zone_field = o.zone_field;
  options.observer = observer;
  return run(o.arguments, dir, out, err, options);
}

}  // namespace mirab65
