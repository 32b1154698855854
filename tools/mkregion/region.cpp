// The region's zones and schools, and its control, area-type, household and employment files.
#include "region.h"

namespace mkregion {

void Region::write() {
  make_references();
  make_zones();
  make_schools();
  control_files();
  area_types();
  households();
  employment();
  reference_file();
  generators();
  rates();
  school_file();
  station_file();
}

// Reference zones: households and averages drawn around the regional averages; a town-to-
// country scale moves autos up and persons per household a little.
void Region::make_references() {
  refs_.resize(static_cast<size_t>(o_.refzones) + 1);
  for (int r = 1; r <= o_.refzones; ++r) {
    double u = rng_.uniform(-1, 1);  // -1 inner city .. 1 open country
    auto dev = [&](double spread) { return 1.0 + rng_.uniform(-spread, spread); };
    Profile& p = refs_[static_cast<size_t>(r)];
    p.households = rng_.range(300, 3000);
    p.with_children = std::clamp(0.32 + 0.12 * u + rng_.uniform(-0.08, 0.08), 0.08, 0.6);
    for (int c = 0; c <= 1; ++c) {
      p.v[c] = kAvgV[c] * (1.0 + 0.28 * u) * dev(0.08);
      p.w[c] = kAvgW[c] * (1.0 + 0.08 * u) * dev(0.10);
      p.p[c] = kAvgP[c] * (1.0 + 0.06 * u) * dev(0.06);
    }
    p.p[0] = std::max(p.p[0], 1.15);
    p.p[1] = std::max(p.p[1], 2.6);
  }
}

int Region::area_type_at(double f) {
  return f < 0.01 ? 0 : f < 0.06 ? 1 : f < 0.30 ? 2 : f < 0.65 ? 3 : f < 0.92 ? 4 : 5;
}

void Region::make_zones() {
  zones_.resize(static_cast<size_t>(N()) + 1);
  static const int hh_range[6][2] = {{50, 600}, {300, 1500}, {600, 2200}, {500, 2500}, {100, 1200}, {20, 500}};
  for (int z = 1; z <= N(); ++z) {
    Zone& zn = zones_[static_cast<size_t>(z)];
    zn.number = z;
    const int at = area_type_at(static_cast<double>(z - 1) / N());
    zn.area_type = at;
    zn.ref = rng_.range(1, o_.refzones);
    const Profile& ref = refs_[static_cast<size_t>(zn.ref)];
    int hh = rng_.range(hh_range[at][0], hh_range[at][1]);
    if (at >= 2 && rng_.chance(0.02)) hh = 0;  // parks, industrial estates
    if (o_.wide && hh > 0) {
      const int size = extra_.range(1, 100);
      if (size <= 4) hh = extra_.range(5, 30);                          // a hamlet, a marina
      else if (size <= 6 && at <= 2) hh = extra_.range(4000, 10000);  // a CBD's towers, a new town
    }
    double pc = std::clamp(ref.with_children + rng_.uniform(-0.05, 0.05), 0.05, 0.6);
    zn.hhwc = static_cast<int>(std::lround(hh * pc));
    zn.hh0c = hh - zn.hhwc;
    auto dev = [&] { return 1.0 + rng_.uniform(-0.06, 0.06); };
    double v0 = ref.v[0] * dev(), v1 = ref.v[1] * dev(), w0 = ref.w[0] * dev(), w1 = ref.w[1] * dev();
    double p0 = std::max(1.05, ref.p[0] * dev()), p1 = std::max(2.4, ref.p[1] * dev());
    zn.v0c = static_cast<int>(std::lround(zn.hh0c * v0));
    zn.vwc = static_cast<int>(std::lround(zn.hhwc * v1));
    zn.w0c = static_cast<int>(std::lround(zn.hh0c * w0));
    zn.wwc = static_cast<int>(std::lround(zn.hhwc * w1));
    zn.p0c = std::max(zn.hh0c, static_cast<int>(std::lround(zn.hh0c * p0)));
    zn.pwc = std::max(2 * zn.hhwc, static_cast<int>(std::lround(zn.hhwc * p1)));

    // Hotels and motels: some zones give the units of the three classes, others the total only.
    if (at <= 3 && rng_.chance(0.06)) {
      int units = rng_.range(40, 600);
      if (rng_.chance(0.5)) {
        zn.bhmoc = units * rng_.range(0, 60) / 100;
        zn.rhmoc = (units - zn.bhmoc) * rng_.range(0, 50) / 100;
        zn.mhmoc = units - zn.bhmoc - zn.rhmoc;
      }
      zn.hmoc = units;
    }

    static const int emp[6][4][2] = {
        {{20, 200}, {500, 3000}, {1500, 6000}, {0, 200}}, {{50, 500}, {200, 1500}, {300, 2500}, {0, 100}},
        {{20, 400}, {50, 600}, {100, 900}, {0, 60}},      {{10, 300}, {30, 800}, {50, 700}, {0, 60}},
        {{5, 300}, {10, 200}, {20, 300}, {0, 40}},        {{0, 100}, {0, 50}, {0, 100}, {0, 20}}};
    zn.eind = rng_.range(emp[at][0][0], emp[at][0][1]);
    if (at == 4 && rng_.chance(0.05)) zn.eind = rng_.range(800, 3000);  // an industrial park
    zn.ecom = rng_.range(emp[at][1][0], emp[at][1][1]);
    zn.eser = rng_.range(emp[at][2][0], emp[at][2][1]);
    zn.eoth = rng_.range(emp[at][3][0], emp[at][3][1]);

    // Non-public schools and colleges, some with their own trip rates.
    if (zn.hhwc > 0 && rng_.chance(0.08)) {
      zn.enr1 = rng_.range(200, 1200);
      if (rng_.chance(0.5)) zn.rs1 = rng_.range(110, 170) / 100.0;
    }
    if (at <= 3 && rng_.chance(0.006)) {
      zn.enr2 = rng_.range(1000, 8000);
      if (rng_.chance(0.5)) zn.rs2 = rng_.range(100, 150) / 100.0;
    }
  }
  // Generators that take away school trips need zones with a non-public school.
  if (std::none_of(zones_.begin() + 1, zones_.end(), [](const Zone& z) { return z.enr1 > 0; })) {
    zones_[1].enr1 = 500;
  }
}

// Public school districts: for each type, the zones split into consecutive districts of about
// 10 (grade), 25 (middle) and 50 (high school) zones, at most 500 districts of at most 500
// zones; each school stands in a zone of its district and enrolls the district's children.
void Region::make_schools() {
  static const int district_size[3] = {10, 25, 50};
  static const double pupils_per_household[3] = {0.55, 0.28, 0.32};
  for (int t = 0; t < 3; ++t) {
    int schools = std::clamp(N() / district_size[t], 1, 500);
    if (schools * 500 < N()) schools = (N() + 499) / 500;
    for (int d = 0; d < schools; ++d) {
      int first = 1 + static_cast<int>(static_cast<long long>(N()) * d / schools);
      int last = static_cast<int>(static_cast<long long>(N()) * (d + 1) / schools);
      int site = rng_.range(first, last);
      double children = 0;
      for (int z = first; z <= last; ++z) {
        zones_[static_cast<size_t>(z)].desg[t] = site;
        children += zones_[static_cast<size_t>(z)].hhwc;
      }
      Zone& school = zones_[static_cast<size_t>(site)];
      school.roll[t] = std::clamp(static_cast<int>(children * pupils_per_household[t]), 60, 9000);
      if (rng_.chance(0.1)) school.tpstud[t] = rng_.range(110, 150) / 100.0;
    }
  }
}

void Region::control_files() {
  {
    TextFile f(o_.dir, "QORVEX.CTL");
    f.line("C SUITE CONTROL FILE OF THE SYNTHETIC REGION XY");
    f.line(" FILEIN");
    f.line("XYR");
  }
  {
    TextFile f(o_.dir, "PROFILE.MAS");
    f.line("* MODEL PROFILE OF THE SYNTHETIC REGION XY");
    f.line(" SCENARIO");
    f.line("SYNTH");
    f.line(" BALATTR");
    f.line("1");
  }
  TextFile f(o_.dir, "RUN.CTL");
  std::string s;
  f.line("XY");
  f.line("35A");
  I(s, 4, N());
  f.line(s);
  s.clear();
  I(s, 4, ZONESA());
  f.line(s);
  f.line("   1");
  f.line("XY SYNTHETIC REGION - SEED " + std::to_string(o_.seed) + " - " + std::to_string(N()) + " ZONES, " +
         std::to_string(o_.stations) + " STATIONS, " + std::to_string(o_.refzones) + " REFERENCE ZONES");
  f.line("99");
}

void Region::area_types() {
  TextFile f(o_.dir, "ATXY_35.DAT");
  for (int z = 1; z <= N(); ++z) {
    const Zone& zn = zones_[static_cast<size_t>(z)];
    if (z > 1 && zn.area_type != zones_[static_cast<size_t>(z - 1)].area_type) f.line("");  // passed over
    std::string s;
    I(s, 4, z);
    static const char* const names[] = {"CBD", "NORTH", "RIVER", "PARK", "MALL", "OLDTN"};
    if (coded()) A(s, 5, names[extra_.range(0, 5)]);  // a name in the columns no field reads
    else s.append(5, ' ');
    I(s, 2, zn.area_type);
    s.append(2, ' ');
    I(s, 1, std::clamp(5 - zn.area_type, 1, 5));
    f.line(s);
  }
}

void Region::households() {
  TextFile f(o_.dir, "ZDATA1B.35A");
  f.reserve(static_cast<size_t>(N()) * 144);
  for (int z = 1; z <= N(); ++z) {
    const Zone& zn = zones_[static_cast<size_t>(z)];
    const int hh = zn.hh0c + zn.hhwc;
    const double sf = zn.area_type <= 1 ? 0.2 : zn.area_type <= 3 ? 0.5 : 0.8;
    std::string s;
    for (int v : {z, zn.ref, zn.hh0c, zn.hhwc, zn.v0c, zn.vwc, zn.w0c, zn.wwc, zn.p0c, zn.pwc, zn.hmoc}) I(s, 6, v);
    I(s, 3, zn.area_type >= 4 ? 1 : 0);  // EXURB
    s += coded() ? code(9) : std::string(9, ' ');  // a tract code, full width against EXURB
    I(s, 1, 1 + 3 * (z - 1) / N());  // county
    I(s, 6, std::lround(hh / 0.94));
    for (double v : {1.0, 1.0, sf, sf, 1 - sf, 1 - sf}) F(s, 4, 1, v);
    I(s, 6, std::lround(zn.hmoc / 0.7));
    F(s, 4, 1, 1.0);
    F(s, 4, 1, 1.0);
    for (int v : {zn.bhmoc, zn.rhmoc, zn.mhmoc}) I(s, 6, v);
    f.line(s);
  }
}

void Region::employment() {
  TextFile f(o_.dir, "ZDATA2XY.TEM");
  for (int z = 1; z <= N(); ++z) {
    const Zone& zn = zones_[static_cast<size_t>(z)];
    std::string s = " ";
    I(s, 3, (o_.codes > 0 ? 100 : 0) + 1 + 20 * (z - 1) / N());  // sector; with --codes full width, against the zone
    I(s, 4, z);
    I(s, 6, zn.eind);
    I(s, 6, zn.ecom);
    I(s, 6, zn.eser);
    I(s, 6, zn.eind + zn.ecom + zn.eser + zn.eoth);
    I(s, 6, zn.roll[0] + zn.roll[1] + zn.roll[2] + zn.enr1 + zn.enr2);
    const bool centre = zn.area_type <= 1;
    I(s, 4, centre ? 10 + z % 40 : 0);   // POPK
    I(s, 4, centre ? 100 + z % 300 : 0); // PPK
    s += coded() ? code(9) : std::string(9, ' ');  // a district code, full width against PPK
    I(s, 1, 1 + 3 * (z - 1) / N());
    f.line(s);
  }
}

}  // namespace mkregion
