// Writes the files the seed corpus is made of into a directory: small/ holds the small region
// of the fuzz targets and example/ the example region, each with the work files AUTO.TEM and
// STP60.TEM and the production file PRODS.XY that its steps write. Used by make-corpus.sh.
#include <filesystem>
#include <iostream>

#include "harness.h"

namespace fs = std::filesystem;
using namespace mirab65;

namespace {

// Runs the steps of one alternative up to the balancing in `dir` and keeps the files they make.
void run_steps(const fs::path& dir, const Alternative& alt) {
  std::ostream null(nullptr);
  State s(dir, null);
  s.alt = alt;
  OutputFile zap(dir, "ZAP.TEM");
  INOUT65(s);
  STP60(s);
  fs::copy_file(dir / "STP60.TEM", dir / "STP60.TEM.kept");
  READAT65(s);
  READSPGN(s);
  READRATE(s);
  MAKESEED(s);
  OutputFile report(dir, file_name(s.files.FGEN));
  REPORT1(s, report);
  CALCPA65(s, report, zap);
  ADJPA65(s, report);
  fs::rename(dir / "STP60.TEM.kept", dir / "STP60.TEM");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " DIRECTORY\n";
    return 2;
  }
  const fs::path out = argv[1];
  fs::create_directories(out / "small");
  fs::create_directories(out / "example");

  fuzz::Scratch small;
  for (const auto& e : fs::directory_iterator(small.path())) fs::copy_file(e.path(), out / "small" / e.path().filename());
  run_steps(out / "small", small.state().alt);

  const fs::path example = fs::path(MIRAB65_SOURCE_DIR) / "examples" / "region";
  for (const auto& e : fs::directory_iterator(example))
    if (e.path().filename() != "README.md") fs::copy_file(e.path(), out / "example" / e.path().filename());
  Alternative alt;
  alt.AREA = "XY";
  alt.YRALT = "35A";
  alt.ZONESI = 36;
  alt.ZONESA = 39;
  alt.ZONE1 = 401;
  alt.TITLE = pad("XY EXAMPLE REGION", 80);
  run_steps(out / "example", alt);
  return 0;
}
