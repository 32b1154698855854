// A small but complete region written into a test directory: every input file of one
// alternative, so a whole run can go through all its steps. Zones get simple, varied values.
#pragma once

#include <cstdio>
#include <string>

#include "temp_dir.h"

namespace mirab65::testing {

inline std::string fmt(const char* f, long a) {
  char b[64];
  std::snprintf(b, sizeof b, f, a);
  return b;
}

// All input files of alternative (area, yralt) with zonesi internal zones and stations up to
// zonesa. QORVEX.CTL, PROFILE.MAS and the run control file are the test's own.
inline void write_region(const TempDir& dir, const std::string& area, const std::string& yralt, int zonesi,
                         int zonesa) {
  std::string at, zd1, zd2, stp, school, stations;
  for (int z = 1; z <= zonesi; ++z) {
    long hh0 = 100 + 7 * (z % 13), hhw = 80 + 5 * (z % 11);
    at += fmt("%4ld", z) + "     " + fmt("%2ld", z % 6) + "  1\n";
    zd1 += fmt("%6ld", z) + fmt("%6ld", z) + fmt("%6ld", hh0) + fmt("%6ld", hhw) + fmt("%6ld", hh0 * 3 / 2) +
           fmt("%6ld", hhw * 2) + fmt("%6ld", hh0) + fmt("%6ld", hhw * 3 / 2) + fmt("%6ld", hh0 * 2) +
           fmt("%6ld", hhw * 4) + fmt("%6ld", z % 3 == 0 ? 20 : 0) + "  1\n";
    zd2 += " " + fmt("%3ld", 1) + fmt("%4ld", z) + fmt("%6ld", 50 + z % 7) + fmt("%6ld", 60 + z % 5) +
           fmt("%6ld", 70 + z % 3) + fmt("%6ld", 200 + z % 9) + fmt("%6ld", 0) + "   1   2\n";
    // One reference-zone record per zone: a few households in several cells.
    std::string counts;
    for (int k = 1; k <= 176; ++k) counts += fmt("%10ld", (k * 7 + z) % 5 == 0 ? 1 + (k + z) % 9 : 0);
    stp += std::string(25, ' ') + fmt("%5ld", z) + counts + "\n";
    school += fmt("%4ld", z) + fmt("%6ld", 1) + fmt("%6ld", 1) + fmt("%6ld", 1) + fmt("%6ld", z == 1 ? 300 : 0) +
              fmt("%6ld", 0) + fmt("%6ld", 0) + fmt("%6ld", 10) + fmt("%6ld", 20) + std::string(18, ' ') +
              "   1.2" + "     0\n";
  }
  for (int z = zonesi + 1; z <= zonesa; ++z)
    stations += "4   " + fmt("%4ld", z) + "  1000 20 10 10 10 10 10 10 10  5  5  0  0  1000 20 10 10 10 10 10 10 10  5  5  0  0" +
                "  0 20 30 50 20 30 50STATION\n";
  std::string rates =
      "C rates\n"
      "P     1     0     0  1.000 1.200 1.400 0.000 0.000\n"
      "P     1     1     0  1.100 1.300 1.500 0.000 0.000\n"
      "P     2     0     1  0.500 0.600 0.700 0.800 0.000\n"
      "P     7     0     7  0.100 0.100 0.100 0.000 0.200\n"
      "P     9     0     0  1.000 0.000 0.000 0.000 0.000\n";
  for (int t = 0; t <= 5; ++t)
    for (int p = 1; p <= 12; ++p)
      rates += "A" + fmt("%6ld", p) + fmt("%3ld", t) + "  0.100 0.200 0.300 0.100 0.500 0.400 0.600\n";
  for (int t = 0; t <= 5; ++t)
    for (int p = 7; p <= 8; ++p) rates += "O" + fmt("%6ld", p) + fmt("%3ld", t) + "  0.100 0.200 0.300 0.100 0.000 0.400 0.600\n";
  rates += "V    0 1.50000 1.00000 2.00000\nV    1 2.00000 1.50000 4.00000\n";
  for (int k = 0; k <= 1; ++k)
    for (int c = 0; c <= 3; ++c) {
      std::string coef = " 25.000000  1.000000  0.000000  0.000000\n";
      rates += "D    " + std::to_string(k) + "   " + std::to_string(c) + "       " + coef;              // vehicles
      rates += "D    " + std::to_string(k) + "       " + std::to_string(c) + "   " + coef;              // workers
      rates += "D    " + std::to_string(k) + "           " + std::to_string(c + 1) + coef;              // persons
    }
  dir.put("AT" + area + "_" + yralt.substr(0, 2) + ".DAT", at);
  dir.put("ZDATA1B." + yralt, zd1);
  dir.put("ZDATA2" + area + ".TEM", zd2);
  dir.put("STP60" + area + ".SYN", stp);
  dir.put("ZDATA3B." + yralt, "C no special generators\n");
  dir.put("GRATEB" + area + ".SYN", rates);
  dir.put("SCHOOL." + yralt, school);
  dir.put("ZDATA4B." + yralt, "C stations\n" + stations);
}

}  // namespace mirab65::testing
