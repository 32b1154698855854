// READSPGN on a state: record types, slots, the end of the reading, the airport enplanements,
// what each alternative clears, and the diagnostics.
#include <gtest/gtest.h>

#include <array>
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

// The defaults let a test name only what matters to it: gen({5}) is a generator in zone 5 with
// flags P+, 100 trips and zeros elsewhere. Tests fill it by position, so the order of the fields
// counts.
struct Gen {
  int zone;
  // Has to be exactly two characters, or every later column of the record shifts.
  std::string flags = "P+";
  int trips = 100;
  std::array<int, 12> percent{};
  std::array<int, 6> activity{};
  std::string comment = "";
};

// A special generator record: zone in 5-8, flags in 9-10, trips in 11-16, percentages in 17-52,
// activity in 53-82, comment from 83.
std::string gen(const Gen& g) {
  std::string s = "3   " + num(g.zone, 4) + g.flags + num(g.trips, 6);
  for (int p : g.percent) s += num(p, 3);
  for (int a : g.activity) s += num(a, 5);
  return s + g.comment + "\n";
}

// The zone stands in columns 5-8, as in a generator record, and the enplanements in 9-16.
std::string airport(int zone, int enplanements) { return "A   " + num(zone, 4) + num(enplanements, 8) + "\n"; }

class ReadSpgn : public ::testing::Test {
 protected:
  TempDir dir;
  std::ostringstream console;
  // Declared after dir and console because members are initialized in that order and the state is
  // built from both.
  State s{dir.path(), console};

  // The zone counts are small so that tests can easily go past them, as with airport zones 12 and
  // 20. The file name carries a trailing blank that the file on disk does not have.
  ReadSpgn() {
    s.alt.ZONESI = 8;
    s.alt.ZONESA = 10;
    s.files.FZDATA3B = "ZDATA3B.35A ";
  }

  // Replaces the file but keeps the state, so a second call in one test acts as the next
  // alternative and shows what is cleared.
  void read(const std::string& file) {
    dir.put("ZDATA3B.35A", file);
    READSPGN(s);
  }

  // Only a Diagnostic is caught; another exception fails the test by itself. If nothing is thrown,
  // the empty result makes the caller's search for a text fail too.
  std::string diagnostic(const std::string& file) {
    dir.put("ZDATA3B.35A", file);
    try {
      READSPGN(s);
    } catch (const Diagnostic& d) {
      return d.what();
    }
    ADD_FAILURE() << "no diagnostic";
    return "";
  }

  // Column 0 of a slot holds the host zone, and 0 there marks a slot without a generator.
  int host(int slot) const { return s.spgen.SPGEN(slot, 0); }
};

TEST_F(ReadSpgn, GeneratorRecordFillsItsSlot) {
  // The values differ from one another and several fill their whole field, so swapped or shifted
  // columns show up. The last percentage, 120, is expected to be kept although it is above 100.
  Gen g{6, "aT", 123456, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 120}, {10001, 20002, 30003, 40004, 50005, 60006},
        "DOWNTOWN MALL"};
  read(gen(g));
  const SpgenTables& t = s.spgen;
  EXPECT_EQ(t.SPGEN(1, 0), 6);
  EXPECT_EQ(t.SPGENFL(1, 1), 'a');
  EXPECT_EQ(t.SPGENFL(1, 2), 'T');
  EXPECT_EQ(t.SPGEN(1, 1), 123456);
  // Column 1 of the slot holds the trips, so percentages 1-12 are in columns 2-13 and activities
  // 1-6 in columns 14-19.
  for (int k = 1; k <= 12; ++k) EXPECT_EQ(t.SPGEN(1, k + 1), g.percent[k - 1]) << "purpose " << k;
  for (int m = 1; m <= 6; ++m) EXPECT_EQ(t.SPGEN(1, 13 + m), g.activity[m - 1]) << "activity " << m;
  EXPECT_EQ(t.SPGENC(1), "DOWNTOWN MALL            ");
  EXPECT_EQ(host(2), 0);
  EXPECT_EQ(console.str(), "");
}

TEST_F(ReadSpgn, CommentsGeneratorsAndAirportsInAnyOrder) {
  // Slots are numbered by generator records alone; the comments and airport lines between them use
  // none. Airport zone 12 is accepted although ZONESA is 10.
  read("C SPECIAL GENERATORS\n" + gen({5}) + "c lower-case comment\n" + gen({7}) + airport(12, 250) +
       gen({5, "A-", 40}) + airport(3, 9) + airport(3, 17));
  EXPECT_EQ(host(1), 5);
  EXPECT_EQ(host(2), 7);
  EXPECT_EQ(host(3), 5);  // a second generator of the same zone takes its own slot
  EXPECT_EQ(s.spgen.SPGEN(3, 1), 40);
  EXPECT_EQ(s.spgen.SPGENFL(3, 1), 'A');
  EXPECT_EQ(host(4), 0);
  EXPECT_EQ(s.spgen.PLANE(12), 250);
  EXPECT_EQ(s.spgen.PLANE(3), 17);  // the later record replaces the earlier
  EXPECT_EQ(s.spgen.PLANE(4), 0);
}

