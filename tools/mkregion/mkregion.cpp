// mkregion: writes the complete input set of one alternative of a synthetic region (area XY,
// alternative 35A), deterministic from a seed, for benchmarks and for trying the program on a
// region of any size up to the table limits.
//
//   mkregion --zones N --stations S --refzones R --seed K [--unsorted] DIR
//
// N internal zones (1-5000), S external stations (0-200, N + S at most 5000), R reference zones
// (1-4000) in the reference-zone household file, each in two to four records, sorted by reference
// number unless --unsorted. The profile names a non-base scenario, so every zone's stratification
// starts from its reference zone.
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

namespace {

// ---------------------------------------------------------------------------------------------
// Random numbers: splitmix64, the same sequence on every platform.

class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
  // An integer in lo..hi.
  int range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }
  bool chance(double p) { return uniform() < p; }

 private:
  uint64_t s_;
};

// ---------------------------------------------------------------------------------------------
// Fixed-column fields. A value that does not fit its field is a fault of this program.

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "mkregion: %s\n", what.c_str());
  std::exit(2);
}

void I(std::string& out, int w, long long v) {
  char buf[24];
  char* end = buf + sizeof buf;
  char* p = end;
  unsigned long long u = v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  do {
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *--p = '-';
  int len = static_cast<int>(end - p);
  if (len > w) fail("value " + std::to_string(v) + " does not fit I" + std::to_string(w));
  out.append(static_cast<size_t>(w - len), ' ');
  out.append(p, static_cast<size_t>(len));
}

void F(std::string& out, int w, int d, double v) {
  char buf[64];
  int len = std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
  if (len != w) fail("value " + std::string(buf) + " does not fit F" + std::to_string(w) + "." + std::to_string(d));
  out.append(buf, static_cast<size_t>(len));
}

void A(std::string& out, int w, std::string_view text) {
  if (text.size() > static_cast<size_t>(w)) text = text.substr(0, static_cast<size_t>(w));
  out.append(text);
  out.append(static_cast<size_t>(w) - text.size(), ' ');
}

// A text file written in one piece; lines end with LF, trailing blanks dropped.
class TextFile {
 public:
  TextFile(const std::filesystem::path& dir, const std::string& name) : path_(dir / name) {}
  ~TextFile() {
    std::FILE* f = std::fopen(path_.string().c_str(), "wb");
    if (!f) fail("cannot create " + path_.string());
    if (std::fwrite(text_.data(), 1, text_.size(), f) != text_.size() || std::fclose(f) != 0)
      fail("cannot write " + path_.string());
  }
  void line(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    text_.append(s);
    text_ += '\n';
  }
  void reserve(size_t n) { text_.reserve(n); }

 private:
  std::filesystem::path path_;
  std::string text_;
};

// ---------------------------------------------------------------------------------------------
// Households of a reference zone by children class, persons, autos and workers: persons from a
// capped Poisson, workers binomial in the adults, autos from an ordered logit that rises with
// workers and persons; each fitted by bisection to the zone's averages per household.

constexpr double kAutoCuts[3] = {-1.9, 0.2, 2.1};
// Regional averages of the rate file (vehicles, workers, persons per household; classes 0 and 1).
constexpr double kAvgV[2] = {1.40, 1.80}, kAvgW[2] = {1.00, 1.50}, kAvgP[2] = {1.85, 3.70};

template <typename Fn>
double solve(Fn f, double target, double lo, double hi) {
  for (int n = 0; n < 60; ++n) {
    double mid = (lo + hi) / 2;
    if (f(mid) < target) lo = mid;
    else hi = mid;
  }
  return (lo + hi) / 2;
}

// Poisson(lam) over classes 0..n-1, the last class taking the tail.
void capped_poisson(double lam, int n, double* out) {
  double term = std::exp(-lam), sum = 0;
  for (int k = 0; k < n - 1; ++k) {
    out[k] = term;
    sum += term;
    term *= lam / (k + 1);
  }
  out[n - 1] = std::max(0.0, 1.0 - sum);
}

void binomial(int n, double q, double* out) {
  static const int choose[4][4] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 1, 0}, {1, 3, 3, 1}};
  for (int k = 0; k <= n; ++k) out[k] = choose[n][k] * std::pow(q, k) * std::pow(1 - q, n - k);
}

