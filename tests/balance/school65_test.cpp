// The public school step on a state: slot lists built from the school file and the production
// file, trips spread over each school's district, the trip table, the error file and the
// console lines, the enrollment totals and the limits of the slot lists.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "balance/balance.h"
#include "balance_case.h"
#include "reports/reports.h"
#include "model/state.h"
#include "../support/temp_dir.h"

namespace mirab65 {
namespace {

using testing::crlf_lines;
using testing::TempDir;

// A school file record: zone, designated school zone of types 1-3, enrollment of the zone's
// own schools, 12 skipped columns, trips per student as six-column texts (F6.0).
struct School {
  int zone;
  int desg[3];
  int roll[3];
  const char* tpstud[3] = {"   1.0", "   1.0", "   1.0"};
};

std::string school_line(const School& r) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%4d%6d%6d%6d%6d%6d%6d%12s%6s%6s%6s", r.zone, r.desg[0], r.desg[1], r.desg[2], r.roll[0],
                r.roll[1], r.roll[2], "", r.tpstud[0], r.tpstud[1], r.tpstud[2]);
  return buf;
}

// The production file as the balancing step writes it, with the HBSCH production H of each
// zone in columns 32-38 and other purposes holding values that must not be taken for it.
std::string production_file(const std::vector<std::pair<int, int>>& zones) {
  std::string out;
  char buf[128];
  for (const auto& [zone, h] : zones) {
    std::snprintf(buf, sizeof buf, "GP%5d 1 %7d%7d%7d%7d%7d%7d%7d%7d%7d%7d\r\n", zone, 11, 22, 33, h, 55, 66, 77, 88, 99, 1010);
    out += buf;
    std::snprintf(buf, sizeof buf, "GP%5d 2 %7d%7d\r\n", zone, 1111, 1212);
    out += buf;
  }
  return out;
}

struct SchoolCase {
  TempDir dir;
  std::ostringstream con;
  std::unique_ptr<State> state = std::make_unique<State>(dir.path(), con);
  State& s = *state;

  SchoolCase(int zonesi, const std::vector<std::string>& school, const std::vector<std::pair<int, int>>& prods) {
    s.alt.AREA = "XY";
    s.alt.YRALT = "35A";
    s.alt.ZONESI = zonesi;
    s.alt.ZONESA = zonesi;
    s.files.FSCHOOL = "SCHOOL.35A  ";
    s.files.FPRODS = "PRODS.XY    ";
    s.files.FPBSCH = "PBSCH.XY    ";
    s.files.FSCHERR = "SCHOOLXY.ERR";
    std::string text;
    for (const auto& l : school) text += l + "\n";
    dir.put("SCHOOL.35A", text);
    dir.put("PRODS.XY", production_file(prods));
  }
  void run() { EXPECT_NO_THROW(SCHOOL65(s)); }  // the step never stops the run
  std::vector<std::string> trips() const { return crlf_lines(dir.get("PBSCH.XY")); }
  std::vector<std::string> errors() const { return crlf_lines(dir.get("SCHOOLXY.ERR")); }
};

const std::string kLastErrorLine = "  **** used SCHOOL65 routine with larger arrays";
const std::string kErrorsListed = " ABNORMAL STOP\n ERRORS LISTED IN SCHOOLXY.ERR - CORRECT AND RERUN\n";

// ---------------------------------------------------------------------------------------------
// Trips of a district

