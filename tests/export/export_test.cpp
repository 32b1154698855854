// The files of one alternative written from a small state: their exact rows, the warnings of a
// build without OMX or JSON, files that cannot be written, and the quoting of CSV fields.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "export/export.h"
#include "export/sha256.h"
#include "model/state.h"
#include "../support/diagnostic.h"
#include "../support/temp_dir.h"
#include "../support/text.h"

namespace mirab65 {
namespace {

using testing::crlf_lines;
using testing::diagnostic_of;
using testing::TempDir;

// A comma, a double quote, a line feed or a carriage return puts quotes round the field, and an
// inner quote is doubled. Spaces and an empty text stay bare.
TEST(CsvField, IsQuotedOnlyWhereItMustBe) {
  const struct {
    const char* text;
    const char* field;
  } cases[] = {
      {"internal", "internal"},
      {"", ""},
      {"two words", "two words"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const auto& c : cases) {
    // The row starts non-empty, so the check also shows that the call appends to what is there and
    // adds no comma of its own.
    std::string row = "x,";
    exports::append_csv_field(row, c.text);
    EXPECT_EQ(row, std::string("x,") + c.field) << c.text;
  }
}

// Two internal zones and a station, with a value here and there.
struct SmallAlternative {
  // Members are built in the order declared: s takes dir.path() and console in its initializer, so
  // both must stay above it.
  TempDir dir;
  std::ostringstream console;
  State s{dir.path(), console};
  AlternativeResults r;

  SmallAlternative() {
    s.alt.AREA = "XY";
    s.alt.YRALT = "35A";
    // Zones 1 and 2 are internal and zone 3 is the station, because ZONESI counts the internal
    // zones and ZONESA all of them.
    s.alt.ZONESI = 2;
    s.alt.ZONESA = 3;
    // Combined zones run on from 11: zone 1 is 11 and zone 2 is 12, which is why ZAP is filled at
    // 11 and 12 below.
    s.alt.ZONE1 = 11;
    s.zones.AT(1) = 0;
    s.zones.AT(2) = 4;
    s.zones.HH0C(1) = 40;
    s.zones.HHWC(2) = 3;
    // First and last of the 24 value columns in the trip end table: KPP(1, 1) opens zone 1's row
    // and KAA(3, 12) closes zone 3's, so a shifted column shows at either end.
    s.bal.KPP(1, 1) = 120;
    s.bal.KAA(3, 12) = 7;
    s.strat.ZONEW(1, 5, 0) = 12.5f;
    s.strat.ZONEP(2, 16, 1) = 50.0f;
    // Both values are halves, to fix the rounding: 2.5 is written as 3 and -0.5 as -1, where
    // rounding to even would give 2 and 0.
    s.pass_values.ZAP(11, 1) = 2.5;
    s.pass_values.ZAP(12, 6) = -0.5;
    // The last member of an entry makes its row a station. Zone 2 has no entry here and so no row
    // in the auto ownership table.
    s.reports.DECK = {{1, 5, 350, 45, {25, 48, 27}, {30, 47, 23}, 0, false},
                      {3, 0, 0, 0, {20, 30, 50}, {20, 30, 50}, 0, true}};
    s.school.TRIPS = {{1, 2, 1, 6}, {1, 3, 3, 4}, {2, 9, 2, 1}};  // zone 9 lies outside the 3 zones
    // Taken last, from the state as filled above; a value set after this line may be missing from
    // r.
    r = exports::collect(s);
  }
};

// Each zero brings its own leading comma, so the result goes straight after a field, and zeros(0)
// is empty.
std::string zeros(int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += ",0";
  return s;
}

TEST(ExportFiles, TablesHoldTheStateRowByRowAndEveryFormatLeftOutIsOneWarning) {
  SmallAlternative a;
  TempDir out;
  std::vector<std::string> warnings;
  // Both formats are switched off by hand, OMX first and JSON second, so the two warnings are
  // expected in every build, whatever libraries it has.
  exports::write_alternative(exports::ExportTables::of(a.s), a.r, out.path(), warnings, exports::Formats{false, false});
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "XY_35A_school_trips.omx is not written: this program was built without the HDF5 library "
                          "(see mirab65 --version)",
                          "XY_35A_summary.json is not written: this program was built without the JSON library "
                          "(see mirab65 --version)"}));
  EXPECT_FALSE(out.has("XY_35A_school_trips.omx"));
  EXPECT_FALSE(out.has("XY_35A_summary.json"));

