// READAT65 on a state: the area-type file, the zonal household file and the zonal employment
// file of one alternative, their layouts, what is reset and what carries over, and every stop.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "input/input.h"
#include "model/state.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65 {
namespace {

using testing::TempDir;
using testing::num;

// A value right-aligned in `width` columns.
// An area-type line: zone in 1-4, area type in 10-11, terminal code in 14.
std::string at_line(int zone, int type, int term) {
  return num(zone, 4) + "     " + num(type, 2) + "  " + num(term, 1) + "\n";
}

// A zonal household record whose counts follow from the zone number.
std::string hh_line(int zone) {
  std::string s = num(zone, 6) + num(zone + 100, 6);
  for (int f = 3; f <= 11; ++f) s += num(zone * 10 + f, 6);
  return s + "  1\n";
}

// A zonal employment record whose values follow from the zone number.
std::string emp_line(int zone) {
  return " " + num(1, 3) + num(zone, 4) + num(zone * 10 + 1, 6) + num(zone * 10 + 2, 6) + num(zone * 10 + 3, 6) +
         num(zone * 10 + 4, 6) + num(zone * 10 + 5, 6) + num(zone + 6, 4) + num(zone + 7, 4) + "\n";
}

class ReadAt65 : public ::testing::Test {
 protected:
  TempDir dir;
  std::ostringstream console;
  State s{dir.path(), console};

  ReadAt65() { zones(3); }

  void zones(int zonesi) {
    s.alt.AREA = "XY";
    s.alt.YRALT = "35A";
    s.alt.ZONESI = zonesi;
    s.alt.ZONESA = zonesi + 2;
    s.files.FAT = "ATXY_35.DAT ";
    s.files.FZDATA1B = "ZDATA1B.35A ";
    s.files.FZDATA2 = "ZDATA2XY.TEM";
  }

  // Valid household and employment files for zones 1..n.
  void zonal_files(int n) {
    std::string hh, emp;
    for (int z = 1; z <= n; ++z) {
      hh += hh_line(z);
      emp += emp_line(z);
    }
    dir.put("ZDATA1B.35A", hh);
    dir.put("ZDATA2XY.TEM", emp);
  }

  // Runs READAT65 on a given area-type file with valid zonal files.
  void read_area_types(const std::string& at) {
    dir.put("ATXY_35.DAT", at);
    zonal_files(s.alt.ZONESI);
    READAT65(s);
  }

  // Runs READAT65 expecting a fatal stop; returns the console text.
  std::string stop() {
    console.str("");
    EXPECT_THROW(READAT65(s), FatalStop);
    return console.str();
  }