TEST(SCHOOL65, SchoolTripsAreSpreadOverItsDistrictByProductions) {
  // A school of 400 students at 1.2 trips each in zone 7 serves zones 5, 6 and 7 with HBSCH
  // productions 100, 300 and 0: 480 trips over 400 productions, 120 to zone 5, 360 to zone 6,
  // none to zone 7. Zones 1-4 have no public schools (designated school 0).
  std::vector<std::string> school;
  for (int z = 1; z <= 4; ++z) school.push_back(school_line({z, {0, 0, 0}, {0, 0, 0}}));
  school.push_back(school_line({5, {7, 0, 0}, {0, 0, 0}}));
  school.push_back(school_line({6, {7, 0, 0}, {0, 0, 0}}));
  school.push_back(school_line({7, {7, 0, 0}, {400, 0, 0}, {"   1.2", "   1.0", "   1.0"}}));
  SchoolCase c(7, school, {{1, 50}, {2, 50}, {3, 50}, {4, 50}, {5, 100}, {6, 300}, {7, 0}});
  c.run();
  // 2I5,I3,I7: origin zone, school zone, table 1, trips.
  EXPECT_EQ(c.trips(), (std::vector<std::string>{"    5    7  1    120", "    6    7  1    360"}));
  EXPECT_EQ(c.errors(), std::vector<std::string>{kLastErrorLine});
  EXPECT_EQ(c.con.str(), "");
  const SchoolTables& sc = c.s.school;
  EXPECT_EQ(sc.SCHTAZ(1, 1), 7);
  EXPECT_EQ(sc.SCHROLL(1, 1), 480);
  EXPECT_EQ(sc.SCHTOT(1, 1), 400);
  EXPECT_EQ(sc.SCHALLOC(1, 1, 1), 5);
  EXPECT_EQ(sc.SCHALLOC(1, 1, 2), 6);
  EXPECT_EQ(sc.SCHALLOC(1, 1, 3), 7);
  EXPECT_EQ(sc.SCHTAZ(1, 2), 0);
  // A designated school 0 takes no slot.
  EXPECT_EQ(sc.SCHTAZ(2, 1), 0);
  EXPECT_EQ(sc.SCHTAZ(3, 1), 0);
  EXPECT_EQ(sc.TROLL(1), 400);
  EXPECT_EQ(c.s.school_values.SCHENR, 400);
}

TEST(SCHOOL65, TripsPerStudentAtOrBelowAHundredthTakeTheRegionalRate) {
  // Zone 1 holds a school of 1000 students and is its only zone (HBSCH 100), so its trips are
  // 1000 x the rate. The regional rate is ARATE(4, 5, area type of the school record's zone).
  struct Case {
    const char* tpstud;
    int record_zone;  // the school record's own zone, used only for the area type
    const char* trips;
  };
  const Case cases[] = {
      {"  0.01", 1, "    500"},  // area type 3: 0.5
      {"  0.02", 1, "     20"},  // kept
      {"      ", 1, "    500"},  // blank reads 0
      {"  -2.0", 1, "    500"},
      {"   1.5", 1, "   1500"},
      {"  0.01", 9, "    750"},  // zone 9 has area type 0: 0.75
  };
  for (const auto& k : cases) {
    SchoolCase c(1, {school_line({k.record_zone, {1, 0, 0}, {1000, 0, 0}, {k.tpstud, "   1.0", "   1.0"}})}, {{1, 100}});
    c.s.zones.AT(1) = 3;
    c.s.zones.AT(9) = 0;
    c.s.rates.ARATE(4, 5, 3) = 0.5f;
    c.s.rates.ARATE(4, 5, 0) = 0.75f;
    c.run();
    EXPECT_EQ(c.trips(), std::vector<std::string>{"    1    1  1" + std::string(k.trips)}) << k.tpstud << " " << k.record_zone;
  }
}

TEST(SCHOOL65, ZoneTripsAreRoundedAndBelowOneGiveNoRecord) {
  // 10 trips over productions 7, 25, 68: 0.7 (no record), 2.5 (3), 6.8 (7).
  SchoolCase c(3,
               {school_line({1, {3, 0, 0}, {0, 0, 0}}), school_line({2, {3, 0, 0}, {0, 0, 0}}),
                school_line({3, {3, 0, 0}, {10, 0, 0}})},
               {{1, 7}, {2, 25}, {3, 68}});
  c.run();
  EXPECT_EQ(c.trips(), (std::vector<std::string>{"    2    3  1      3", "    3    3  1      7"}));
  EXPECT_EQ(c.con.str(), "");
}

TEST(SCHOOL65, EveryTypeOfAZoneGetsItsOwnRecordInTypeOrder) {
  // Every zone goes to grade school 2 (90 trips), middle school 3 (90 trips) and high school 3
  // (30 students at 2 trips each); productions 10, 30, 50 of 90.
  SchoolCase c(3,
               {school_line({1, {2, 3, 3}, {0, 0, 0}}), school_line({2, {2, 3, 3}, {90, 0, 0}}),
                school_line({3, {2, 3, 3}, {0, 90, 30}, {"   1.0", "   1.0", "   2.0"}})},
               {{1, 10}, {2, 30}, {3, 50}});
  c.run();
  // High school: 60 x 10 / 90 = 6.67, 60 x 30 / 90 = 20, 60 x 50 / 90 = 33.3.
  EXPECT_EQ(c.trips(), (std::vector<std::string>{"    1    2  1     10", "    1    3  1     10", "    1    3  1      7",
                                                 "    2    2  1     30", "    2    3  1     30", "    2    3  1     20",
                                                 "    3    2  1     50", "    3    3  1     50", "    3    3  1     33"}));
  EXPECT_EQ(c.con.str(), "");
  EXPECT_EQ(c.s.school.TROLL(1), 90);
  EXPECT_EQ(c.s.school.TROLL(2), 90);
  EXPECT_EQ(c.s.school.TROLL(3), 30);
  EXPECT_EQ(c.s.school_values.SCHENR, 210);
}