  const std::vector<std::string> ends = crlf_lines(out.get("XY_35A_trip_ends.csv"));
  // A heading and three zones. It is an ASSERT because the lines below index the rows and would
  // read past the end of a shorter table.
  ASSERT_EQ(ends.size(), 4u);
  EXPECT_EQ(ends[1], "1,internal,0,120" + zeros(23));
  EXPECT_EQ(ends[2], "2,internal,4" + zeros(24));
  // A station has no terminal code: the comma after "station" is followed by the one that zeros()
  // begins with, which leaves that field empty.
  EXPECT_EQ(ends[3], "3,station," + zeros(23) + ",7");

  // Households of a cell: percent x the class's households / 100.
  const std::vector<std::string> households = crlf_lines(out.get("XY_35A_households.csv"));
  // Only the two internal zones have households. Each has 56 rows: 12 worker cells and 16 person
  // cells, for each of two classes.
  ASSERT_EQ(households.size(), 1u + 2u * 56u);
  EXPECT_EQ(households[1], "1,workers,0,1,0,0,,0,0");
  // Zone 1, class 0, cell 5: 12.5 percent of HH0C(1) = 40 households is 5. Worker rows leave the
  // seventh field empty, person rows the sixth.
  EXPECT_EQ(households[5], "1,workers,0,5,1,1,,12.5,5");
  EXPECT_EQ(households[13], "1,workers,1,1,0,0,,0,0");
  EXPECT_EQ(households[25], "1,persons,0,1,0,,1,0,0");
  // The last row of the table: 50 percent of HHWC(2) = 3 households is 1.5, so households are not
  // rounded to whole numbers.
  EXPECT_EQ(households[112], "2,persons,1,16,3,,4,50,1.5");

  EXPECT_EQ(crlf_lines(out.get("XY_35A_auto_ownership.csv")),
            (std::vector<std::string>{"zone,kind,terminal_code,ppk,popk,worker_trips_no_auto,worker_trips_one_auto,"
                                      "worker_trips_two_plus_autos,person_trips_no_auto,person_trips_one_auto,"
                                      "person_trips_two_plus_autos,exurb",
                                      "1,internal,5,350,45,25,48,27,30,47,23,0", "3,station,0,0,0,20,30,50,20,30,50,0"}));
  // Halves away from zero, as in ZAP.TEM.
  EXPECT_EQ(crlf_lines(out.get("XY_35A_zero_auto.csv")),
            (std::vector<std::string>{"zone,combined_zone,hbw_productions,hbsh_productions,hbsr_productions,"
                                      "hbsch_productions,hbunv_productions,hbo_productions,nhbw_productions,"
                                      "nhbo_productions",
                                      "1,11,3,0,0,0,0,0,0,0", "2,12,0,0,0,0,0,-1,0,0"}));
  // The types 1, 2 and 3 are written as grade, middle and high. The trip to zone 9 is kept here,
  // though no such zone exists.
  EXPECT_EQ(crlf_lines(out.get("XY_35A_school_trips.csv")),
            (std::vector<std::string>{"origin_zone,school_zone,school_type,trips", "1,2,grade,6", "1,3,high,4",
                                      "2,9,middle,1"}));
}

