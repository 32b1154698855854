// The auto deck: one record per internal zone from AUTO.TEM (shares made whole, the third the
// remainder) with the zone's codes, then one per external station from the station file.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "reports/reports.h"
#include "model/state.h"
#include "../support/temp_dir.h"

namespace mirab65 {
namespace {

using testing::TempDir;

// An AUTO.TEM record, layout I7,6F8.2.
std::string auto_line(int zone, const char* shares) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%7d", zone);
  return buf + std::string(shares) + "\n";
}

// A station record: "4", the zone in columns 4-8, columns 9-92 as the pass reads them, then
// the urban flag and the six auto percentages in columns 93-113 and a roadway name.
std::string station_line(int zone, const char* percents) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "4  %5d", zone);
  std::string line = buf;
  line += "  1500 20 10 10 10 10 10 10 10  5  5  0  0  1500 20 10 10 10 10 10 10 10  5  5  0  0";
  line += "  1" + std::string(percents) + "MAIN ROAD";
  return line + "\n";
}

struct DeckCase {
  TempDir dir;
  std::ostringstream con;
  std::unique_ptr<State> state = std::make_unique<State>(dir.path(), con);
  State& s = *state;

  DeckCase(int zonesi, const std::string& autotem, const std::string& stations) {
    s.alt.ZONESI = zonesi;
    s.files.FA1DECK = "A1DECK.XY   ";
    s.files.FZDATA4B = "ZDATA4B.35A ";
    dir.put("AUTO.TEM", autotem);
    dir.put("ZDATA4B.35A", stations);
  }
  std::string deck() const { return dir.get("A1DECK.XY"); }
};

// Columns 25-51 of a deck record: A0 A1 A2, three blanks, B0 B1 B2.
std::string shares(const std::string& deck_line) { return deck_line.substr(24, 27); }

TEST(A1DECK65, SharesAreRoundedAndTheThirdIsTheRemainder) {
  struct Case {
    const char* autotem;  // six F8.2 fields: WS0 WS1 WS2 PS0 PS1 PS2
    const char* shares;   // columns 25-51
  };
  const Case cases[] = {
      // 12.5 + 0.5 and 37.49 + 0.5 dropped to whole: 13 and 37; 100 - 13 - 37 = 50.
      {"   12.50   37.49   50.01   12.50   37.49   50.01", "  13  37  50     13  37  50"},
      // 34 + 34 leaves 32.
      {"   33.50   33.50   33.00   33.50   33.50   33.00", "  34  34  32     34  34  32"},
      {"    0.00    0.00    0.00    0.00    0.00    0.00", "   0   0   0      0   0   0"},
      // A third share below 0.001 gives 0 whatever the first two leave.
      // 0.001 itself is not below 0.001.
      {"   40.00   30.00  0.0009   40.00   30.00   0.001", "  40  30   0     40  30  30"},
      // Implied decimals: digits without a point are hundredths.
      {"    1250    3749    5001       0   10000       1", "  13  37  50      0 100   0"},
  };
  for (const auto& k : cases) {
    DeckCase c(1, auto_line(1, k.autotem), "");
    A1DECK65(c.s);
    const std::string deck = c.deck();
    ASSERT_EQ(deck.size(), 57u) << deck;
    EXPECT_EQ(shares(deck), k.shares) << k.autotem;
  }
}

TEST(A1DECK65, ZoneCodesTakeTheTerminalTimeByZoneAndTheRestByPosition) {
  // AUTO.TEM lists zones 7 and 3 in positions 1 and 2: KTERM of zones 7 and 3, PPK, POPK and
  // EXURB of zones 1 and 2.
  DeckCase c(2,
             auto_line(7, "   10.00   20.00   70.00   30.00   30.00   40.00") +
                 auto_line(3, "  100.00    0.00    0.00    0.00    0.00  100.00"),
             "");
  ZoneTables& z = c.s.zones;
  z.KTERM(7) = 4;
  z.KTERM(3) = 5;
  z.KTERM(1) = 91;
  z.KTERM(2) = 92;
  z.PPK(1) = 11;
  z.POPK(1) = 12;
  z.EXURB(1) = 1;
  z.PPK(2) = 21;
  z.POPK(2) = 22;
  z.EXURB(2) = 2;
  z.PPK(7) = 77;
  z.POPK(3) = 33;
  z.EXURB(3) = 3;
  A1DECK65(c.s);
  // I6,3I5,3X,3I4,3X,3I4,I4
  EXPECT_EQ(c.deck(),
            "     7    4   11   12     10  20  70     30  30  40   1\r\n"
            "     3    5   21   22    100   0   0      0   0 100   2\r\n");
}