TEST(SCHOOL65, SchoolThatNoZoneNamesGetsNoTripsAndNoMessage) {
  // Zone 1's own school stands in the first slot but every zone goes to school 2.
  SchoolCase c(3,
               {school_line({1, {2, 0, 0}, {50, 0, 0}}), school_line({2, {2, 0, 0}, {40, 0, 0}}),
                school_line({3, {2, 0, 0}, {0, 0, 0}})},
               {{1, 10}, {2, 20}, {3, 30}});
  c.run();
  // 40 trips over 60 productions: 6.67, 13.33, 20.
  EXPECT_EQ(c.trips(), (std::vector<std::string>{"    1    2  1      7", "    2    2  1     13", "    3    2  1     20"}));
  EXPECT_EQ(c.errors(), std::vector<std::string>{kLastErrorLine});
  EXPECT_EQ(c.con.str(), "");
  EXPECT_EQ(c.s.school.SCHTAZ(1, 1), 1);
  EXPECT_EQ(c.s.school.SCHALLOC(1, 1, 1), 0);
  // Its enrollment still counts.
  EXPECT_EQ(c.s.school.TROLL(1), 90);
}

// ---------------------------------------------------------------------------------------------
// Errors listed

TEST(SCHOOL65, SchoolWithoutEnrollmentIsReportedOnceThenTakenAs100Trips) {
  // Zones 1-3 go to school 3, which has no enrollment. Zone 1 gets the message and no record
  // (no trips of another zone); zones 2 and 3 get 100 trips over productions 10 + 30 + 60.
  SchoolCase c(3,
               {school_line({1, {3, 0, 0}, {0, 0, 0}}), school_line({2, {3, 0, 0}, {0, 0, 0}}),
                school_line({3, {3, 0, 0}, {0, 0, 0}})},
               {{1, 10}, {2, 30}, {3, 60}});
  c.run();
  EXPECT_EQ(c.trips(), (std::vector<std::string>{"    2    3  1     30", "    3    3  1     60"}));
  // The school zone is a 16-bit item: 7 columns.
  EXPECT_EQ(c.con.str(), " ENROLL 0 FOR SCHTAZ =       3\n" + kErrorsListed);
  EXPECT_EQ(c.errors(), (std::vector<std::string>{" ENROLL 0 FOR SCHTAZ =       3", kLastErrorLine}));
  EXPECT_EQ(c.s.school.SCHROLL(1, 1), 100);
}

TEST(SCHOOL65, DistrictWithoutProductionsIsReportedWithTheSchoolZone) {
  // Zones 1 and 2 go to school 2 (50 trips) and have no HBSCH productions; zone 3 goes to its
  // own school and is computed as usual.
  SchoolCase c(3,
               {school_line({1, {2, 0, 0}, {0, 0, 0}}), school_line({2, {2, 0, 0}, {50, 0, 0}}),
                school_line({3, {3, 0, 0}, {20, 0, 0}})},
               {{1, 0}, {2, 0}, {3, 8}});
  c.run();
  const std::string message = " TOTAL PRODUCTIONS FOR SCHOOL TAZ       2 = 0";
  const std::string assigned = " TAZ    2 HAS A PUBLIC SCHOOL of TYPE  1 BUT IS ASSIGNED TO ANOTHER ZONE";
  EXPECT_EQ(c.con.str(), message + "\n" + assigned + "\n" + kErrorsListed);
  EXPECT_EQ(c.errors(), (std::vector<std::string>{message, assigned, kLastErrorLine}));
  // Zone 1 has no record; zone 2 then computes 0 x 50 / 100.
  EXPECT_EQ(c.trips(), std::vector<std::string>{"    3    3  1     20"});
  EXPECT_EQ(c.s.school.SCHTOT(1, 1), 100);
}