TEST_F(ReadSpgn, CommentIsCutAtColumn107) {
  Gen g{2};
  // These 36 characters start in column 83, so the 25 up to Y reach column 107 and the rest is
  // dropped.
  g.comment = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string line = gen(g);
  read(line + gen({3}));
  EXPECT_EQ(s.spgen.SPGENC(1), "ABCDEFGHIJKLMNOPQRSTUVWXY");
  EXPECT_EQ(host(2), 3);
}

TEST_F(ReadSpgn, HostZoneIsNotComparedWithTheZoneCounts) {
  read(gen({4999}) + gen({9}));
  EXPECT_EQ(host(1), 4999);
  EXPECT_EQ(host(2), 9);
}

TEST_F(ReadSpgn, UnlistedTypesAndTheEndMarkerEndTheReading) {
  struct Case {
    const char* what;
    std::string line;
  };
  // The last two cases show that the zone alone makes the end marker: blank and 0 count alike, and
  // 999 trips do not turn the record back into a generator.
  const Case cases[] = {
      {"empty line", "\n"},
      {"blank line", "     \n"},
      {"lower-case a", "a   12     250\n"},
      {"other letter", "X comment\n"},
      {"other digit", gen({6}).replace(0, 1, "4")},
      {"end marker with a blank zone", gen({0}).replace(4, 4, "    ")},
      {"end marker with zone 0", gen({0, "P+", 999})},
  };
  for (const Case& c : cases) {
    // The closing line would be a conversion error if it were read, so finishing without one also
    // shows that reading stopped. Each pass clears the slots of the one before.
    read(gen({5}) + c.line + gen({6}) + airport(12, 250) + "3   XXXX\n");
    EXPECT_EQ(host(1), 5) << c.what;
    EXPECT_EQ(host(2), 0) << c.what;
    EXPECT_EQ(host(3), 0) << c.what;
    EXPECT_EQ(s.spgen.PLANE(12), 0) << c.what;
  }
}

TEST_F(ReadSpgn, EveryAlternativeClearsAllSlotsAndTheEnplanementsOfItsZones) {
  std::string first;
  // Twelve generators go past ZONESA = 10, so the later check covers slots that clearing by zone
  // count would miss.
  for (int n = 1; n <= 12; ++n) first += gen({n});
  read(first + airport(2, 100) + airport(20, 300));
  ASSERT_EQ(host(12), 12);
  ASSERT_EQ(s.spgen.PLANE(20), 300);
  read(gen({8}) + gen({9}));
  EXPECT_EQ(host(1), 8);
  EXPECT_EQ(host(2), 9);
  for (int n = 3; n <= 5000; ++n) ASSERT_EQ(host(n), 0) << "slot " << n;  // above ZONESA too
  EXPECT_EQ(s.spgen.PLANE(2), 0);
  // Enplanements are cleared for zones 1 to ZONESA only.
  EXPECT_EQ(s.spgen.PLANE(20), 300);
}

TEST_F(ReadSpgn, AirportZoneOutsideTheTableEndsTheRunNamingPLANE) {
  for (int zone : {0, -1, 5001}) {
    std::string d = diagnostic(gen({3}) + airport(zone, 10));
    EXPECT_NE(d.find("table PLANE "), std::string::npos) << zone << ": " << d;
  }
}

TEST_F(ReadSpgn, At5000GeneratorsTheTableIsFull) {
  std::string file;
  // The zones cycle through 1 to 7 and are never 0, which would end the reading early. Record 5000
  // gets zone 3, as 5000 % 7 is 2.
  for (int n = 1; n <= 5000; ++n) file += gen({n % 7 + 1});
  read(file);
  EXPECT_EQ(host(5000), 5000 % 7 + 1);
  std::string d = diagnostic(file + gen({1}));
  EXPECT_NE(d.find("table SPGEN "), std::string::npos) << d;
}

TEST_F(ReadSpgn, MoreZonesThanTheTableHoldsEndsTheRunNamingSPGEN) {
  // One generator cannot fill the table, so the diagnostic expected here comes from the zone
  // count.
  s.alt.ZONESA = 5001;
  std::string d = diagnostic(gen({3}));
  EXPECT_NE(d.find("table SPGEN "), std::string::npos) << d;
}

TEST_F(ReadSpgn, ConversionErrorNamesTheFileLineAndColumns) {
  std::string bad = gen({4});
  bad.replace(10, 6, "  12x4");
  std::string d = diagnostic("C header\n" + bad);
  EXPECT_NE(d.find("ZDATA3B.35A:2: columns 11-16"), std::string::npos) << d;
}

TEST_F(ReadSpgn, MissingFileIsADiagnosticNamingIt) {
  try {
    // No file has been put in the directory. The absence is reported by the exception alone, and
    // the console stays empty.
    READSPGN(s);
    ADD_FAILURE() << "no diagnostic";
  } catch (const Diagnostic& d) {
    EXPECT_NE(std::string(d.what()).find("ZDATA3B.35A"), std::string::npos) << d.what();
  }
  EXPECT_EQ(console.str(), "");
}

}  // namespace
}  // namespace mirab65