  // Runs READAT65 expecting a run-time diagnostic; returns its text.
  std::string diagnostic() {
    try {
      READAT65(s);
    } catch (const Diagnostic& d) {
      return d.what();
    }
    ADD_FAILURE() << "no diagnostic";
    return "";
  }
};

// ---------------------------------------------------------------------------------------------
// Area-type file

TEST_F(ReadAt65, ListedZonesGetTheirAreaTypeAndTerminalCodeOthersAreaType5) {
  zones(4);
  s.zones.AT(4999) = 2;  // left by an earlier alternative
  read_area_types(at_line(3, 3, 9) + at_line(1, 1, 7) + at_line(2, 2, 8) + at_line(1, 0, 6));
  EXPECT_EQ(s.zones.AT(1), 0);  // a later line for the same zone overwrites
  EXPECT_EQ(s.zones.KTERM(1), 6);
  EXPECT_EQ(s.zones.AT(2), 2);
  EXPECT_EQ(s.zones.KTERM(2), 8);
  EXPECT_EQ(s.zones.AT(3), 3);
  EXPECT_EQ(s.zones.KTERM(3), 9);
  for (int z = 4; z <= 5000; ++z) ASSERT_EQ(s.zones.AT(z), 5) << z;
  EXPECT_EQ(console.str(), "");
}

TEST_F(ReadAt65, ReadingStopsAtTheFirstZoneAboveTheInternalZones) {
  zones(4);
  // Zone 5 is the first external station: the lines after it are ignored, internal zones too,
  // and so is the heading that would otherwise be a conversion error.
  read_area_types(at_line(1, 1, 1) + at_line(2, 2, 2) + at_line(3, 3, 3) + at_line(5, 1, 1) + at_line(4, 0, 4) +
                  at_line(2, 4, 4) + "ZONE  AREA TYPE\n");
  EXPECT_EQ(s.zones.AT(1), 1);
  EXPECT_EQ(s.zones.AT(2), 2);
  EXPECT_EQ(s.zones.KTERM(2), 2);
  EXPECT_EQ(s.zones.AT(3), 3);
  EXPECT_EQ(s.zones.AT(4), 5);
  EXPECT_EQ(s.zones.KTERM(4), 0);
  EXPECT_EQ(s.zones.AT(5), 5);
}

TEST_F(ReadAt65, EmptyAndOneCharacterLinesArePassedOverWithinTheFirst72Columns) {
  read_area_types(at_line(1, 1, 1) +
                  "\n"                                  // empty
                  "        \n"                          // blanks only
                  "X\n"                                 // one character, not a number
                  "7\n"                                 // one character: not zone 7
                  "Z" + std::string(78, ' ') + "Q\n" +  // one character within 72 columns
                  std::string(72, ' ') + "   2     4  4\n" +  // blank within 72 columns
                  "\r\n" + at_line(2, 2, 2) + at_line(3, 3, 3));
  EXPECT_EQ(s.zones.AT(1), 1);
  EXPECT_EQ(s.zones.AT(2), 2);
  EXPECT_EQ(s.zones.AT(3), 3);
  EXPECT_EQ(s.zones.AT(7), 5);
  EXPECT_EQ(s.zones.KTERM(7), 0);
}

TEST_F(ReadAt65, AHeadingLineIsAConversionErrorNamingTheFileAndLine) {
  dir.put("ATXY_35.DAT", at_line(1, 1, 1) + "ZONE  AREA TYPE\n");
  zonal_files(3);
  std::string d = diagnostic();
  EXPECT_NE(d.find("ATXY_35.DAT:2:"), std::string::npos) << d;
  EXPECT_NE(d.find("columns 1-4"), std::string::npos) << d;
}

TEST_F(ReadAt65, BlankAreaTypeAndTerminalCodeReadZero) {
  s.zones.KTERM(2) = 9;
  read_area_types("   2\n" + at_line(3, 4, 1));
  EXPECT_EQ(s.zones.AT(2), 0);
  EXPECT_EQ(s.zones.KTERM(2), 0);
  EXPECT_EQ(s.zones.AT(3), 4);
}

TEST_F(ReadAt65, AtMost9999LinesAreReadPassedOverLinesIncluded) {
  read_area_types(std::string(9997, '\n') + at_line(1, 1, 1) + at_line(2, 2, 2) + at_line(3, 3, 3));
  EXPECT_EQ(s.zones.AT(1), 1);  // line 9998
  EXPECT_EQ(s.zones.AT(2), 2);  // line 9999
  EXPECT_EQ(s.zones.AT(3), 5);  // line 10000 is not read
}

TEST_F(ReadAt65, AreaTypesAreResetEveryCallTerminalCodesCarryOver) {
  zones(8);
  std::string first;
  for (int z = 1; z <= 8; ++z) first += at_line(z, z % 5, z % 10);
  read_area_types(first);
  ASSERT_EQ(s.zones.AT(7), 2);
  ASSERT_EQ(s.zones.KTERM(7), 7);
  std::string second;
  for (int z = 1; z <= 8; ++z)
    if (z != 7) second += at_line(z, 1, 3);
  read_area_types(second);
  EXPECT_EQ(s.zones.AT(7), 5);
  EXPECT_EQ(s.zones.KTERM(7), 7);
  EXPECT_EQ(s.zones.AT(6), 1);
  EXPECT_EQ(s.zones.KTERM(6), 3);
}

TEST_F(ReadAt65, ZoneOutsideTheTableEndsTheRunNamingAT) {
  struct Case {
    const char* line;
    int zonesi;
  };
  const Case cases[] = {
      {"   0     1  1\n", 3},
      {"  -1     1  1\n", 3},
      {"5001     1  1\n", 9999},  // above 5000 but not above ZONESI
  };
  for (const Case& c : cases) {
    zones(c.zonesi);
    dir.put("ATXY_35.DAT", c.line);
    zonal_files(3);
    std::string d = diagnostic();
    EXPECT_NE(d.find("table AT "), std::string::npos) << c.line << d;
  }
}

TEST_F(ReadAt65, MissingAreaTypeFileStops) {
  zonal_files(3);
  EXPECT_EQ(stop(), " FILE ATXX_{Year}.DAT NOT PRESENT\n ABNORMAL STOP\n");
}

// ---------------------------------------------------------------------------------------------
// Zonal household file

TEST_F(ReadAt65, HouseholdRecordFieldsGoToTheirTables) {
  zones(2);
  dir.put("ATXY_35.DAT", at_line(1, 1, 1));
  // Zone 2 fills every column: the unused fields hold values, columns 70-78 hold letters that
  // would not convert if they were read.
  std::string full = num(2, 6) + num(17, 6) + num(120, 6) + num(130, 6) + num(140, 6) + num(150, 6) + num(160, 6) +
                     num(170, 6) + num(180, 6) + num(190, 6) + num(200, 6) + num(212, 3) + "ABCDEFGHI" + "7" +
                     num(888888, 6) + " 9.9 8.8 7.7 6.6 5.5 4.4" + num(777777, 6) + " 3.3 2.2" + num(301, 6) +
                     num(302, 6) + num(303, 6);
  ASSERT_EQ(full.size(), 141u);
  dir.put("ZDATA1B.35A", hh_line(1) + full + "\n");
  dir.put("ZDATA2XY.TEM", emp_line(1) + emp_line(2));
  READAT65(s);
  const ZoneTables& z = s.zones;
  EXPECT_EQ(z.RTAZ(2), 17);
  EXPECT_EQ(z.HH0C(2), 120);
  EXPECT_EQ(z.HHWC(2), 130);
  EXPECT_EQ(z.V0C(2), 140);
  EXPECT_EQ(z.VWC(2), 150);
  EXPECT_EQ(z.W0C(2), 160);
  EXPECT_EQ(z.WWC(2), 170);
  EXPECT_EQ(z.P0C(2), 180);
  EXPECT_EQ(z.PWC(2), 190);
  EXPECT_EQ(z.HMOC(2), 200);
  EXPECT_EQ(z.EXURB(2), 212);  // a three-digit code above 127 is kept whole
  EXPECT_EQ(z.BHMOC(2), 301);
  EXPECT_EQ(z.RHMOC(2), 302);
  EXPECT_EQ(z.MHMOC(2), 303);
  // Zone 1's record ends at column 69: the hotel/motel classes read 0.
  EXPECT_EQ(z.RTAZ(1), 101);
  EXPECT_EQ(z.HH0C(1), 13);
  EXPECT_EQ(z.HMOC(1), 21);
  EXPECT_EQ(z.EXURB(1), 1);
  EXPECT_EQ(z.BHMOC(1), 0);
  EXPECT_EQ(z.MHMOC(1), 0);
}

TEST_F(ReadAt65, HouseholdTablesAboveTheInternalZonesAreNotTouched) {
  zones(2);
  s.zones.HH0C(3) = 55;
  s.zones.RTAZ(3) = 66;
  dir.put("ATXY_35.DAT", at_line(1, 1, 1));
  // Station records after the internal zones, one of them not even numeric, are not read.
  dir.put("ZDATA1B.35A", hh_line(1) + hh_line(2) + hh_line(3) + "STATION RECORD\n");
  dir.put("ZDATA2XY.TEM", emp_line(1) + emp_line(2) + emp_line(3) + "STATION RECORD\n");
  READAT65(s);
  EXPECT_EQ(s.zones.HH0C(2), 23);
  EXPECT_EQ(s.zones.HH0C(3), 55);
  EXPECT_EQ(s.zones.RTAZ(3), 66);
  EXPECT_EQ(s.zones.EIND(3), 0);
  EXPECT_EQ(console.str(), "");
}

TEST_F(ReadAt65, HouseholdRecordOutOfSequenceStops) {
  dir.put("ATXY_35.DAT", at_line(1, 1, 1));
  dir.put("ZDATA1B.35A", hh_line(1) + hh_line(2) + hh_line(4));
  dir.put("ZDATA2XY.TEM", emp_line(1) + emp_line(2) + emp_line(3));
  EXPECT_EQ(stop(),
            " ERROR IN ZONE NUMBER SEQUENCE IN FILE\n"
            " ZDATA1B AT LINE NUMBER            3\n"
            "\n"
            " ABNORMAL STOP\n");
}

TEST_F(ReadAt65, ShortHouseholdFileStops) {
  dir.put("ATXY_35.DAT", at_line(1, 1, 1));
  dir.put("ZDATA1B.35A", hh_line(1) + hh_line(2));
  dir.put("ZDATA2XY.TEM", emp_line(1) + emp_line(2) + emp_line(3));
  EXPECT_EQ(stop(),
            " UNEXPECTED END OF ZDATA1B\n"
            " FILE AT LINE            3\n"
            " PER TRIVOC.CTL NUMBER OF INTERNAL ZONES =            3\n"
            "\n"
            " ABNORMAL STOP\n");
}

TEST_F(ReadAt65, HouseholdZoneOutsideTheTableEndsTheRunNamingRTAZ) {
  const char* zones_field[] = {"     0", "    -3", "  5001", "      "};
  for (const char* z : zones_field) {
    dir.put("ATXY_35.DAT", at_line(1, 1, 1));
    dir.put("ZDATA1B.35A", std::string(z) + hh_line(1).substr(6));
    dir.put("ZDATA2XY.TEM", emp_line(1) + emp_line(2) + emp_line(3));
    std::string d = diagnostic();
    EXPECT_NE(d.find("table RTAZ "), std::string::npos) << z << ": " << d;
  }
}

TEST_F(ReadAt65, HouseholdConversionErrorNamesTheFileAndLine) {
  dir.put("ATXY_35.DAT", at_line(1, 1, 1));
  std::string bad = hh_line(2);
  bad[15] = 'x';  // HH0C, columns 13-18
  dir.put("ZDATA1B.35A", hh_line(1) + bad + hh_line(3));
  dir.put("ZDATA2XY.TEM", emp_line(1) + emp_line(2) + emp_line(3));
  std::string d = diagnostic();
  EXPECT_NE(d.find("ZDATA1B.35A:2: columns 13-18"), std::string::npos) << d;
}

TEST_F(ReadAt65, MissingHouseholdFileStops) {
  dir.put("ATXY_35.DAT", at_line(1, 1, 1));
  dir.put("ZDATA2XY.TEM", emp_line(1) + emp_line(2) + emp_line(3));
  EXPECT_EQ(stop(), " FILE ZDATA1B.altin NOT PRESENT\n ABNORMAL STOP\n");
}

// ---------------------------------------------------------------------------------------------
// Zonal employment file

TEST_F(ReadAt65, EmploymentRecordFieldsGoToTheirTables) {
  zones(2);
  dir.put("ATXY_35.DAT", at_line(1, 1, 1));
  dir.put("ZDATA1B.35A", hh_line(1) + hh_line(2));
  // Zone 2: letters in the columns that are not read; zone 1: blank employment fields.
  std::string full = "Q" + num(1, 3) + num(2, 4) + num(11, 6) + num(22, 6) + num(33, 6) + num(99, 6) + num(44, 6) +
                     num(1234, 4) + num(-567, 4) + "ABCDEFGHI" + "5";
  ASSERT_EQ(full.size(), 56u);
  dir.put("ZDATA2XY.TEM", "       1\n" + full + "\n");
  READAT65(s);
  const ZoneTables& z = s.zones;
  EXPECT_EQ(z.EIND(2), 11);
  EXPECT_EQ(z.ECOM(2), 22);
  EXPECT_EQ(z.ESER(2), 33);
  EXPECT_EQ(z.ETOT(2), 99);  // as the file holds it, not the sum of the sectors
  EXPECT_EQ(z.SROLL(2), 44);
  EXPECT_EQ(z.POPK(2), 1234);
  EXPECT_EQ(z.PPK(2), -567);
  for (const auto* t : {&z.EIND, &z.ECOM, &z.ESER, &z.ETOT, &z.SROLL, &z.POPK, &z.PPK}) EXPECT_EQ((*t)(1), 0) << t->name();
}

TEST_F(ReadAt65, SectorAndCountyColumnsChangeNothing) {
  dir.put("ATXY_35.DAT", at_line(1, 1, 1));
  dir.put("ZDATA1B.35A", hh_line(1) + hh_line(2) + hh_line(3));
  auto file = [](const std::string& sector, const std::string& county) {
    std::string text;
    for (int z = 1; z <= 3; ++z)
      text += " " + sector + emp_line(z).substr(4, 42) + std::string(9, ' ') + county + "\n";
    return text;
  };
  dir.put("ZDATA2XY.TEM", file("   ", " "));
  READAT65(s);
  ZoneTables plain = s.zones;
  s.zones = ZoneTables{};
  dir.put("ZDATA2XY.TEM", file("987", "8"));
  READAT65(s);
  for (const auto& [a, b] : {std::pair{&plain.EIND, &s.zones.EIND}, {&plain.ECOM, &s.zones.ECOM},
                             {&plain.ESER, &s.zones.ESER}, {&plain.ETOT, &s.zones.ETOT},
                             {&plain.SROLL, &s.zones.SROLL}, {&plain.POPK, &s.zones.POPK},
                             {&plain.PPK, &s.zones.PPK}})
    for (int z = 1; z <= 3; ++z) EXPECT_EQ((*a)(z), (*b)(z)) << a->name() << " " << z;
  EXPECT_EQ(s.zones.EIND(2), 21);
  EXPECT_EQ(s.zones.PPK(3), 10);
}

TEST_F(ReadAt65, EmploymentRecordOutOfSequenceStopsWithTheZoneIn7Columns) {
  dir.put("ATXY_35.DAT", at_line(1, 1, 1));
  dir.put("ZDATA1B.35A", hh_line(1) + hh_line(2) + hh_line(3));
  dir.put("ZDATA2XY.TEM", emp_line(1) + emp_line(3) + emp_line(2));
  EXPECT_EQ(stop(),
            " ERROR IN ZONE NUMBER SEQUENCE IN FILE\n"
            " ZDATA2 AT LINE NUMBER            2\n"
            " ITAZ =      3\n"
            " ABNORMAL STOP\n");
}

TEST_F(ReadAt65, ShortEmploymentFileStops) {
  dir.put("ATXY_35.DAT", at_line(1, 1, 1));
  dir.put("ZDATA1B.35A", hh_line(1) + hh_line(2) + hh_line(3));
  dir.put("ZDATA2XY.TEM", emp_line(1));
  EXPECT_EQ(stop(),
            " UNEXPECTED END OF ZDATA2\n"
            " FILE AT LINE            2\n"
            " PER PROFILE.MAS NUMBER OF INTERNAL ZONES =            3\n"
            "\n"
            " ABNORMAL STOP\n");
}

TEST_F(ReadAt65, EmploymentZoneOutsideTheTableEndsTheRunNamingEIND) {
  const char* zone_fields[] = {"    ", "   0", "5001", "  -2"};
  for (const char* z : zone_fields) {
    dir.put("ATXY_35.DAT", at_line(1, 1, 1));
    dir.put("ZDATA1B.35A", hh_line(1) + hh_line(2) + hh_line(3));
    std::string first = emp_line(1);
    first.replace(4, 4, z);
    dir.put("ZDATA2XY.TEM", first + emp_line(2) + emp_line(3));
    std::string d = diagnostic();
    EXPECT_NE(d.find("table EIND "), std::string::npos) << z << ": " << d;
  }
}

TEST_F(ReadAt65, MissingEmploymentFileStops) {
  dir.put("ATXY_35.DAT", at_line(1, 1, 1));
  dir.put("ZDATA1B.35A", hh_line(1) + hh_line(2) + hh_line(3));
  EXPECT_EQ(stop(), " FILE ZDATA2.altin NOT PRESENT\n ABNORMAL STOP\n");
}

}  // namespace
}  // namespace mirab65
