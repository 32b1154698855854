// A state ready for the balancing step in a directory of its own: the file names of area XY,
// an open report file and a profile, and a small region of two internal zones and one external
// station whose balanced values are worked out by hand below.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "balance/balance.h"
#include "reports/reports.h"
#include "model/state.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65::testing {

struct BalanceCase {
  TempDir dir;
  std::ostringstream con;
  std::unique_ptr<State> state = std::make_unique<State>(dir.path(), con);
  State& s = *state;
  OutputFile report_file{dir.path(), "GENXY.OUT"};

  explicit BalanceCase(int zonesi, int zonesa, const std::string& profile = " SCENARIO\nBASE\n BALATTR\n1\n") {
    s.alt.AREA = "XY";
    s.alt.YRALT = "35A";
    s.alt.ZONESI = zonesi;
    s.alt.ZONESA = zonesa;
    s.files.FPRODS = "PRODS.XY    ";
    s.files.FATTRS = "ATTRS.XY    ";
    s.files.FGEN = "GENXY.OUT   ";
    dir.put("PROFILE.MAS", profile);
  }

  // The step with the case's report file.
  void adjpa65() { ADJPA65(s, report_file); }
  // Runs the step and closes the report, so that its pages can be read back.
  void run() {
    adjpa65();
    report_file.close();
  }
  std::vector<std::string> report() const { return crlf_lines(dir.get("GENXY.OUT")); }
  std::vector<std::string> prods() const { return crlf_lines(dir.get("PRODS.XY")); }
  std::vector<std::string> attrs() const { return crlf_lines(dir.get("ATTRS.XY")); }

  // One zone's trip ends by purpose 1-12 (element 0 unused).
  void set(Table<double, 2>& t, int zone, const std::vector<double>& v) {
    for (int k = 1; k <= 12; ++k) t(zone, k) = v[static_cast<size_t>(k)];
  }
};

// Zones 1 and 2 internal, zone 3 an external station. With BALATTR 1 the factors are:
//   BALF(p) = (TOTP - GENX) / SUNA:  1: 200/100 = 2    2: (400-100)/200 = 1.5   3: 99.6/40 = 2.49
//     6: 1000/500 = 2   7: (100-20)/40 = 2   8: 200/100 = 2   9: SUNA 0 -> 1   10: 180/90 = 2
//     11: 75/50 = 1.5   12: 5/10 = 0.5
//   school and college: BALF(4) = TOTA/TOTP = 60/50 = 1.2, BALF(5) = 5/10 = 0.5
//   BALFO(1) = (TOTP(7) - GENX(7)) / SORI(1) = (100-20)/100 = 0.8, BALFO(2) = 200/160 = 1.25
// Zone values (R = add 0.5, drop the fraction):
//   productions 1,2,3,6,9 = R(PX); 4,5 = R(PX x BALF); 7,8 = R(BALFO x ORI + GENP); 10-12 = IATT
//   attractions = R(AX x BALF + GENA), 4 and 5 without a factor
// Station 3: PX = 10k + 0.9 and AX = 5k + 0.7 for purpose k, truncated to 10k and 5k.
inline void small_region(BalanceCase& c) {
  State& s = c.s;
  PassTables& t = s.pass;
  //                       1      2     3     4   5    6    7    8   9   10   11  12
  c.set(t.PX, 1, {0, 120, 300, 55.5, 20, 10, 500, 0, 0, 0, 60, 25, 4});
  c.set(t.PX, 2, {0, 80, 100, 44.1, 30, 0, 500, 0, 0, 40, 120, 25, 6});
  c.set(t.AX, 1, {0, 40, 150, 10, 25, 5, 200, 20, 80, 0, 30, 25, 4});
  c.set(t.AX, 2, {0, 60, 50, 30, 30, 0, 300, 20, 20, 0, 60, 25, 6});
  c.set(t.UNA, 1, {0, 40, 150, 10, 25, 5, 200, 20, 80, 0, 30, 25, 4});
  c.set(t.UNA, 2, {0, 60, 50, 30, 30, 0, 300, 20, 20, 0, 60, 25, 6});
  c.set(t.GENA, 2, {0, 0, 100, 0, 5, 0, 0, 20, 0, 40, 0, 0, 0});
  c.set(t.GENP, 2, {0, 0, 0, 0, 0, 0, 0, 10, 0, 0, 0, 0, 0});
  t.ORI(1, 1) = 40;
  t.ORI(2, 1) = 60;
  t.ORI(1, 2) = 100;
  t.ORI(2, 2) = 60;
  t.SORI(1) = 100;
  t.SORI(2) = 160;
  const double TOTP[13] = {0, 200, 400, 99.6, 50, 10, 1000, 100, 200, 40, 180, 75, 5};
  // Unadjusted attractions of the internal zones, special generators included.
  const double TOTA[13] = {0, 100, 300, 40, 60, 5, 500, 60, 100, 40, 90, 50, 10};
  for (int k = 1; k <= 12; ++k) {
    t.TOTP(k) = TOTP[k];
    t.TOTA(k) = TOTA[k];
    t.PX(3, k) = 10 * k + 0.9;
    t.AX(3, k) = 5 * k + 0.7;
  }
}

}  // namespace mirab65::testing
