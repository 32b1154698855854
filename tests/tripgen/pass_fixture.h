// A state ready for the production and attraction pass of one alternative in a temporary
// directory: zone, rate and generator tables are set by the test, and the pass's input files
// (HH.TEM, the school file, the external station file) are written from the test's values.
#pragma once

#include <array>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "input/input.h"
#include "reports/reports.h"
#include "stratify/stratify.h"
#include "model/state.h"
#include "tripgen/tripgen.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65::testing {

// Right-aligned text in `width` columns.
inline std::string rcol(const std::string& s, int width) {
  return s.size() >= static_cast<size_t>(width) ? s : std::string(width - s.size(), ' ') + s;
}

// One school file record as the pass reads it: zone (1-4), ENR1 (41-46), ENR2 (47-52), the
// zone's own HBSCH and HBUNV rates as typed (71-76, 77-82) and column 92. Columns 5-40 and
// 53-70 hold values of the school trip step that the pass passes over.
inline std::string school_line(int zone, int enr1, int enr2, const std::string& rs1 = "", const std::string& rs2 = "",
                               const std::string& col92 = "1") {
  std::string line = num(zone, 4) + num(zone, 6) + num(zone, 6) + num(zone, 6) + "   300   250   100";  // 5-40
  line += num(enr1, 6) + num(enr2, 6);
  line += "  0.80  0.90  1.10";  // columns 53-70
  line += rcol(rs1, 6) + rcol(rs2, 6) + std::string(9, ' ') + col92;
  return line;
}

// An external station record: "4", zone (5-8), total productions (9-14) and their percent by
// purpose (15-50), total attractions (51-56) and their percent (57-92), then the text of
// columns 93 on.
inline std::string station_record(int zone, int tp, std::array<int, 12> pp, int ta, std::array<int, 12> ap,
                                  const std::string& tail = "") {
  std::string line = "4   " + num(zone, 4) + num(tp, 6);
  for (int v : pp) line += num(v, 3);
  line += num(ta, 6);
  for (int v : ap) line += num(v, 3);
  return line + tail;
}

struct PassFixture {
  TempDir dir;
  std::ostringstream console;
  State s{dir.path(), console};
  // HH.TEM cells per internal zone: CLASSW(1..12, 1..2), then CLASSP(1..16, 1..2).
  std::vector<std::array<float, 56>> cells;
  std::vector<int> hh_zone;        // the zone number written in each HH.TEM record
  std::vector<std::string> school;  // school file lines
  std::string stations;             // the external station file
  OutputFile zap_file{dir.path(), "ZAP.TEM"};
  OutputFile report_file{dir.path(), "GENXY.OUT"};

  explicit PassFixture(int zonesi, int zonesa = -1) {
    s.alt.AREA = "XY";
    s.alt.YRALT = "35A";
    s.alt.ZONESI = zonesi;
    s.alt.ZONESA = zonesa < 0 ? zonesi : zonesa;
    s.alt.ZONE1 = 1;
    s.files.FSCHOOL = "SCHOOL.35A  ";
    s.files.FZDATA4B = "ZDATA4B.35A ";
    s.files.FGEN = "GENXY.OUT   ";
    cells.assign(static_cast<size_t>(zonesi), std::array<float, 56>{});
    for (int z = 1; z <= zonesi; ++z) {
      hh_zone.push_back(z);
      school.push_back(school_line(z, 0, 0));
      s.zones.AT(z) = 1;
    }
  }

  // CLASSW(j, c) of zone z; c = 1 without children, 2 with children.
  float& W(int z, int j, int c) { return cells[static_cast<size_t>(z - 1)][static_cast<size_t>((c - 1) * 12 + j - 1)]; }
  // CLASSP(j, c) of zone z.
  float& P(int z, int j, int c) {
    return cells[static_cast<size_t>(z - 1)][static_cast<size_t>(24 + (c - 1) * 16 + j - 1)];
  }

  // A special generator in slot n: host zone, flags, total trips, percent by purpose 1-12 and
  // the activity items 14-19.
  void generator(int n, int zone, char end, char how, int total, std::array<int, 13> percent = {},
                 std::array<int, 6> activity = {}) {
    s.spgen.SPGEN(n, 0) = zone;
    s.spgen.SPGENFL(n, 1) = end;
    s.spgen.SPGENFL(n, 2) = how;
    s.spgen.SPGEN(n, 1) = total;
    for (int K = 1; K <= 12; ++K) s.spgen.SPGEN(n, 1 + K) = percent[static_cast<size_t>(K)];
    for (int m = 0; m < 6; ++m) s.spgen.SPGEN(n, 14 + m) = activity[static_cast<size_t>(m)];
  }

  void write_inputs() {
    HhFile hh(dir.path(), HhFile::Mode::Write);
    Table<float, 2> SEEDW{"SEEDW", {{{1, 12}, {0, 1}}}};
    Table<float, 2> SEEDP{"SEEDP", {{{1, 16}, {0, 1}}}};
    for (size_t i = 0; i < cells.size(); ++i) {
      for (int c = 1; c <= 2; ++c) {
        for (int j = 1; j <= 12; ++j) SEEDW(j, c - 1) = W(static_cast<int>(i) + 1, j, c);
        for (int j = 1; j <= 16; ++j) SEEDP(j, c - 1) = P(static_cast<int>(i) + 1, j, c);
      }
      hh.write(hh_zone[i], SEEDW, SEEDP);
    }
    hh.close();
    std::string text;
    for (const auto& l : school) text += l + "\n";
    dir.put("SCHOOL.35A", text);
    dir.put("ZDATA4B.35A", stations);
  }

  // The pass with the fixture's ZAP.TEM and report file.
  void calcpa65() { CALCPA65(s, report_file, zap_file); }
  void run() {
    write_inputs();
    calcpa65();
  }

  // Output files, after closing them.
  std::string zaptem() {
    zap_file.close();
    return dir.get("ZAP.TEM");
  }
  std::string report() {
    report_file.close();
    return dir.get("GENXY.OUT");
  }
  std::string autotem() const { return dir.get("AUTO.TEM"); }
};

// A ZAP.TEM record: combined zone in 6 columns and the eight zero-auto productions in 10.
inline std::string zap_record(int zone, std::array<long, 8> v) {
  std::string line = num(zone, 6);
  for (long x : v) line += num(x, 10);
  return line + "\r\n";
}

}  // namespace mirab65::testing