void ordered_logit(double s, double* out) {
  double cdf[4];
  for (int i = 0; i < 3; ++i) cdf[i] = 1 / (1 + std::exp(-(kAutoCuts[i] - s)));
  cdf[3] = 1.0;
  out[0] = cdf[0];
  for (int i = 1; i < 4; ++i) out[i] = cdf[i] - cdf[i - 1];
}

struct Profile {
  int households;
  double with_children;             // share of households with children
  double v[2], w[2], p[2];          // averages per household by children class
};

// table[c][p][a][w]: households of children class c, p persons (1-5, 5 meaning five or more),
// a autos (0-3), w workers (0-3).
using HouseholdTable = double[2][6][4][4];

void household_table(const Profile& pr, HouseholdTable& t) {
  std::memset(t, 0, sizeof t);
  for (int c = 0; c <= 1; ++c) {
    const double share = c == 0 ? 1 - pr.with_children : pr.with_children;
    const int pmin = c == 0 ? 1 : 2, ncls = 6 - pmin;
    double pdist[5];
    auto pmean = [&](double lam) {
      double d[5], m = 0;
      capped_poisson(lam, ncls, d);
      for (int k = 0; k < ncls; ++k) m += (k < ncls - 1 ? pmin + k : 5.4) * d[k];
      return m;
    };
    capped_poisson(solve(pmean, pr.p[c], 0.01, 6.0), ncls, pdist);
    auto workers_of = [&](int persons) {
      int adults = c == 0 ? std::min(persons, 3) : (persons == 2 ? 1 : persons < 5 ? 2 : 3);
      int most = persons == 1 ? 1 : persons == 2 ? 2 : 3;
      return std::min(adults, most);
    };
    auto wmean = [&](double q) {
      double m = 0;
      for (int k = 0; k < ncls; ++k) {
        double wd[4];
        int n = workers_of(pmin + k);
        binomial(n, q, wd);
        for (int w = 0; w <= n; ++w) m += pdist[k] * w * wd[w];
      }
      return m;
    };
    const double q = solve(wmean, pr.w[c], 0.0, 1.0);
    auto vmean = [&](double s) {
      double m = 0;
      for (int k = 0; k < ncls; ++k) {
        int persons = pmin + k, n = workers_of(persons);
        double wd[4];
        binomial(n, q, wd);
        for (int w = 0; w <= n; ++w) {
          double a[4];
          ordered_logit(s + 0.35 * w + 0.15 * std::min(persons, 4), a);
          m += pdist[k] * wd[w] * (a[1] + 2 * a[2] + 3.2 * a[3]);
        }
      }
      return m;
    };
    const double s = solve(vmean, pr.v[c], -8.0, 8.0);
    for (int k = 0; k < ncls; ++k) {
      int persons = pmin + k, n = workers_of(persons);
      double wd[4];
      binomial(n, q, wd);
      for (int w = 0; w <= n; ++w) {
        double a[4];
        ordered_logit(s + 0.35 * w + 0.15 * std::min(persons, 4), a);
        for (int au = 0; au < 4; ++au) t[c][persons][au][w] = pr.households * share * pdist[k] * wd[w] * a[au];
      }
    }
  }
}

// Position (1-176) of a household count in a reference-zone record.
int position(int c, int p, int a, int w) {
  struct Block {
    int start, group;
  };
  static const Block with_children[6] = {{0, 0}, {0, 0}, {4, 4}, {21, 5}, {42, 5}, {63, 5}};
  static const Block without_children[6] = {{0, 0}, {85, 3}, {98, 4}, {115, 5}, {136, 5}, {157, 5}};
  const Block& b = c == 1 ? with_children[p] : without_children[p];
  if (b.group == 0 || w > b.group - 2) return 0;  // no such households
  return b.start + 1 + a * b.group + w;
}