// The household table's size and digest, taken as it is handed to the file in pieces, are those of
// the file, for one zone and for enough zones to make several pieces.
TEST(ExportFiles, HouseholdTableSizeAndDigestAreThoseOfTheFileWritten) {
  TempDir dir;
  std::ostringstream console;
  State s{dir.path(), console};
  // The state is reused, which is sound because the second round fills every zone again. 3001
  // zones give 1 + 56 x 3001 = 168,057 lines.
  for (int zones : {1, 3001}) {
    s.alt.AREA = "XY";
    s.alt.YRALT = "35A";
    s.alt.ZONESI = zones;
    s.alt.ZONESA = zones;
    uint32_t seed = 12345u + static_cast<uint32_t>(zones);
    // A fixed generator, so a failure repeats exactly; the unsigned arithmetic wraps round without
    // undefined behaviour.
    const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int z = 1; z <= zones; ++z) {
      s.zones.HH0C(z) = static_cast<int>(next() % 5000);
      s.zones.HHWC(z) = static_cast<int>(next() % 3000);
      for (int k = 0; k <= 1; ++k) {
        // Dividing by 997 gives percentages from 0 to about 100.3 with long fractions, so the rows
        // differ in length and pieces do not end at regular places.
        for (int c = 1; c <= 12; ++c) s.strat.ZONEW(z, c, k) = static_cast<float>(next() % 100000) / 997.0f;
        for (int c = 1; c <= 16; ++c) s.strat.ZONEP(z, c, k) = static_cast<float>(next() % 100000) / 991.0f;
      }
    }
    TempDir out;
    const exports::FileDigest d = exports::write_households(exports::ExportTables::of(s), out.path(), "h.csv");
    const std::string written = out.get("h.csv");
    EXPECT_EQ(crlf_lines(written).size(), 1u + 56u * static_cast<size_t>(zones));
    // The expected digest is worked out from the bytes read back from disk, not from what the
    // writer reports.
    EXPECT_EQ(d.sha256, exports::sha256_hex(written)) << zones << " zones";
    EXPECT_EQ(d.bytes, written.size());
  }
}

#if MIRAB65_HAVE_HDF5
TEST(ExportFiles, SchoolTripToAZoneOutsideTheMatrixIsLeftOutOfItWithAWarning) {
  SmallAlternative a;
  TempDir out;
  std::vector<std::string> warnings;
  exports::write_alternative(exports::ExportTables::of(a.s), a.r, out.path(), warnings, exports::Formats{true, false});
  // The second warning is for the JSON summary, which is switched off here.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_EQ(warnings[0],
            "XY_35A_school_trips.omx: 1 school trip record goes to a school zone outside 1 to 3 and is left out of "
            "the matrices (the CSV table has every record)");
  EXPECT_TRUE(out.has("XY_35A_school_trips.omx"));
}
#else
// Stands in for the test above, so that a build without HDF5 reports a skip and not simply one
// test fewer.
TEST(ExportFiles, OmxFileNeedsTheHdf5Library) { GTEST_SKIP() << "this build has no HDF5 library"; }
#endif

TEST(ExportFiles, FileThatCannotBeWrittenIsADiagnosticNamingIt) {
  SmallAlternative a;
  // Only files that this build can write are tried; a directory in the way of any other would
  // cause no failure.
  const exports::Formats formats = exports::Formats::built_in();
  std::vector<std::string> names{"trip_ends.csv", "households.csv", "auto_ownership.csv", "zero_auto.csv",
                                 "school_trips.csv"};
  if (formats.omx) names.push_back("school_trips.omx");
  if (formats.json) names.push_back("summary.json");
  for (const std::string& what : names) {
    // A directory where the file should go.
    TempDir out;
    const std::string name = "XY_35A_" + what;
    // A directory of the same name stops the file from being created even for a user whom file
    // permissions would not stop.
    std::filesystem::create_directory(out.path() / name);
    std::vector<std::string> warnings;
    const std::string d = diagnostic_of([&] { exports::write_alternative(exports::ExportTables::of(a.s), a.r, out.path(), warnings); });
    EXPECT_NE(d.find(name), std::string::npos) << d;
    EXPECT_NE(d.find("cannot"), std::string::npos) << d;
    // The alternative's other files are taken back; the directory in the way stays.
    std::vector<std::string> left;
    // The whole directory is listed, so a file left under a temporary name would fail the test
    // too.
    for (const auto& entry : std::filesystem::directory_iterator(out.path())) left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{name});
  }
}

}  // namespace
}  // namespace mirab65