TEST(A1DECK65, StationRecordsFollowWithTheirSixPercentages) {
  // Only lines starting with "4" are stations: headers, comments and blank lines are skipped.
  const std::string stations = "C external stations\n"
                               "\n"
                               " 4 leading blank\n"
                               "ZONE PRODS\n" +
                               station_line(4, " 20 30 50 60 25 15") + "3 not a station\n" +
                               station_line(5, "  0  0100  1  2  3");
  DeckCase c(2, "", stations);
  c.s.zones.KTERM(4) = 9;  // stations have no zone codes
  c.s.zones.PPK(1) = 9;
  A1DECK65(c.s);
  EXPECT_EQ(c.deck(),
            "     4    0    0    0     20  30  50     60  25  15   0\r\n"
            "     5    0    0    0      0   0 100      1   2   3   0\r\n");
}

TEST(A1DECK65, ShortWorkFileGivesRecordsForTheZonesReadThenTheStations) {
  DeckCase c(3, auto_line(1, "   50.00   50.00    0.00   50.00   25.00   25.00"), station_line(4, " 20 30 50 60 25 15"));
  A1DECK65(c.s);
  EXPECT_EQ(c.deck(),
            "     1    0    0    0     50  50   0     50  25  25   0\r\n"
            "     4    0    0    0     20  30  50     60  25  15   0\r\n");
  EXPECT_EQ(c.con.str(), "");
}

TEST(A1DECK65, WorkFileIsDeletedAndTheDeckReplaced) {
  DeckCase c(1, auto_line(1, "   50.00   50.00    0.00   50.00   25.00   25.00"), "");
  c.dir.put("A1DECK.XY", std::string(300, 'x'));
  A1DECK65(c.s);
  EXPECT_FALSE(c.dir.has("AUTO.TEM"));
  EXPECT_EQ(c.deck(), "     1    0    0    0     50  50   0     50  25  25   0\r\n");
  EXPECT_TRUE(c.dir.has("ZDATA4B.35A"));
}

TEST(A1DECK65, MissingWorkFileOrStationFileIsADiagnosticNamingIt) {
  for (const char* missing : {"AUTO.TEM", "ZDATA4B.35A"}) {
    DeckCase c(1, auto_line(1, "   50.00   50.00    0.00   50.00   25.00   25.00"), "");
    std::filesystem::remove(c.dir.path() / missing);
    try {
      A1DECK65(c.s);
      ADD_FAILURE() << missing << ": no diagnostic";
    } catch (const Diagnostic& d) {
      EXPECT_NE(std::string(d.what()).find(missing), std::string::npos) << d.what();
    }
  }
}

TEST(A1DECK65, ZoneOutsideTheTablesOrANonNumericFieldIsADiagnostic) {
  struct Case {
    std::string autotem, stations;
    const char* diagnostic;
  };
  const Case cases[] = {
      {auto_line(5001, "   50.00   50.00    0.00   50.00   25.00   25.00"), "", "table KTERM is 5001"},
      {auto_line(1, "   50.00   5x.00    0.00   50.00   25.00   25.00"), "", "AUTO.TEM:1: columns 16-23"},
      {"", station_line(4, " 20 3x 50 60 25 15"), "ZDATA4B.35A:1: columns 99-101"},
  };
  for (const auto& k : cases) {
    DeckCase c(1, k.autotem, k.stations);
    try {
      A1DECK65(c.s);
      ADD_FAILURE() << k.diagnostic << ": no diagnostic";
    } catch (const Diagnostic& d) {
      EXPECT_NE(std::string(d.what()).find(k.diagnostic), std::string::npos) << d.what();
    }
  }
}

}  // namespace
}  // namespace mirab65