TEST(SCHOOL65, ZoneNotAssignedIsReportedWithTypeAndSlot) {
  // The school file ends after zone 2, so zones 3 and 4 are never assigned. Each search stops
  // at the first free slot, which then takes the school zone of the slot before it: zone 3
  // stops at slot 2 of type 1, zone 4 at slot 3. Types 2 and 3 have no slot at all.
  SchoolCase c(4, {school_line({1, {1, 0, 0}, {20, 0, 0}}), school_line({2, {1, 0, 0}, {0, 0, 0}})},
               {{1, 10}, {2, 10}, {3, 10}, {4, 10}});
  c.run();
  const std::vector<std::string> messages = {
      " ALLOC NOT FOUND FOR       3           1           2           1",
      " ALLOC NOT FOUND FOR       3           2           1           1",
      " ALLOC NOT FOUND FOR       3           3           1           1",
      " ALLOC NOT FOUND FOR       4           1           3           1",
      " ALLOC NOT FOUND FOR       4           2           1           1",
      " ALLOC NOT FOUND FOR       4           3           1           1",
  };
  std::string console;
  for (const auto& m : messages) console += m + "\n";
  EXPECT_EQ(c.con.str(), console + kErrorsListed);
  std::vector<std::string> errors = messages;
  errors.push_back(kLastErrorLine);
  EXPECT_EQ(c.errors(), errors);
  // No record for zones 3 and 4, although zone 2 left 10 trips to school 1 behind.
  EXPECT_EQ(c.trips(), (std::vector<std::string>{"    1    1  1     10", "    2    1  1     10"}));
  EXPECT_EQ(c.s.school.SCHTAZ(1, 2), 1);
  EXPECT_EQ(c.s.school.SCHTAZ(1, 3), 1);
  EXPECT_EQ(c.s.school.SCHTAZ(2, 1), 0);
}

TEST(SCHOOL65, DesignatedSchoolZeroMeansNoSchoolOfThatType) {
  // Zone 1 has no grade school but a middle school in zone 2; zone 2 has none of either.
  SchoolCase c(2, {school_line({1, {0, 2, 0}, {0, 0, 0}}), school_line({2, {0, 2, 0}, {0, 30, 0}})}, {{1, 10}, {2, 20}});
  c.run();
  EXPECT_EQ(c.trips(), (std::vector<std::string>{"    1    2  1     10", "    2    2  1     20"}));
  EXPECT_EQ(c.con.str(), "");
  EXPECT_EQ(c.errors(), std::vector<std::string>{kLastErrorLine});
  for (int t : {1, 3}) EXPECT_EQ(c.s.school.SCHTAZ(t, 1), 0) << t;
}

TEST(SCHOOL65, ErrorFilesOfAnEarlierRunAreReplaced) {
  SchoolCase c(1, {school_line({1, {1, 0, 0}, {5, 0, 0}})}, {{1, 1}});
  c.dir.put("PBSCH.XY", "old trips\r\n");
  c.dir.put("SCHOOLXY.ERR", "old errors\r\n");
  c.run();
  EXPECT_EQ(c.dir.get("PBSCH.XY"), "    1    1  1      5\r\n");
  EXPECT_EQ(c.dir.get("SCHOOLXY.ERR"), kLastErrorLine + "\r\n");
}

TEST(SCHOOL65, MissingInputIsADiagnosticAndLeavesEarlierOutputsAsTheyWere) {
  for (const char* missing : {"SCHOOL.35A", "PRODS.XY"}) {
    SchoolCase c(1, {school_line({1, {1, 0, 0}, {5, 0, 0}})}, {{1, 1}});
    std::filesystem::remove(c.dir.path() / missing);
    c.dir.put("PBSCH.XY", "old trips\r\n");
    c.dir.put("SCHOOLXY.ERR", "old errors\r\n");
    try {
      SCHOOL65(c.s);
      ADD_FAILURE() << missing << ": no diagnostic";
    } catch (const Diagnostic& d) {
      EXPECT_NE(std::string(d.what()).find(missing), std::string::npos) << d.what();
    }
    EXPECT_EQ(c.dir.get("PBSCH.XY"), "old trips\r\n") << missing;
    EXPECT_EQ(c.dir.get("SCHOOLXY.ERR"), "old errors\r\n") << missing;
  }
}

// ---------------------------------------------------------------------------------------------
// The school file