// Which records a reference zone's households are split into, by children class and persons.
bool in_part(int parts, int part, int c, int p) {
  switch (parts) {
    case 2:
      return part == (c == 1 ? 0 : 1);
    case 3:
      return part == (c == 1 ? 0 : p <= 2 ? 1 : 2);
    default:
      return part == (c == 1 ? (p <= 3 ? 0 : 1) : (p <= 2 ? 2 : 3));
  }
}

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

  void write() {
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

 private:
  int N() const { return o_.zones; }
  int ZONESA() const { return o_.zones + o_.stations; }

  // Reference zones: households and averages drawn around the regional averages; a town-to-
  // country scale moves autos up and persons per household a little.
  void make_references() {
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

  static int area_type_at(double f) {
    return f < 0.01 ? 0 : f < 0.06 ? 1 : f < 0.30 ? 2 : f < 0.65 ? 3 : f < 0.92 ? 4 : 5;
  }

  void make_zones() {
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
  void make_schools() {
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

  void control_files() {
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

  void area_types() {
    TextFile f(o_.dir, "ATXY_35.DAT");
    for (int z = 1; z <= N(); ++z) {
      const Zone& zn = zones_[static_cast<size_t>(z)];
      if (z > 1 && zn.area_type != zones_[static_cast<size_t>(z - 1)].area_type) f.line("");  // passed over
      std::string s;
      I(s, 4, z);
      s.append(5, ' ');
      I(s, 2, zn.area_type);
      s.append(2, ' ');
      I(s, 1, std::clamp(5 - zn.area_type, 1, 5));
      f.line(s);
    }
  }

  void households() {
    TextFile f(o_.dir, "ZDATA1B.35A");
    f.reserve(static_cast<size_t>(N()) * 144);
    for (int z = 1; z <= N(); ++z) {
      const Zone& zn = zones_[static_cast<size_t>(z)];
      const int hh = zn.hh0c + zn.hhwc;
      const double sf = zn.area_type <= 1 ? 0.2 : zn.area_type <= 3 ? 0.5 : 0.8;
      std::string s;
      for (int v : {z, zn.ref, zn.hh0c, zn.hhwc, zn.v0c, zn.vwc, zn.w0c, zn.wwc, zn.p0c, zn.pwc, zn.hmoc}) I(s, 6, v);
      I(s, 3, zn.area_type >= 4 ? 1 : 0);  // EXURB
      s.append(9, ' ');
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

  void employment() {
    TextFile f(o_.dir, "ZDATA2XY.TEM");
    for (int z = 1; z <= N(); ++z) {
      const Zone& zn = zones_[static_cast<size_t>(z)];
      std::string s = " ";
      I(s, 3, 1 + 20 * (z - 1) / N());  // sector
      I(s, 4, z);
      I(s, 6, zn.eind);
      I(s, 6, zn.ecom);
      I(s, 6, zn.eser);
      I(s, 6, zn.eind + zn.ecom + zn.eser + zn.eoth);
      I(s, 6, zn.roll[0] + zn.roll[1] + zn.roll[2] + zn.enr1 + zn.enr2);
      const bool centre = zn.area_type <= 1;
      I(s, 4, centre ? 10 + z % 40 : 0);   // POPK
      I(s, 4, centre ? 100 + z % 300 : 0); // PPK
      s.append(9, ' ');
      I(s, 1, 1 + 3 * (z - 1) / N());
      f.line(s);
    }
  }

  // The reference-zone household file: every reference zone in two to four records, split by
  // children class and persons; some numbers carry a part letter in column 30. A regional total
  // record numbered above 9000 stands in the middle of the file.
  void reference_file() {
    struct Rec {
      int ref;
      std::string line;
    };
    std::vector<Rec> records;
    records.reserve(static_cast<size_t>(o_.refzones) * 3);
    std::vector<long long> total(177, 0);
    HouseholdTable t;
    for (int r = 1; r <= o_.refzones; ++r) {
      household_table(refs_[static_cast<size_t>(r)], t);
      const int parts = rng_.range(2, 4);
      const bool lettered = r % 7 == 3;
      for (int part = 0; part < parts; ++part) {
        long long counts[177] = {};
        for (int c = 0; c <= 1; ++c)
          for (int p = 1; p <= 5; ++p) {
            if (!in_part(parts, part, c, p)) continue;
            for (int a = 0; a < 4; ++a)
              for (int w = 0; w < 4; ++w) {
                int k = position(c, p, a, w);
                if (k) counts[k] += std::llround(t[c][p][a][w]);
              }
          }
        std::string s;
        s.reserve(1792);
        char label[32];
        std::snprintf(label, sizeof label, "REF %04d PART %c", r, 'A' + part);
        A(s, 25, label);
        if (lettered) {
          I(s, 4, r);
          s += static_cast<char>('A' + part);
        } else {
          I(s, 5, r);
        }
        for (int k = 1; k <= 176; ++k) {
          I(s, 10, counts[k]);
          total[static_cast<size_t>(k)] += counts[k];
        }
        records.push_back({r, std::move(s)});
      }
    }
    if (o_.unsorted) {
      for (size_t n = records.size(); n > 1; --n) std::swap(records[n - 1], records[rng_.next() % n]);
    }
    std::string s;
    A(s, 25, "XY REGION TOTAL (CHECK)");
    I(s, 5, 9999);
    for (int k = 1; k <= 176; ++k) I(s, 10, total[static_cast<size_t>(k)]);
    records.insert(records.begin() + static_cast<long>(records.size() / 2), Rec{9999, s});

    TextFile f(o_.dir, "STP60XY.SYN");
    f.reserve(records.size() * 1792);
    for (const Rec& r : records) f.line(r.line);
  }

  // Special generators of every kind, about one per 25 zones; subtractions stay small beside
  // what their host zone has, so no trip end goes below zero.
  void generators() {
    //                                 HBW HBSH HBSR HBSCH HBUNV HBO NHBW NHBO AIRP 4T SU COMB
    static const int convention[12] = {5, 5, 30, 0, 0, 20, 15, 25, 0, 0, 0, 0};
    static const int retirement[12] = {70, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0};
    static const int base[12] = {38, 10, 12, 0, 0, 22, 8, 10, 0, 4, 3, 3};
    static const int college[12] = {0, 0, 0, 0, 70, 0, 10, 20, 0, 0, 0, 0};
    static const int hospital[12] = {30, 0, 0, 0, 0, 30, 15, 25, 0, 0, 0, 0};
    static const int academy[12] = {0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Kind {
      const char* flags;
      const int* percent;
      const char* name;
    };
    static const Kind kinds[] = {{"P+", convention, "CONVENTION CENTRE"}, {"P-", retirement, "RETIREMENT HOMES"},
                                 {"PT", base, "MILITARY BASE"},           {"A+", hospital, "MEDICAL CENTRE"},
                                 {"A-", academy, "ACADEMY CUTBACK"},      {"AT", college, "STATE COLLEGE"},
                                 {"p+", convention, "EXHIBITION HALL"},   {"a+", hospital, "CLINIC"},
                                 {"Pt", base, "TRAINING CAMP"}};
    std::vector<int> with_households, with_school;
    for (int z = 1; z <= N(); ++z) {
      const Zone& zn = zones_[static_cast<size_t>(z)];
      if (zn.hh0c + zn.hhwc >= 200) with_households.push_back(z);
      if (zn.enr1 > 0) with_school.push_back(z);
    }
    if (with_households.empty()) with_households.push_back(1);

    TextFile f(o_.dir, "ZDATA3B.35A");
    f.line("C XY SYNTHETIC REGION SPECIAL GENERATORS - 2035 ALTERNATIVE A");
    f.line("C   ZONE/FLAGS/TRIPS/PERCENT BY PURPOSE/EMP TOT,COM,SER/ENROLL/DU/HM/NAME");
    const int count = std::min(4998, std::max(6, N() / 25));
    for (int g = 0; g < count; ++g) {
      const Kind& k = kinds[g % 9];
      const std::string flags = k.flags;
      int host, trips, emp[3] = {0, 0, 0}, enroll = 0, du = 0, hm = 0;
      if (flags == "A-") {
        host = with_school[rng_.next() % with_school.size()];
        trips = std::max(1, zones_[static_cast<size_t>(host)].enr1 / 20);
      } else {
        host = with_households[rng_.next() % with_households.size()];
        const Zone& zn = zones_[static_cast<size_t>(host)];
        if (flags == "P-") {
          trips = rng_.range(10, 80);
          du = std::min(zn.hh0c, rng_.range(20, 150));
          emp[0] = emp[2] = std::min(zn.eser, rng_.range(5, 40));
        } else {
          trips = rng_.range(300, 6000);
          emp[0] = rng_.range(0, 400);
          emp[1] = rng_.range(0, emp[0] / 4);
          emp[2] = emp[0] - emp[1];
          if (flags == "AT") enroll = rng_.range(500, 4000);
          if (flags == "PT" || flags == "Pt") du = rng_.range(0, 400);
          if (flags == "P+" && g % 2 == 0) hm = rng_.range(0, 80);
        }
      }
      std::string s = "3   ";
      I(s, 4, host);
      s += flags;
      I(s, 6, trips);
      for (int p = 0; p < 12; ++p) I(s, 3, k.percent[p]);
      for (int v : {emp[0], emp[1], emp[2], enroll, du, hm}) I(s, 5, v);
      char name[32];
      std::snprintf(name, sizeof name, "%s %d", k.name, g + 1);
      A(s, 25, name);
      f.line(s);
      if (g == count / 2) f.line("c a comment among the generators");
    }
    f.line("c airport: daily enplanements");
    int airport = std::clamp(N() / 2, 1, N());
    std::string s = "A   ";
    I(s, 4, airport);
    I(s, 8, 1000 + 2 * N());
    f.line(s);
    s = "3   ";
    I(s, 4, 0);
    s += "  ";
    I(s, 6, 0);
    for (int p = 0; p < 18; ++p) I(s, p < 12 ? 3 : 5, 0);
    A(s, 25, "END OF GENERATORS");
    f.line(s);
    f.line("3      1P+  5000  0  0 60  0  0 10  0 30  0  0  0  0    0    0    0    0    0    0STADIUM - NOT YET OPEN");
  }

  void rates() {
    static const char kRates[] =
#include "rates.inc"
        ;
    TextFile f(o_.dir, "GRATEBXY.SYN");
    std::string_view text(kRates);
    while (!text.empty()) {
      size_t nl = text.find('\n');
      f.line(text.substr(0, nl));
      text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    }
  }

  void school_file() {
    TextFile f(o_.dir, "SCHOOL.35A");
    for (int z = 1; z <= N(); ++z) {
      const Zone& zn = zones_[static_cast<size_t>(z)];
      std::string s;
      I(s, 4, z);
      for (int t = 0; t < 3; ++t) I(s, 6, zn.desg[t]);
      for (int t = 0; t < 3; ++t) I(s, 6, zn.roll[t]);
      I(s, 6, zn.enr1);
      I(s, 6, zn.enr2);
      for (int t = 0; t < 3; ++t) F(s, 6, 2, zn.tpstud[t]);
      F(s, 6, 2, zn.rs1);
      F(s, 6, 2, zn.rs2);
      s.append(9, ' ');
      I(s, 1, 1);
      f.line(s);
    }
  }

  void station_file() {
    static const int ext_p[12] = {24, 7, 9, 0, 2, 15, 11, 18, 1, 6, 4, 3};
    static const int ext_a[12] = {28, 8, 8, 0, 1, 14, 10, 17, 1, 6, 4, 3};
    static const char* roads[] = {"US", "STATE ROUTE", "INTERSTATE", "COUNTY ROAD"};
    static const char* ways[] = {"NORTH", "EAST", "SOUTH", "WEST"};
    TextFile f(o_.dir, "ZDATA4B.35A");
    f.line("C XY EXTERNAL STATIONS 2035");
    f.line("C ZONE PRODS <-PCT BY PURPOSE 1-12--> ATTRS <-PCT BY PURPOSE 1-12--> URB HBW 0 1 2+ OTH 0 1 2+ ROAD");
    for (int n = 0; n < o_.stations; ++n) {
      const int z = N() + 1 + n;
      std::string s = "4   ";
      I(s, 4, z);
      const int tp = rng_.range(300, 30000);
      I(s, 6, tp);
      for (int v : ext_p) I(s, 3, v);
      I(s, 6, std::max(0, tp + rng_.range(-tp / 10, tp / 10)));
      for (int v : ext_a) I(s, 3, v);
      I(s, 3, rng_.chance(0.3) ? 1 : 0);
      for (int pair = 0; pair < 2; ++pair) {
        int zero = rng_.range(1, 6), one = rng_.range(14, 30);
        for (int v : {zero, one, 100 - zero - one}) I(s, 3, v);
      }
      char name[40];
      std::snprintf(name, sizeof name, "  %s %d %s", roads[n % 4], 1 + (n * 7) % 95, ways[(n / 4) % 4]);
      A(s, 27, name);
      f.line(s);
    }
  }

  const Options& o_;
  Rng rng_;
  std::vector<Profile> refs_;
  std::vector<Zone> zones_;
};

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
               "usage: mkregion --zones N --stations S --refzones R --seed K [--unsorted] [--zone-layer FILE] DIR\n"
               "  N internal zones (1-5000), S external stations (0-200, N + S <= 5000),\n"
               "  R reference zones (1-4000); writes the input files of alternative XY 35A into DIR,\n"
               "  and with --zone-layer a GeoJSON of the internal zones' polygons into FILE\n");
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
