// External stations: trips by purpose from the external station file, the check that the file
// reaches the last zone, and the page that lists the station records in the report.
#include <gtest/gtest.h>

#include <string>

#include "pass_fixture.h"

namespace mirab65 {
namespace {

using testing::PassFixture;
using testing::station_record;

void read_stations(PassFixture& f) {
  f.dir.put("ZDATA4B.35A", f.stations);
  StationFile in(f.dir.path(), "ZDATA4B.35A");
  read_external_stations(f.s.alt, in, f.s.pass, f.s.con);
  station_page(f.s.pass, f.report_file);
}

std::string diagnostic_of(PassFixture& f) {
  try {
    read_stations(f);
  } catch (const Diagnostic& d) {
    return d.what();
  }
  return "";
}

const std::string kPageHead =
    "\f\r\n"
    " -------- ZDATA4B (E-I/I-E) ---------\r\n" +
    std::string(93, ' ') + "<From HH with Autos>\r\n" + std::string(93, ' ') +
    "<--Percent Trips-->\r\n"
    "             <-----Production Percentages------>       <----Attraction Percentages---->     EX<-HBW---><-Other->\r\n"
    " ZONE  Prods  1  2  3  4  5  6  7  8  9 10 11 12 Attrs  1  2  3  4  5  6  7  8  9 10 11 12 URB  0  1 2+  0  1 2+"
    "    Roadway Name         \r\n"
    "----+------+--+--+--+--+--+--+--+--+--+--+--+------+--+--+--+--+--+--+--+--+--+--+--+---+--+--+--+--+--+--+"
    "------------------------+\r\n";

TEST(StationTrips, TotalTimesOneHundredthTimesPercentInSinglePrecision) {
  // Station 2: 1500 x 0.01 = 15 (the float product rounds to 15), x 20 = 300 HBW productions;
  // 2000 x 0.01 = 20, x 35 = 700 HBSH attractions. Station 3: 333 x 0.01 is the float
  // 3.32999992370605, x 30 = 99.8999977 rounded to the float 99.899993896484375 and then
  // widened. Percentages need not add to 100.
  PassFixture f(1, 3);
  f.stations = station_record(2, 1500, {20}, 2000, {0, 35}) + "\n" +
               station_record(3, 333, {30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 90}, 333, {0, 0, 0, 0, 0, 0, 0, 30}) + "\n";
  read_stations(f);
  EXPECT_EQ(f.s.pass.PX(2, 1), 300.0);
  EXPECT_EQ(f.s.pass.AX(2, 2), 700.0);
  EXPECT_EQ(f.s.pass.PX(2, 2), 0.0);
  EXPECT_EQ(f.s.pass.AX(2, 1), 0.0);
  EXPECT_EQ(f.s.pass.PX(3, 1), 99.899993896484375);
  EXPECT_EQ(f.s.pass.AX(3, 8), 99.899993896484375);
  // 3.32999992 x 90 = 299.6999931, which rounds to the float 299.699981689453125.
  EXPECT_EQ(f.s.pass.PX(3, 12), 299.699981689453125);
}

TEST(StationListing, PageListsTheStationRecordsAsTypedAndNothingElse) {
  // Comment, heading and blank lines, and a line with the 4 in column 2, are skipped and not
  // listed. Station 2 fills all 140 columns (what follows them is cut); station 3 has 100
  // columns and is listed with blanks for the rest. Columns 2-4 are neither read nor listed.
  const std::string prod2 = "  1500 20 10 10 10 10 10 10 10  5  5  0  0";
  const std::string attr2 = "  2000 20 10 10 10 10 10 10 10  5  5  0  0";
  const std::string tail2 = "  1 20 30 50 10 30 60I-95 NORTH                 ";  // columns 93-140
  ASSERT_EQ(tail2.size(), 48u);
  const std::string prod3 = "   100100  0  0  0  0  0  0  0  0  0  0  0";
  const std::string attr3 = "   100  0  0  0  0  0  0  0  0  0  0  0100";
  PassFixture f(1, 3);
  f.stations = "C external stations\n"
               " ZONE  Prods\n"
               "\n"
               " 4     9   100\n"
               "4EI    2" + prod2 + attr2 + tail2 + "BEYOND COLUMN 140\n"
               "4      3" + prod3 + attr3 + "  0 20 3\n";
  f.run();
  const std::string expected = kPageHead + " " + "   2" + " " + prod2 + attr2 + " " + tail2 + "    \r\n" + " " + "   3" +
                               " " + prod3 + attr3 + " " + "  0 20 3" + std::string(44, ' ') + "\r\n";
  EXPECT_EQ(f.report(), expected);
  EXPECT_EQ(f.s.pass.PX(2, 9), 75.0);  // 1500 x 0.01 x 5
  EXPECT_EQ(f.s.pass.PX(3, 1), 100.0);
  EXPECT_EQ(f.s.pass.AX(3, 12), 100.0);
  // Each station line is 143 characters long.
  const std::string page = f.report();
  const size_t first = page.find("\r\n    2 ");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(page.find("\r\n", first + 2) - (first + 2), 143u);
}

TEST(StationTrips, StationRowsAreClearedBeforeReadingAndALaterRecordForAZoneOverwrites) {
  // Internal zones 1-2, stations 3-5; rows 1-6 hold 9 from an earlier alternative. The file
  // has stations 3 and 5, a record for internal zone 1, then station 5 again: station 4 gets 0,
  // zone 1 and station 5 the record values, zone 2 and zone 6 keep their rows.
  PassFixture f(2, 5);
  for (int z = 1; z <= 6; ++z)
    for (int K = 1; K <= 12; ++K) f.s.pass.PX(z, K) = f.s.pass.AX(z, K) = 9;
  f.stations = station_record(3, 100, {10}, 100, {20}) + "\n" + station_record(5, 100, {30}, 100, {40}) + "\n" +
               station_record(1, 100, {50}, 100, {60}) + "\n" + station_record(5, 1000, {0, 7}, 1000, {0, 0, 8}) + "\n";
  read_stations(f);
  const struct {
    int zone, K;
    double px, ax;
  } rows[] = {{1, 1, 50, 60}, {1, 2, 0, 0}, {2, 1, 9, 9}, {3, 1, 10, 20}, {3, 2, 0, 0}, {4, 1, 0, 0},
              {4, 12, 0, 0}, {5, 1, 0, 0},  {5, 2, 70, 0}, {5, 3, 0, 80}, {6, 1, 9, 9}};
  for (const auto& r : rows) {
    EXPECT_EQ(f.s.pass.PX(r.zone, r.K), r.px) << r.zone << "," << r.K;
    EXPECT_EQ(f.s.pass.AX(r.zone, r.K), r.ax) << r.zone << "," << r.K;
  }
}

TEST(StationCheck, TheLastStationRecordMustBeTheLastZone) {
  struct Case {
    std::vector<int> zones;
    const char* console;
  };
  const char* const stop4 = " UNEXPECTED END OF ZDATA4B FILE AT ZONE            4\n ABNORMAL STOP\n";
  const Case cases[] = {
      {{3, 4}, stop4},
      {{5, 4}, stop4},  // the last record read counts, not the highest zone
      {{4, 5}, ""},     // a station left out in between is accepted
      {{3, 4, 5}, ""},
  };
  for (const auto& c : cases) {
    PassFixture f(2, 5);
    for (int z : c.zones) f.stations += station_record(z, 100, {100}, 100, {100}) + "\n";
    f.stations += "C end of file\n";
    if (*c.console) {
      EXPECT_THROW(read_stations(f), FatalStop) << c.zones.back();
      EXPECT_EQ(f.report(), "");  // the listing comes after the check
    } else {
      EXPECT_NO_THROW(read_stations(f)) << c.zones.back();
      EXPECT_EQ(f.report().substr(0, kPageHead.size()), kPageHead);
    }
    EXPECT_EQ(f.console.str(), c.console);
  }
}

TEST(StationCheck, FileWithoutStationRecordsIsRightOnlyForARegionWithoutStations) {
  PassFixture f(3, 3);
  f.stations = "C no external stations\n";
  read_stations(f);
  EXPECT_EQ(f.console.str(), "");
  EXPECT_EQ(f.report(), kPageHead);

  PassFixture g(3, 4);
  g.stations = "C no external stations\n";
  EXPECT_THROW(read_stations(g), FatalStop);
  EXPECT_EQ(g.console.str(), " UNEXPECTED END OF ZDATA4B FILE AT ZONE            0\n ABNORMAL STOP\n");
}

TEST(StationDiagnostics, StationZoneOutsideTheTablesOr201StationRecords) {
  struct Case {
    std::string file;
    int zonesa;
    const char* found;
  };
  std::string many;
  for (int z = 2; z <= 202; ++z) many += station_record(z, 100, {100}, 100, {100}) + "\n";
  const Case cases[] = {
      {station_record(5001, 100, {100}, 100, {100}) + "\n", 2, "subscript 1 of table PX is 5001, above its upper bound 5000"},
      {"4   " + std::string(4, ' ') + "   100100\n", 2, "subscript 1 of table PX is 0, below its lower bound 1"},
      {many, 202, "the subscript of table ZD4 is 201, above its upper bound 200"},
  };
  for (const auto& c : cases) {
    PassFixture f(1, 2);
    f.s.alt.ZONESA = c.zonesa;
    f.stations = c.file;
    const std::string d = diagnostic_of(f);
    EXPECT_NE(d.find(c.found), std::string::npos) << d;
  }
  // 200 station records are accepted and listed.
  PassFixture f(1, 201);
  for (int z = 2; z <= 201; ++z) f.stations += station_record(z, 100, {100}, 100, {100}) + "\n";
  EXPECT_EQ(diagnostic_of(f), "");
  EXPECT_EQ(f.s.pass.PX(201, 1), 100.0);
}

TEST(StationDiagnostics, ConversionErrorNamesTheFileLineAndColumns) {
  PassFixture f(1, 2);
  f.stations = "C stations\n4      2  1X00100\n";
  EXPECT_EQ(diagnostic_of(f), "ZDATA4B.35A:2: columns 9-14: '  1X00' is not a whole number");
  // Text after column 92 is not converted.
  PassFixture g(1, 2);
  g.stations = station_record(2, 100, {100}, 100, {100}, "URBAN 20 30 50 ROAD") + "\n";
  EXPECT_EQ(diagnostic_of(g), "");
}

}  // namespace
}  // namespace mirab65