TEST(SCHOOL65, EnrollmentTotalsCountEveryRecordAsRead) {
  // Enrollment is counted before it is turned into trips, and for a school record even when
  // the production file has no zone left for it (the third record here).
  SchoolCase c(2,
               {school_line({1, {1, 1, 1}, {400, 300, 200}, {"   1.2", "   0.5", "   2.0"}}),
                school_line({2, {1, 1, 1}, {10, 20, 30}}), school_line({3, {1, 1, 1}, {1000, 0, 7}})},
               {{1, 1}, {2, 1}});
  c.run();
  EXPECT_EQ(c.s.school.TROLL(1), 1410);
  EXPECT_EQ(c.s.school.TROLL(2), 320);
  EXPECT_EQ(c.s.school.TROLL(3), 237);
  EXPECT_EQ(c.s.school_values.SCHENR, 1967);
}

TEST(SCHOOL65, TotalsOfAnEarlierAlternativeAreCleared) {
  SchoolCase c(1, {school_line({1, {1, 0, 0}, {5, 0, 0}})}, {{1, 1}});
  c.s.school.TROLL.fill(1000);
  c.s.school_values.SCHENR = 1000;
  c.s.school.SCHTAZ(1, 2) = 77;
  c.s.school.SCHALLOC(1, 2, 500) = 9;
  c.s.school.SCHTAZ(3, 500) = 4;
  c.s.school.SCHALLOC(3, 500, 1) = 8;
  c.run();
  EXPECT_EQ(c.s.school.SCHALLOC(1, 2, 500), 0);
  EXPECT_EQ(c.s.school.SCHALLOC(3, 500, 1), 0);
  EXPECT_EQ(c.s.school.TROLL(1), 5);
  EXPECT_EQ(c.s.school.TROLL(2), 0);
  EXPECT_EQ(c.s.school_values.SCHENR, 5);
  EXPECT_EQ(c.s.school.SCHTAZ(1, 2), 0);
}

TEST(SCHOOL65, LinesShorterThanThreeColumnsAreSkipped) {
  struct Case {
    const char* what;
    std::vector<std::string> school;
    std::vector<std::pair<int, int>> prods;
    std::vector<std::string> trips;
  };
  const Case cases[] = {
      // Skipped lines take no production record: zone 1 and zone 2 keep their pairs.
      {"short lines",
       {"", school_line({1, {2, 0, 0}, {0, 0, 0}}), "  ", "12   ", " 7", school_line({2, {2, 0, 0}, {40, 0, 0}})},
       {{1, 10}, {2, 30}},
       {"    1    2  1     10", "    2    2  1     30"}},
      // Three columns are a record (zone 3, no schools): it takes production zone 1, so the two
      // full records are zones 2 and 3, and zone 1 has no school.
      {"three columns",
       {"  3", school_line({1, {3, 0, 0}, {0, 0, 0}}), school_line({2, {3, 0, 0}, {40, 0, 0}})},
       {{1, 10}, {2, 10}, {3, 30}},
       {"    2    3  1     10", "    3    3  1     30"}},
  };
  for (const auto& k : cases) {
    SchoolCase c(static_cast<int>(k.prods.size()), k.school, k.prods);
    c.run();
    EXPECT_EQ(c.trips(), k.trips) << k.what;
    EXPECT_EQ(c.con.str(), "") << k.what;
  }
}

