// mkregion: writes the complete input set of one alternative of a synthetic region (area XY,
// alternative 35A), deterministic from a seed, for benchmarks and for trying the program on a
// region of any size up to the table limits.
//
//   mkregion --zones N --stations S --refzones R --seed K [--unsorted] [--codes PCT] [--wide-sizes]
//            [--rounded] DIR
//
// N internal zones (1-5000), S external stations (0-200, N + S at most 5000), R reference zones
// (1-4000) in the reference-zone household file, each in two to four records, sorted by reference
// number unless --unsorted. The profile names a non-base scenario, so every zone's stratification
// starts from its reference zone. --codes, --wide-sizes and --rounded make good regions of other
// kinds that agencies keep (codes and names in the columns no field reads on some lines, zones of 5
// to 10,000 households, rounded percentages), each drawn from numbers of its own, so that the rest
// of the region stays as without it. Every region of any size runs through.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "region.h"

namespace {

using namespace mkregion;

// The internal zones as a GeoJSON layer (longitude and latitude): a grid of about square cells,
// zone 1 at the north-west corner, row by row, whose inner corners are moved a little (the same
// corner for every cell that shares it), so that neighbours share their edges exactly.
void write_zone_layer(const std::filesystem::path& file, int zones) {
  const int columns = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(zones))));
  const int rows = (zones + columns - 1) / columns;
  const double step = 0.01;
  auto corner = [&](int c, int r, double& lon, double& lat) {
    lon = 10.0 + c * step;
    lat = 50.0 - r * step;
    if (c > 0 && c < columns && r > 0 && r < rows) {
      const uint64_t h = (static_cast<uint64_t>(c) * 73856093u) ^ (static_cast<uint64_t>(r) * 19349663u);
      lon += step * 0.3 * (static_cast<double>(h % 1000) / 1000 - 0.5);
      lat += step * 0.3 * (static_cast<double>((h / 1000) % 1000) / 1000 - 0.5);
    }
  };
  std::FILE* f = std::fopen(file.string().c_str(), "wb");
  if (!f) fail("cannot create " + file.string());
  std::fprintf(f, "{\"type\":\"FeatureCollection\",\"features\":[\n");
  for (int z = 1; z <= zones; ++z) {
    const int c = (z - 1) % columns, r = (z - 1) / columns;
    const int at[5][2] = {{c, r}, {c + 1, r}, {c + 1, r + 1}, {c, r + 1}, {c, r}};
    std::fprintf(f, "{\"type\":\"Feature\",\"properties\":{\"zone\":%d},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[", z);
    for (int k = 0; k < 5; ++k) {
      double lon = 0, lat = 0;
      corner(at[k][0], at[k][1], lon, lat);
      std::fprintf(f, "%s[%.6f,%.6f]", k ? "," : "", lon, lat);
    }
    std::fprintf(f, "]]}}%s\n", z < zones ? "," : "");
  }
  std::fprintf(f, "]}\n");
  if (std::fclose(f) != 0) fail("cannot write " + file.string());
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: mkregion --zones N --stations S --refzones R --seed K [--unsorted] [--zone-layer FILE]\n"
               "                [--codes PCT] [--wide-sizes] [--rounded] DIR\n"
               "  N internal zones (1-5000), S external stations (0-200, N + S <= 5000),\n"
               "  R reference zones (1-4000); writes the input files of alternative XY 35A into DIR,\n"
               "  and with --zone-layer a GeoJSON of the internal zones' polygons into FILE;\n"
               "  --codes: district codes and names in the columns no field reads on PCT% (0-100) of the\n"
               "  lines, codes full width against the field before, and sector codes of three digits;\n"
               "  --wide-sizes: zones of 5 to 10,000 households; --rounded: station and generator\n"
               "  percentages rounded, adding up to 96-104\n");
  std::exit(2);
}

int number(const char* text, long lo, long hi, const char* what) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!*text || *end || v < lo || v > hi) {
    std::fprintf(stderr, "mkregion: %s must be a whole number from %ld to %ld, not '%s'\n", what, lo, hi, text);
    std::exit(2);
  }
  return static_cast<int>(v);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  bool have_zones = false, have_refs = false;
  for (int n = 1; n < argc; ++n) {
    std::string_view a = argv[n];
    auto value = [&]() -> const char* {
      if (n + 1 >= argc) usage();
      return argv[++n];
    };
    if (a == "--zones") {
      o.zones = number(value(), 1, 5000, "--zones");
      have_zones = true;
    } else if (a == "--stations") {
      o.stations = number(value(), 0, 200, "--stations");
    } else if (a == "--refzones") {
      o.refzones = number(value(), 1, 4000, "--refzones");
      have_refs = true;
    } else if (a == "--seed") {
      o.seed = static_cast<uint64_t>(number(value(), 0, 2147483647, "--seed"));
    } else if (a == "--zone-layer") {
      o.zone_layer = value();
    } else if (a == "--codes") {
      o.codes = number(value(), 0, 100, "--codes");
    } else if (a == "--wide-sizes") {
      o.wide = true;
    } else if (a == "--rounded") {
      o.rounded = true;
    } else if (a == "--unsorted") {
      o.unsorted = true;
    } else if (!a.empty() && a[0] == '-') {
      usage();
    } else if (o.dir.empty()) {
      o.dir = std::string(a);
    } else {
      usage();
    }
  }
  if (!have_zones || !have_refs || o.dir.empty()) usage();
  if (o.zones + o.stations > 5000) {
    std::fprintf(stderr, "mkregion: zones and stations together may not exceed 5000\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(o.dir, ec);
  if (ec) fail("cannot create " + o.dir.string() + ": " + ec.message());
  Region(o).write();
  if (!o.zone_layer.empty()) write_zone_layer(o.zone_layer, o.zones);
  return 0;
}

