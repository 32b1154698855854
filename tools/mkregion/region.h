// The synthetic region: its zones, and the files of its alternative.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "households.h"
#include "text.h"

namespace mkregion {

// ---------------------------------------------------------------------------------------------
// The region

struct Options {
  int zones = 0, stations = 0, refzones = 0;
  uint64_t seed = 1;
  bool unsorted = false;
  std::filesystem::path dir;
  std::filesystem::path zone_layer;  // --zone-layer: a GeoJSON of the internal zones' polygons; empty: none
  // Good regions of the kinds agencies keep, each drawn from numbers of its own, so that the rest
  // of the region is the same without it:
  int codes = 0;         // --codes PCT: district codes and zone names in skipped columns on PCT% of the lines,
                         // and sector codes of three digits on every line
  bool wide = false;     // --wide-sizes: zones from 5 to 10,000 households (tiny zones, a CBD, a new town)
  bool rounded = false;  // --rounded: station and generator percentages rounded, adding up to 96-104
};

struct Zone {
  int number = 0, area_type = 5, ref = 1;
  int hh0c = 0, hhwc = 0, v0c = 0, vwc = 0, w0c = 0, wwc = 0, p0c = 0, pwc = 0;
  int hmoc = 0, bhmoc = 0, rhmoc = 0, mhmoc = 0;
  int eind = 0, ecom = 0, eser = 0, eoth = 0;
  int enr1 = 0, enr2 = 0;      // non-public school and college enrollment
  double rs1 = 0, rs2 = 0;     // the zone's own rates, 0 for the regional rate
  int roll[3] = {0, 0, 0};     // enrollment of the public school of each type standing in the zone
  double tpstud[3] = {0, 0, 0};
  int desg[3] = {0, 0, 0};     // zone of the designated school of each type
};

class Region {
 public:
  explicit Region(const Options& o) : o_(o), rng_(o.seed), extra_(o.seed ^ 0x5EEDC0DEull) {}

  void write();

 private:
  int N() const { return o_.zones; }
  int ZONESA() const { return o_.zones + o_.stations; }

  // Reference zones: households and averages drawn around the regional averages; a town-to-
  // country scale moves autos up and persons per household a little.
  void make_references();

  static int area_type_at(double f);

  void make_zones();

  // Public school districts: for each type, the zones split into consecutive districts of about
  // 10 (grade), 25 (middle) and 50 (high school) zones, at most 500 districts of at most 500
  // zones; each school stands in a zone of its district and enrolls the district's children.
  void make_schools();

  void control_files();

  void area_types();

  void households();

  void employment();

  // The reference-zone household file: every reference zone in two to four records, split by
  // children class and persons; some numbers carry a part letter in column 30. A regional total
  // record numbered above 9000 stands in the middle of the file.
  void reference_file();

  // Special generators of every kind, about one per 25 zones; subtractions stay small beside
  // what their host zone has, so no trip end goes below zero.
  void generators();

  void rates();

  void school_file();

  void station_file();

  const Options& o_;
  Rng rng_;
  Rng extra_;  // the draws of the options for good regions of other kinds
  // Whether this line carries a code in skipped columns (--codes).
  bool coded() { return o_.codes > 0 && extra_.range(1, 100) <= o_.codes; }
  // A district code of `width` digits, written full width.
  std::string code(int width) {
    std::string c;
    for (int k = 0; k < width; ++k) c += static_cast<char>('0' + extra_.range(k == 0 ? 1 : 0, 9));
    return c;
  }
  // Percentages rounded to whole numbers (--rounded): two of the non-zero ones moved by up to 2.
  template <size_t N>
  std::array<int, N> rounded(const int (&percent)[N]) {
    std::array<int, N> r;
    std::copy(percent, percent + N, r.begin());
    if (!o_.rounded) return r;
    for (int n = 0; n < 2; ++n) {
      const size_t k = static_cast<size_t>(extra_.range(0, static_cast<int>(N) - 1));
      if (r[k] > 2) r[k] += extra_.range(-2, 2);
    }
    return r;
  }
  std::vector<Profile> refs_;
  std::vector<Zone> zones_;
};

}  // namespace mkregion