TEST(SCHOOL65, SchoolRecordZoneOrAreaTypeOutsideTheTablesIsADiagnostic) {
  struct Case {
    School record;
    int area_type;
    const char* diagnostic;  // empty: none
  };
  const Case cases[] = {
      {{5001, {1, 0, 0}, {5, 0, 0}}, 0, "table AT is 5001"},
      {{0, {1, 0, 0}, {5, 0, 0}}, 0, "table AT is 0"},
      // The regional rate is needed (a blank rate): area type 6 is outside 0-5.
      {{1, {1, 0, 0}, {5, 0, 0}, {"   1.0", "      ", "   1.0"}}, 6, "table ARATE is 6"},
      {{1, {1, 0, 0}, {5, 0, 0}, {"  0.01", "   1.0", "   1.0"}}, -1, "table ARATE is -1"},
      // No rate needed: the area type is never used.
      {{1, {1, 0, 0}, {5, 0, 0}}, 6, ""},
  };
  for (const auto& k : cases) {
    SchoolCase c(1, {school_line(k.record)}, {{1, 1}});
    c.s.zones.AT(1) = k.area_type;
    if (*k.diagnostic == 0) {
      c.run();
      EXPECT_EQ(c.trips(), std::vector<std::string>{"    1    1  1      5"});
      continue;
    }
    try {
      SCHOOL65(c.s);
      ADD_FAILURE() << k.diagnostic << ": no diagnostic";
    } catch (const Diagnostic& d) {
      EXPECT_NE(std::string(d.what()).find(k.diagnostic), std::string::npos) << d.what();
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Limits of the slot lists

TEST(SCHOOL65, FiveHundredSchoolsOfATypeFillEverySlot) {
  // Zones 1-501 each hold a grade school of 10 students and go to it. Zone 501 finds no slot
  // for its own school (" Do 650") nor for its district (" Do 250"), and in the second pass
  // is found in none of the 500 slots ("INSIDE 4074", not an error of its own).
  std::vector<std::string> school;
  std::vector<std::pair<int, int>> prods;
  for (int z = 1; z <= 501; ++z) {
    school.push_back(school_line({z, {z, 0, 0}, {10, 0, 0}}));
    prods.push_back({z, 5});
  }
  SchoolCase c(501, school, prods);
  c.run();
  EXPECT_EQ(c.errors(), (std::vector<std::string>{"  Do 650 reached num school limit", "  Do 250 reached num school limit",
                                                  " INSIDE 4074", kLastErrorLine}));
  EXPECT_EQ(c.con.str(), kErrorsListed);
  const auto trips = c.trips();
  ASSERT_EQ(trips.size(), 500u);
  EXPECT_EQ(trips.front(), "    1    1  1     10");
  EXPECT_EQ(trips.back(), "  500  500  1     10");
}

TEST(SCHOOL65, ZoneFoundInNoneOfFiveHundredFullSlotsIsListedButIsNoError) {
  // Zones 1-500 hold a school of each type and go to it; the school file ends there, so zone
  // 501 is looked for through all 500 slots of each type: "INSIDE 4074" three times, and since
  // that is not counted as an error, no closing console lines.
  std::vector<std::string> school;
  std::vector<std::pair<int, int>> prods;
  for (int z = 1; z <= 500; ++z) {
    school.push_back(school_line({z, {z, z, z}, {1, 2, 3}}));
    prods.push_back({z, 4});
  }
  prods.push_back({501, 4});
  SchoolCase c(501, school, prods);
  c.run();
  EXPECT_EQ(c.errors(), (std::vector<std::string>{" INSIDE 4074", " INSIDE 4074", " INSIDE 4074", kLastErrorLine}));
  EXPECT_EQ(c.con.str(), "");
  const auto trips = c.trips();
  ASSERT_EQ(trips.size(), 1500u);
  EXPECT_EQ(trips[1497], "  500  500  1      1");
  EXPECT_EQ(trips[1499], "  500  500  1      3");
}

TEST(SCHOOL65, FiveHundredZonesFillASchoolsList) {
  // Zones 1-501 all go to school 1 (501 trips). Zone 501 does not fit the school's 500 entries
  // (" Do 325") and opens a second slot for school 1, which has no trips; in the second pass it
  // is looked for through the full list (" Do 2400") and found in that second slot.
  std::vector<std::string> school;
  std::vector<std::pair<int, int>> prods;
  for (int z = 1; z <= 501; ++z) {
    school.push_back(school_line({z, {1, 0, 0}, {z == 1 ? 501 : 0, 0, 0}}));
    prods.push_back({z, 1});
  }
  SchoolCase c(501, school, prods);
  c.run();
  const std::string enroll = " ENROLL 0 FOR SCHTAZ =       1";
  EXPECT_EQ(c.errors(), (std::vector<std::string>{"  Do 325 reached num school limit", "  Do 2400 reached num school limit",
                                                  enroll, kLastErrorLine}));
  EXPECT_EQ(c.con.str(), enroll + "\n" + kErrorsListed);
  EXPECT_EQ(c.s.school.SCHTAZ(1, 2), 1);
  EXPECT_EQ(c.s.school.SCHALLOC(1, 2, 1), 501);
  // 501 trips over 500 productions of 1: 1.002 each; nothing for zone 501.
  const auto trips = c.trips();
  ASSERT_EQ(trips.size(), 500u);
  EXPECT_EQ(trips.back(), "  500    1  1      1");
}

}  // namespace
}  // namespace mirab65
