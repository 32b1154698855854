// The synthetic region: its zones, and the files of its alternative.
#pragma once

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
  explicit Region(const Options& o) : o_(o), rng_(o.seed) {}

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
  std::vector<Profile> refs_;
  std::vector<Zone> zones_;
};

}  // namespace mkregion
