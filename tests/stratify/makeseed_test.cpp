// The household stratification of an alternative on a state in a directory of its own: seeds from
// STP60.TEM, targets, the auto ownership file, HH.TEM, the household cell listing, the regional
// cell totals and the console lines.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "reference.h"
#include "model/state.h"
#include "stratify/stratify.h"
#include "../support/temp_dir.h"

namespace mirab65 {
namespace {

namespace ref = testing::ref;
using testing::TempDir;

std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}
std::string fmt_int(const char* f, long v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// A seed with two-decimal percentages, as STP60.TEM holds them; `text` is its record after the
// reference number. Cells are spread over the table with some zeros.
struct StpSeed {
  ref::Seed seed;
  std::string text;

  static StpSeed spread(int salt) {
    StpSeed s;
    auto value = [&](float& cell, long hundredths) {
      const std::string field = fmt("%6.2f", static_cast<double>(hundredths) / 100.0);
      cell = std::strtof(field.c_str(), nullptr);
      s.text += field;
    };
    for (int k = 0; k <= 1; ++k)
      for (int j = 0; j < 12; ++j) value(s.seed.w[k][j], ((j * 37 + salt * 11 + k * 5) % 23) * 97);
    for (int k = 0; k <= 1; ++k)
      for (int j = 0; j < 16; ++j) value(s.seed.p[k][j], ((j * 29 + salt * 13 + k * 7) % 19) * 113);
    return s;
  }
  static StpSeed cells(const std::vector<float>& w0, const std::vector<float>& w1, const std::vector<float>& p0,
                       const std::vector<float>& p1) {
    StpSeed s;
    auto group = [&](const std::vector<float>& v, float* cells, size_t n) {
      for (size_t j = 0; j < n; ++j) {
        const std::string field = fmt("%6.2f", j < v.size() ? v[j] : 0.0f);
        cells[j] = std::strtof(field.c_str(), nullptr);
        s.text += field;
      }
    };
    group(w0, s.seed.w[0], 12);
    group(w1, s.seed.w[1], 12);
    group(p0, s.seed.p[0], 16);
    group(p1, s.seed.p[1], 16);
    return s;
  }
  std::string record(int zone) const { return fmt_int("%5ld", zone) + text + "\r\n"; }
};

// Cubic curves for every family and class, negative in places.
ref::Curves general_curves() {
  ref::Curves cv;
  for (int k = 0; k <= 1; ++k)
    for (int v = 0; v <= 4; ++v) {
      const float f = static_cast<float>(v) - 2.0f + 0.5f * static_cast<float>(k);
      cv.veh[k][v] = {22.0f - 2.5f * f, 3.5f * f, -1.25f + 0.1f * f, 0.35f * f};
      cv.wrk[k][v] = {24.0f + f, -5.5f * f, 0.6f * f, -0.45f};
      cv.per[k][v] = {19.0f - f, 2.25f * f, -0.8f * f, 0.15f};
    }
  cv.avgv[0] = 1.41f;
  cv.avgv[1] = 2.07f;
  cv.avgw[0] = 0.78f;
  cv.avgw[1] = 1.39f;
  cv.avgp[0] = 1.92f;
  cv.avgp[1] = 3.81f;
  return cv;
}

// Constant curves: zone and seed curves coincide, so the targets are the seed's marginals.
ref::Curves flat_curves() {
  ref::Curves cv;
  for (int k = 0; k <= 1; ++k) {
    for (int v = 0; v <= 3; ++v) cv.veh[k][v] = {25.0f, 0, 0, 0};
    cv.wrk[k][0] = {30.0f, 0, 0, 0};
    cv.wrk[k][1] = {30.0f, 0, 0, 0};
    cv.wrk[k][2] = {20.0f, 0, 0, 0};
    for (int v = 1; v <= 4; ++v) cv.per[k][v] = {25.0f, 0, 0, 0};
  }
  return cv;
}

struct ZoneData {
  int rtaz, hh0, hhw, v0, vw, w0, ww, p0, pw;
};

// One line of the auto ownership file: 7X,I5,3X,8(1X,F7.0).
std::string aown_line(int zone, const std::vector<std::string>& shares) {
  std::string line = "AOWN   ";
  line += fmt_int("%5ld", zone);
  line += "   ";
  for (const std::string& share : shares) {
    line.append(8 - share.size(), ' ');
    line += share;
  }
  line += '\n';
  return line;
}

// A state in a fresh directory with area XY, plus an independent model of what MAKESEED makes.
struct Strat {
  TempDir dir;
  std::ostringstream console;
  State s{dir.path(), console};
  ref::Curves cv;
  // Seeds by reference number as the model holds them across calls, and the shares it carries
  // from zone to zone.
  std::vector<std::pair<int, ref::Seed>> seeds;
  ref::Targets carried;

  struct Zone {
    int zone = 0, ref_zone = 0;
    ref::Seed cells;
  };
  std::vector<Zone> expected;

  Strat(int zonesi, const std::string& scen, const ref::Curves& curves) : cv(curves) {
    s.alt.AREA = "XY";
    s.alt.YRALT = "35A";
    s.alt.ZONESI = zonesi;
    s.alt.ZONESA = zonesi;
    s.SCEN = scen;
    cv.store(s.rates);
  }

  void zone(int z, const ZoneData& d) {
    s.zones.RTAZ(z) = d.rtaz;
    s.zones.HH0C(z) = d.hh0;
    s.zones.HHWC(z) = d.hhw;
    s.zones.V0C(z) = d.v0;
    s.zones.VWC(z) = d.vw;
    s.zones.W0C(z) = d.w0;
    s.zones.WWC(z) = d.ww;
    s.zones.P0C(z) = d.p0;
    s.zones.PWC(z) = d.pw;
  }

  // Writes STP60.TEM and remembers its seeds.
  void stp(const std::vector<std::pair<int, StpSeed>>& records) {
    std::string text;
    for (const auto& [zone, seed] : records) {
      text += seed.record(zone);
      bool found = false;
      for (auto& [z, kept] : seeds) {
        if (z != zone) continue;
        kept = seed.seed;
        found = true;
      }
      if (!found) seeds.emplace_back(zone, seed.seed);
    }
    dir.put("STP60.TEM", text);
  }
  const ref::Seed& seed_of(int zone) const {
    for (const auto& [z, seed] : seeds)
      if (z == zone) return seed;
    static const ref::Seed none;
    return none;
  }

  // The model's result for zones 1..ZONESI with the given reference zones actually used and
  // auto ownership shares (fractions) for the first zones.
  void model(const std::vector<int>& used, const std::vector<std::vector<float>>& aown = {}) {
    expected.clear();
    for (int z = 1; z <= s.alt.ZONESI; ++z) {
      const int d = used[z - 1];
      ref::Seed seed = seed_of(d);
      const float h0 = static_cast<float>(s.zones.HH0C(z) == 0 ? 1 : s.zones.HH0C(z));
      const float h1 = static_cast<float>(s.zones.HHWC(z) == 0 ? 1 : s.zones.HHWC(z));
      ref::Averages avg;
      avg.veh[0] = static_cast<float>(s.zones.V0C(z)) / h0;
      avg.veh[1] = static_cast<float>(s.zones.VWC(z)) / h1;
      avg.wrk[0] = static_cast<float>(s.zones.W0C(z)) / h0;
      avg.wrk[1] = static_cast<float>(s.zones.WWC(z)) / h1;
      avg.per[0] = static_cast<float>(s.zones.P0C(z)) / h0;
      avg.per[1] = static_cast<float>(s.zones.PWC(z)) / h1;
      ref::getsum(seed, avg, cv, carried);
      if (static_cast<size_t>(z - 1) < aown.size())
        for (int k = 0; k <= 1; ++k)
          for (int a = 0; a <= 3; ++a) carried.v[k][a] = 100.0f * aown[z - 1][4 * k + a];
      ref::prefrat(seed, carried);
      expected.push_back(Zone{z, d, seed});
    }
  }

  // HH.TEM holds exactly the modelled cells, zone by zone.
  void expect_hh_tem() const {
    write_held_cells(s);  // the file as a stop after this step leaves it
    HhFile hh(dir.path(), HhFile::Mode::Read);
    int zone = 0;
    std::array<float, 56> cells;
    for (const Zone& e : expected) {
      ASSERT_TRUE(hh.read(zone, cells)) << "no record for zone " << e.zone;
      EXPECT_EQ(zone, e.zone);
      for (int k = 0; k <= 1; ++k) {
        for (int j = 0; j < 12; ++j)
          EXPECT_SAME_FLOAT(cells[12 * k + j], e.cells.w[k][j]) << "zone " << e.zone << " worker cell " << j + 1 << " class " << k;
        for (int j = 0; j < 16; ++j)
          EXPECT_SAME_FLOAT(cells[24 + 16 * k + j], e.cells.p[k][j]) << "zone " << e.zone << " person cell " << j + 1 << " class " << k;
      }
    }
    EXPECT_FALSE(hh.read(zone, cells)) << "a record after the last zone";
  }

  // The listing: I6,12F6.1,I6 per class, lines ending in CR LF.
  std::string expected_cells() const {
    std::string text;
    for (const Zone& e : expected)
      for (int k = 0; k <= 1; ++k) {
        text += fmt_int("%6ld", e.zone);
        for (int j = 0; j < 12; ++j) text += fmt("%6.1f", e.cells.w[k][j]);
        text += fmt_int("%6ld", e.ref_zone) + "\r\n";
      }
    return text;
  }
  std::string cells_file() const { return dir.get("hhcellsXY.txt"); }
};

// ---------------------------------------------------------------------------------------------
// Seeds and reference zones

TEST(MAKESEED, BaseScenarioMakesEveryZoneItsOwnReferenceZone) {
  Strat t(3, "BASE    ", general_curves());
  t.stp({{1, StpSeed::spread(1)}, {2, StpSeed::spread(2)}, {3, StpSeed::spread(3)}, {7, StpSeed::spread(7)}});
  t.zone(1, {7, 120, 80, 170, 150, 95, 130, 230, 330});
  t.zone(2, {7, 60, 140, 70, 300, 40, 210, 100, 610});
  t.zone(3, {345, 200, 10, 310, 24, 160, 17, 380, 44});  // its reference zone is not in the file
  MAKESEED(t.s);
  t.model({1, 2, 3});
  t.expect_hh_tem();
  EXPECT_EQ(t.cells_file(), t.expected_cells());
  // The message about the missing reference zone comes before the zone becomes its own.
  EXPECT_EQ(t.console.str(),
            "  No auto ownership data file present\n"
            " ** Zone     3 Ref Zone   345 not in STP, reset to 0\n");
  EXPECT_EQ(t.s.zones.RTAZ(3), 345);
}

TEST(MAKESEED, ReferenceZoneMissingFromTheFileIsResetToZero) {
  Strat t(12, "ALT2    ", general_curves());
  t.stp({{0, StpSeed::spread(0)}, {3, StpSeed::spread(3)}, {5, StpSeed::spread(5)}});
  for (int z = 1; z <= 11; ++z) t.zone(z, {z % 2 == 0 ? 3 : 5, 100 + z, 50 + 3 * z, 150 + z, 90 + 8 * z, 90, 70 + z, 210 + 2 * z, 200 + 9 * z});
  t.zone(12, {345, 90, 40, 120, 70, 60, 55, 180, 160});
  MAKESEED(t.s);
  std::vector<int> used;
  for (int z = 1; z <= 11; ++z) used.push_back(z % 2 == 0 ? 3 : 5);
  used.push_back(0);
  t.model(used);
  t.expect_hh_tem();
  EXPECT_EQ(t.cells_file(), t.expected_cells());
  EXPECT_EQ(t.console.str(),
            "  No auto ownership data file present\n"
            " ** Zone    12 Ref Zone   345 not in STP, reset to 0\n");
  EXPECT_EQ(t.s.zones.RTAZ(12), 345);
  // The listing shows the reference zone that was used.
  const std::string cells = t.cells_file();
  const std::string last = cells.substr(cells.size() - 2 * 86);
  EXPECT_EQ(last.substr(0, 6), "    12");
  EXPECT_EQ(last.substr(78, 8), "     0\r\n");
  EXPECT_EQ(last.substr(86 + 78, 8), "     0\r\n");
}

TEST(MAKESEED, SeedsOfAnEarlierFileAreKeptButOnlyTheCurrentFileCountsAsPresent) {
  Strat t(3, "ALT2    ", general_curves());
  t.stp({{0, StpSeed::spread(10)}, {4, StpSeed::spread(14)}});
  t.zone(1, {4, 130, 70, 180, 120, 100, 100, 250, 290});
  t.zone(2, {0, 80, 95, 100, 190, 60, 140, 150, 400});
  t.zone(3, {5, 150, 60, 220, 110, 120, 80, 300, 240});
  // Zone 3's reference zone is missing in the first file.
  MAKESEED(t.s);
  t.model({4, 0, 0});
  t.expect_hh_tem();
  EXPECT_EQ(t.console.str(),
            "  No auto ownership data file present\n"
            " ** Zone     3 Ref Zone     5 not in STP, reset to 0\n");

  // The second file holds only reference zone 5: zones 1 and 2 now go to zone 0, whose seed of
  // the first file is still there.
  t.console.str("");
  t.stp({{5, StpSeed::spread(15)}});
  MAKESEED(t.s);
  t.model({0, 0, 5});
  t.expect_hh_tem();
  EXPECT_EQ(t.cells_file(), t.expected_cells());
  EXPECT_EQ(t.console.str(),
            "  No auto ownership data file present\n"
            " ** Zone     1 Ref Zone     4 not in STP, reset to 0\n"
            " ** Zone     2 Ref Zone     0 not in STP, reset to 0\n");
}

TEST(MAKESEED, BaseScenarioZoneMissingFromALaterFileUsesItsEarlierSeed) {
  Strat t(2, "BASE    ", general_curves());
  t.stp({{1, StpSeed::spread(21)}, {2, StpSeed::spread(22)}});
  t.zone(1, {1, 110, 90, 150, 170, 90, 120, 220, 380});
  t.zone(2, {2, 70, 130, 85, 260, 50, 200, 120, 560});
  MAKESEED(t.s);
  t.model({1, 2});
  t.expect_hh_tem();

  t.console.str("");
  t.stp({{1, StpSeed::spread(31)}});
  MAKESEED(t.s);
  t.model({1, 2});
  t.expect_hh_tem();
  EXPECT_EQ(t.console.str(),
            "  No auto ownership data file present\n"
            " ** Zone     2 Ref Zone     2 not in STP, reset to 0\n");
}

TEST(MAKESEED, AutoTargetWithNoSeedCurveToPivotOnCarriesOverFromZoneToZoneAndIntoTheNextAlternative) {
  // Constant curves except vehicle curve 3, which is 40 x (average - 1.5): zero for a seed
  // with fewer than 1.5 autos per household. Such a zone keeps the 3+ auto share of the zone
  // before it, in the same alternative or, for the first zone, in the previous one.
  ref::Curves cv = flat_curves();
  for (int k = 0; k <= 1; ++k) cv.veh[k][3] = {0.0f, 40.0f, 0.0f, 0.0f};
  cv.avgv[0] = cv.avgv[1] = 1.5f;
  const std::vector<float> many_autos = {5, 5, 0, 10, 10, 0, 10, 10, 0, 20, 20, 10};  // 2.2 per household
  const std::vector<float> few_autos = {20, 20, 0, 20, 20, 0, 10, 5, 0, 3, 2, 0};     // 0.86 per household
  const std::vector<float> persons(16, 6.25f);
  const StpSeed high = StpSeed::cells(many_autos, many_autos, persons, persons);
  const StpSeed low = StpSeed::cells(few_autos, few_autos, persons, persons);

  Strat t(3, "BASE    ", cv);
  t.zone(1, {1, 120, 80, 250, 190, 95, 130, 230, 330});
  t.zone(2, {2, 60, 140, 70, 300, 40, 210, 100, 610});
  t.zone(3, {3, 200, 10, 90, 4, 160, 17, 380, 44});
  t.stp({{1, high}, {2, low}, {3, low}});
  MAKESEED(t.s);
  t.model({1, 2, 3});
  t.expect_hh_tem();
  EXPECT_EQ(t.cells_file(), t.expected_cells());
  // Zone 2 balanced towards a 3+ auto target although its seed curve gave none to pivot on.
  EXPECT_GT(t.expected[1].cells.w[0][9] + t.expected[1].cells.w[0][10], 5.0f);

  t.stp({{1, low}, {2, high}, {3, low}});
  MAKESEED(t.s);
  t.model({1, 2, 3});
  t.expect_hh_tem();
  EXPECT_EQ(t.cells_file(), t.expected_cells());
  for (int k = 0; k <= 1; ++k)
    for (int a = 0; a <= 3; ++a) EXPECT_SAME_FLOAT(t.s.strat.shares.VSHR(a, k), t.carried.v[k][a]);
}

TEST(MAKESEED, StpWorkFileIsDeletedAtTheEnd) {
  Strat t(1, "BASE    ", general_curves());
  t.stp({{1, StpSeed::spread(1)}});
  t.zone(1, {1, 100, 100, 150, 200, 100, 150, 200, 400});
  MAKESEED(t.s);
  EXPECT_FALSE(t.dir.has("STP60.TEM"));
  EXPECT_TRUE(t.dir.has("HH.TEM"));
  EXPECT_TRUE(t.dir.has("hhcellsXY.txt"));
}

// ---------------------------------------------------------------------------------------------
// Subscripts and conversion errors

std::string diagnostic_of(Strat& t) {
  try {
    MAKESEED(t.s);
  } catch (const Diagnostic& d) {
    return d.what();
  }
  return "no diagnostic";
}

TEST(MAKESEED, ReferenceZoneOutsideTheTableIsASubscriptDiagnostic) {
  for (int rtaz : {5001, -1, 99999}) {
    Strat t(2, "BASE    ", general_curves());
    t.stp({{1, StpSeed::spread(1)}});
    t.zone(1, {1, 100, 100, 150, 200, 100, 150, 200, 400});
    t.zone(2, {rtaz, 100, 100, 150, 200, 100, 150, 200, 400});
    const std::string what = diagnostic_of(t);
    EXPECT_NE(what.find("subscript out of range"), std::string::npos) << what;
    EXPECT_NE(what.find("REF0"), std::string::npos) << what;
    EXPECT_NE(what.find(" " + std::to_string(rtaz) + ","), std::string::npos) << what;
  }
  // 5000 is still inside: the zone is reported and reset.
  Strat t(1, "ALT2    ", general_curves());
  t.stp({{0, StpSeed::spread(1)}});
  t.zone(1, {5000, 100, 100, 150, 200, 100, 150, 200, 400});
  MAKESEED(t.s);
  EXPECT_EQ(t.console.str(),
            "  No auto ownership data file present\n"
            " ** Zone     1 Ref Zone  5000 not in STP, reset to 0\n");
}

TEST(MAKESEED, StpRecordNumberOutsideTheTableIsASubscriptDiagnostic) {
  Strat t(1, "BASE    ", general_curves());
  t.stp({{1, StpSeed::spread(1)}, {5001, StpSeed::spread(2)}});
  t.zone(1, {1, 100, 100, 150, 200, 100, 150, 200, 400});
  const std::string what = diagnostic_of(t);
  EXPECT_NE(what.find("subscript out of range"), std::string::npos) << what;
  EXPECT_NE(what.find("5001"), std::string::npos) << what;
}

TEST(MAKESEED, ConversionErrorInTheStpWorkFileNamesFileLineAndColumns) {
  Strat t(1, "BASE    ", general_curves());
  std::string second = StpSeed::spread(2).record(2);
  second.replace(11, 6, "  1x.0");  // the second value, columns 12-17
  t.dir.put("STP60.TEM", StpSeed::spread(1).record(1) + second);
  t.zone(1, {1, 100, 100, 150, 200, 100, 150, 200, 400});
  const std::string what = diagnostic_of(t);
  EXPECT_EQ(what.rfind("STP60.TEM:2: columns 12-17: '  1x.0'", 0), 0u) << what;
}

// ---------------------------------------------------------------------------------------------
// Auto ownership file

TEST(MAKESEED, AutoOwnershipSharesReplaceTheAutoTargetsAndAreEchoed) {
  Strat t(3, "BASE    ", general_curves());
  t.stp({{1, StpSeed::spread(1)}, {2, StpSeed::spread(2)}, {3, StpSeed::spread(3)}});
  t.zone(1, {1, 120, 80, 170, 150, 95, 130, 230, 330});
  t.zone(2, {2, 60, 140, 70, 300, 40, 210, 100, 610});
  t.zone(3, {3, 200, 10, 310, 24, 160, 17, 380, 44});
  // The zone numbers of the records are echoed, never compared with the zone in hand.
  t.dir.put("aown_XY.csv", aown_line(77, {"0.125", "0.25", "0.5", "0.125", ".1", ".2", ".3", ".4"}) +
                               aown_line(0, {"1", "0", "0", "0", "0.0625", "0.375", "0.3125", "0.25"}) +
                               aown_line(3, {"0.05", "0.45", "0.35", "0.15", "", "1.", "", ""}));
  MAKESEED(t.s);
  t.model({1, 2, 3}, {{0.125f, 0.25f, 0.5f, 0.125f, 0.1f, 0.2f, 0.3f, 0.4f},
                      {1.0f, 0.0f, 0.0f, 0.0f, 0.0625f, 0.375f, 0.3125f, 0.25f},
                      {0.05f, 0.45f, 0.35f, 0.15f, 0.0f, 1.0f, 0.0f, 0.0f}});
  t.expect_hh_tem();
  EXPECT_EQ(t.cells_file(), t.expected_cells());
  EXPECT_EQ(t.console.str(),
            "  Auto ownership data file present\n"
            "           77       12.50000       25.00000       50.00000       12.50000"
            "       10.00000       20.00000       30.00000       40.00000\n"
            "            0       100.0000   0.000000E+00   0.000000E+00   0.000000E+00"
            "       6.250000       37.50000       31.25000       25.00000\n"
            "            3       5.000000       45.00000       35.00000       15.00000"
            "   0.000000E+00       100.0000   0.000000E+00   0.000000E+00\n");
  // The last zone's replaced targets are the shares carried to the next zone.
  const float last[4] = {0.05f, 0.45f, 0.35f, 0.15f};
  for (int a = 0; a <= 3; ++a) EXPECT_SAME_FLOAT(t.s.strat.shares.VSHR(a, 0), 100.0f * last[a]);
}

TEST(MAKESEED, ZonesPastTheEndOfAShortAutoOwnershipFileUseTheCurveTargets) {
  Strat t(3, "ALT2    ", general_curves());
  t.stp({{4, StpSeed::spread(4)}, {9, StpSeed::spread(9)}});
  t.zone(1, {4, 120, 80, 170, 150, 95, 130, 230, 330});
  t.zone(2, {9, 60, 140, 70, 300, 40, 210, 100, 610});
  t.zone(3, {8, 200, 10, 310, 24, 160, 17, 380, 44});
  t.dir.put("aown_XY.csv", aown_line(1, {"0.2", "0.3", "0.4", "0.1", "0.05", "0.25", "0.5", "0.2"}));
  MAKESEED(t.s);
  t.model({4, 9, 0}, {{0.2f, 0.3f, 0.4f, 0.1f, 0.05f, 0.25f, 0.5f, 0.2f}});
  t.expect_hh_tem();
  EXPECT_EQ(t.cells_file(), t.expected_cells());
  EXPECT_EQ(t.console.str(),
            "  Auto ownership data file present\n"
            "            1       20.00000       30.00000       40.00000       10.00000"
            "       5.000000       25.00000       50.00000       20.00000\n"
            " ** Zone     3 Ref Zone     8 not in STP, reset to 0\n");
}

TEST(MAKESEED, AbsentAutoOwnershipFileIsSaidOnce) {
  Strat t(2, "BASE    ", general_curves());
  t.stp({{1, StpSeed::spread(1)}, {2, StpSeed::spread(2)}});
  t.zone(1, {1, 120, 80, 170, 150, 95, 130, 230, 330});
  t.zone(2, {2, 60, 140, 70, 300, 40, 210, 100, 610});
  t.dir.put("aown_AB.csv", aown_line(1, {"1", "0", "0", "0", "1", "0", "0", "0"}));  // another area's
  MAKESEED(t.s);
  t.model({1, 2});
  t.expect_hh_tem();
  EXPECT_EQ(t.console.str(), "  No auto ownership data file present\n");
}

TEST(MAKESEED, ConversionErrorInTheAutoOwnershipFileNamesFileLineAndColumns) {
  Strat t(2, "BASE    ", general_curves());
  t.stp({{1, StpSeed::spread(1)}, {2, StpSeed::spread(2)}});
  t.zone(1, {1, 120, 80, 170, 150, 95, 130, 230, 330});
  t.zone(2, {2, 60, 140, 70, 300, 40, 210, 100, 610});
  t.dir.put("aown_XY.csv", aown_line(1, {"0.2", "0.3", "0.4", "0.1", "0.05", "0.25", "0.5", "0.2"}) +
                               aown_line(2, {"0.2", "0.3", "0.4o", "0.1", "0.05", "0.25", "0.5", "0.2"}));
  const std::string what = diagnostic_of(t);
  EXPECT_EQ(what.rfind("aown_XY.csv:2: columns 33-39: '   0.4o'", 0), 0u) << what;
}

// ---------------------------------------------------------------------------------------------
// Outputs

TEST(MAKESEED, CellListingLinesAreI6And12F6Point1AndI6EndingInCrLf) {
  // Constant curves make the targets the seed's own marginals, and a seed already at its
  // marginals is left as it is: the listing shows the seed itself.
  Strat t(2, "ALT2    ", flat_curves());
  t.stp({{0, StpSeed::cells({10, 5, 0, 20, 15, 5, 10, 12.25f, 2.75f, 10, 5, 5},
                            {100}, {25, 25, 25, 25}, {0, 40, 60})},
         {4321, StpSeed::cells({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 100}, {33.33f, 33.34f, 0, 33.33f},
                               {0, 0, 0, 0, 0, 100}, {50, 50})}});
  t.zone(1, {4321, 100, 50, 150, 80, 90, 60, 200, 190});
  t.zone(2, {17, 0, 0, 0, 0, 0, 0, 0, 0});
  MAKESEED(t.s);
  EXPECT_EQ(t.cells_file(),
            "     1   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0 100.0  4321\r\n"
            "     1  33.3  33.3   0.0  33.3   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0  4321\r\n"
            "     2  10.0   5.0   0.0  20.0  15.0   5.0  10.0  12.2   2.8  10.0   5.0   5.0     0\r\n"
            "     2 100.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0   0.0     0\r\n");
}

TEST(MAKESEED, ZoneWithoutHouseholdsIsListedAndWrittenButAddsNothingToTheTotals) {
  Strat t(3, "BASE    ", general_curves());
  t.stp({{1, StpSeed::spread(1)}, {2, StpSeed::spread(2)}, {3, StpSeed::spread(3)}});
  t.zone(1, {1, 120, 80, 170, 150, 95, 130, 230, 330});
  t.zone(2, {2, 0, 0, 0, 0, 0, 0, 0, 0});
  t.zone(3, {3, 200, 10, 310, 24, 160, 17, 380, 44});
  MAKESEED(t.s);
  t.model({1, 2, 3});
  t.expect_hh_tem();
  const std::string cells = t.cells_file();
  EXPECT_EQ(cells, t.expected_cells());
  EXPECT_EQ(cells.substr(2 * 86, 6), "     2");
  EXPECT_EQ(cells.substr(3 * 86, 6), "     2");
  // Its cells are not empty: a zone without households still gets a distribution.
  float sum = 0;
  for (int j = 0; j < 12; ++j) sum += t.expected[1].cells.w[0][j];
  EXPECT_NEAR(sum, 100.0f, 0.001f);

  // Totals of zones 1 and 3 alone.
  for (int k = 0; k <= 1; ++k) {
    const float n1 = static_cast<float>(k == 0 ? 120 : 80), n3 = static_cast<float>(k == 0 ? 200 : 10);
    for (int j = 1; j <= 12; ++j) {
      const float total = (0.0f + t.expected[0].cells.w[k][j - 1] * n1 / 100.0f) + t.expected[2].cells.w[k][j - 1] * n3 / 100.0f;
      EXPECT_SAME_FLOAT(t.s.strat_values.HHW(j, k), total) << "worker cell " << j << " class " << k;
    }
    for (int j = 1; j <= 16; ++j) {
      const float total = (0.0f + t.expected[0].cells.p[k][j - 1] * n1 / 100.0f) + t.expected[2].cells.p[k][j - 1] * n3 / 100.0f;
      EXPECT_SAME_FLOAT(t.s.strat_values.HHP(j, k), total) << "person cell " << j << " class " << k;
    }
  }
}

TEST(MAKESEED, RegionalCellTotalsAddEveryZonesHouseholdsAndStartAfreshEachCall) {
  Strat t(4, "BASE    ", general_curves());
  const ZoneData zones[4] = {{1, 120, 80, 170, 150, 95, 130, 230, 330},
                             {2, 0, 140, 0, 300, 0, 210, 0, 610},  // only households with children
                             {3, 200, 0, 310, 0, 160, 0, 380, 0},  // only households without
                             {4, 333, 257, 512, 499, 301, 377, 702, 1024}};
  for (int z = 1; z <= 4; ++z) t.zone(z, zones[z - 1]);
  for (int call = 1; call <= 2; ++call) {
    t.stp({{1, StpSeed::spread(call)}, {2, StpSeed::spread(2 + call)}, {3, StpSeed::spread(4 + call)},
           {4, StpSeed::spread(6 + call)}});
    MAKESEED(t.s);
    t.model({1, 2, 3, 4});
    t.expect_hh_tem();
    for (int k = 0; k <= 1; ++k) {
      for (int j = 1; j <= 12; ++j) {
        float total = 0.0f;
        for (int z = 0; z < 4; ++z)
          total = total + t.expected[z].cells.w[k][j - 1] * static_cast<float>(k == 0 ? zones[z].hh0 : zones[z].hhw) / 100.0f;
        EXPECT_SAME_FLOAT(t.s.strat_values.HHW(j, k), total) << "call " << call << " worker cell " << j << " class " << k;
      }
      for (int j = 1; j <= 16; ++j) {
        float total = 0.0f;
        for (int z = 0; z < 4; ++z)
          total = total + t.expected[z].cells.p[k][j - 1] * static_cast<float>(k == 0 ? zones[z].hh0 : zones[z].hhw) / 100.0f;
        EXPECT_SAME_FLOAT(t.s.strat_values.HHP(j, k), total) << "call " << call << " person cell " << j << " class " << k;
      }
    }
  }
  // After the call the tables kept for the exports hold the last zone's cells.
  for (int j = 1; j <= 12; ++j) EXPECT_SAME_FLOAT(t.s.strat.ZONEW(4, j, 1), t.expected[3].cells.w[1][j - 1]);
  for (int j = 1; j <= 16; ++j) EXPECT_SAME_FLOAT(t.s.strat.ZONEP(4, j, 0), t.expected[3].cells.p[0][j - 1]);
}

TEST(MAKESEED, OneSmallZoneByHandFromSeedToBalancedCells) {
  // One zone, curves and seed chosen so that every step can be followed: vehicles only have
  // constant and linear terms, workers and persons constant curves.
  ref::Curves cv;
  cv.veh[0][0] = {20.0f, -10.0f, 0, 0};
  cv.veh[0][1] = {40.0f, 0, 0, 0};
  cv.veh[0][2] = {30.0f, 5.0f, 0, 0};
  cv.veh[0][3] = {10.0f, 5.0f, 0, 0};
  cv.avgv[0] = 1.5f;
  cv.wrk[0][0] = {50.0f, 0, 0, 0};
  cv.wrk[0][1] = {50.0f, 0, 0, 0};
  cv.per[0][1] = {100.0f, 0, 0, 0};
  Strat t(1, "BASE    ", cv);
  // Class 0 seed: a quarter of the households in each auto class, half of each without workers.
  t.stp({{1, StpSeed::cells({12.5f, 12.5f, 0, 12.5f, 12.5f, 0, 12.5f, 12.5f, 0, 12.5f, 12.5f, 0}, {},
                            {25, 0, 0, 0, 25, 0, 0, 0, 25, 0, 0, 0, 25}, {})}});
  t.zone(1, {1, 100, 0, 250, 0, 50, 0, 100, 0});  // 2.5 autos, 0.5 workers, 1 person
  MAKESEED(t.s);

  // Targets: the worked example's auto shares; workers 0 and 1 at 50 each; persons all 1.
  const float za = 250.0f / 100.0f - 1.5f;
  const float zv[4] = {-10.0f * za + 20.0f, 40.0f, 5.0f * za + 30.0f, 5.0f * za + 10.0f};
  const float zq = ((zv[2] + zv[1]) + zv[3]) + zv[0];
  const float sa = ((2.0f * 25.0f + 25.0f) + 3.2f * 25.0f) / 100.0f - 1.5f;
  const float sv[4] = {-10.0f * sa + 20.0f, 40.0f, 5.0f * sa + 30.0f, 5.0f * sa + 10.0f};
  const float sq = ((sv[2] + sv[1]) + sv[3]) + sv[0];
  float V[4];
  for (int a = 0; a < 4; ++a) V[a] = 25.0f * (zv[a] * 100.0f / zq) / (sv[a] * 100.0f / sq);
  const float T = ((V[0] + V[1]) + V[2]) + V[3];
  for (float& v : V) v = 100.0f * v / T;
  // Workers: seed shares 50, 50, 0 and equal curves: targets 50, 50, 0. Persons: 100, 0, 0, 0.
  const float W[4] = {50.0f, 50.0f, 0.0f, 0.0f};
  const float P[4] = {100.0f, 0.0f, 0.0f, 0.0f};

  // Worker table: rows of 12.5, 12.5; four averaged iterations, then the rescale.
  auto balance = [](ref::Table4& m, const float R[4], const float C[4]) {
    ref::frat(m, {R[0], R[1], R[2], R[3]}, {C[0], C[1], C[2], C[3]});
    const float s = ref::table_sum(m);
    for (int a = 0; a < 4; ++a)
      for (int j = 0; j < 4; ++j) m[a][j] = m[a][j] * 100.0f / s;
  };
  ref::Table4 mw = {{{12.5f, 12.5f, 0, 0}, {12.5f, 12.5f, 0, 0}, {12.5f, 12.5f, 0, 0}, {12.5f, 12.5f, 0, 0}}};
  balance(mw, V, W);
  ref::Table4 mp = {{{25.0f, 0, 0, 0}, {25.0f, 0, 0, 0}, {25.0f, 0, 0, 0}, {25.0f, 0, 0, 0}}};
  balance(mp, V, P);
  // Each row splits evenly between no and one worker. In the person table every iteration
  // halves a row's distance from its auto target (12.41 ... 35.41), starting from 25: after four
  // the rows are still 1/16 of it away.
  for (int a = 0; a < 4; ++a) EXPECT_EQ(mw[a][0], mw[a][1]);
  EXPECT_NEAR(mp[0][0], 12.41f + (25.0f - 12.41f) / 16.0f, 0.01f);
  EXPECT_NEAR(mp[3][0], 35.41f + (25.0f - 35.41f) / 16.0f, 0.01f);

  write_held_cells(t.s);
  HhFile hh(t.dir.path(), HhFile::Mode::Read);
  int zone = 0;
  std::array<float, 56> cells;
  ASSERT_TRUE(hh.read(zone, cells));
  EXPECT_EQ(zone, 1);
  for (int a = 0; a < 4; ++a) {
    for (int w = 0; w < 3; ++w) EXPECT_SAME_FLOAT(cells[3 * a + w], mw[a][w]) << "autos " << a << " workers " << w;
    for (int p = 0; p < 4; ++p) EXPECT_SAME_FLOAT(cells[24 + 4 * a + p], mp[a][p]) << "autos " << a << " persons " << p + 1;
  }
  for (int j = 12; j < 24; ++j) EXPECT_EQ(cells[j], 0.0f);
  for (int j = 40; j < 56; ++j) EXPECT_EQ(cells[j], 0.0f);
}

// ---------------------------------------------------------------------------------------------
// HH.TEM

TEST(HhFile, RecordsReadBackBitForBitInTheOrderWritten) {
  TempDir dir;
  Table<float, 2> SEEDW{"SEEDW", {{{1, 12}, {0, 1}}}};
  Table<float, 2> SEEDP{"SEEDP", {{{1, 16}, {0, 1}}}};
  const float awkward[] = {1.0f / 3.0f, 12.345678f, 1e-38f, 1e-45f, -0.0f, 99.99999f, 3.4e38f, 0.1f};
  {
    HhFile hh(dir.path(), HhFile::Mode::Write);
    for (int zone : {1, 2, 4999}) {
      for (int k = 0; k <= 1; ++k) {
        for (int j = 1; j <= 12; ++j) SEEDW(j, k) = awkward[(j + k + zone) % 8] * static_cast<float>(zone);
        for (int j = 1; j <= 16; ++j) SEEDP(j, k) = awkward[(j * 3 + k + zone) % 8] + static_cast<float>(j);
      }
      hh.write(zone, SEEDW, SEEDP);
    }
    hh.close();
  }
  HhFile hh(dir.path(), HhFile::Mode::Read);
  int zone = 0;
  std::array<float, 56> cells;
  for (int expected : {1, 2, 4999}) {
    ASSERT_TRUE(hh.read(zone, cells));
    EXPECT_EQ(zone, expected);
    for (int k = 0; k <= 1; ++k) {
      for (int j = 1; j <= 12; ++j)
        EXPECT_SAME_FLOAT(cells[12 * k + j - 1], awkward[(j + k + expected) % 8] * static_cast<float>(expected));
      for (int j = 1; j <= 16; ++j)
        EXPECT_SAME_FLOAT(cells[24 + 16 * k + j - 1], awkward[(j * 3 + k + expected) % 8] + static_cast<float>(j));
    }
  }
  EXPECT_FALSE(hh.read(zone, cells));
}

TEST(HhFile, TruncatedRecordIsADiagnostic) {
  TempDir dir;
  Table<float, 2> SEEDW{"SEEDW", {{{1, 12}, {0, 1}}}};
  Table<float, 2> SEEDP{"SEEDP", {{{1, 16}, {0, 1}}}};
  {
    HhFile hh(dir.path(), HhFile::Mode::Write);
    hh.write(1, SEEDW, SEEDP);
    hh.write(2, SEEDW, SEEDP);
  }
  std::string bytes = dir.get("HH.TEM");
  dir.put("HH.TEM", bytes.substr(0, bytes.size() - 1));
  HhFile hh(dir.path(), HhFile::Mode::Read);
  int zone = 0;
  std::array<float, 56> cells;
  ASSERT_TRUE(hh.read(zone, cells));
  EXPECT_THROW(hh.read(zone, cells), Diagnostic);
}

}  // namespace
}  // namespace mirab65
