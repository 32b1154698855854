// The input checker's findings, and its checks of records and of a file's lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "check/check.h"
#include "check/findings.h"
#include "check/inputs.h"
#include "check/records.h"

namespace mirab65 {
namespace {

TEST(Findings, AFewOfAKindPerFileThenOneLineThatCountsTheRestAndNamesTheirLines) {
  check::Findings f;
  f.set_alternative("XY_35A");
  for (int n = 1; n <= 7; ++n) f.add("A.TXT", n, "tab", "tab " + std::to_string(n));
  f.add("B.TXT", 1, "tab", "tab in another file");
  f.add("A.TXT", 9, "blank-line", "another kind");
  f.add("A.TXT", 4, "gap", "a note");
  f.set_alternative("XY_40B");
  f.add("A.TXT", 1, "tab", "tab 1");  // met again, as in a file two alternatives read
  f.add("A.TXT", 2, "blank-line", "of the second alternative only");
  for (int n = 30; n > 5; --n) f.add("C.TXT", n, "tab", "tab");
  const check::Report r = f.report();
  EXPECT_EQ(r.total, 35);
  EXPECT_EQ(r.notes, 1);
  std::vector<std::string> lines;
  for (const check::Finding& x : r.findings) lines.push_back(x.text());
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "mirab65: warning: A.TXT:1: tab 1", "mirab65: warning: A.TXT:2: tab 2",
                       "mirab65: warning: A.TXT:3: tab 3",
                       "mirab65: warning: A.TXT: and 4 more like the one above in this file (lines 4, 5, 6, 7)",
                       "mirab65: warning: B.TXT:1: tab in another file", "mirab65: warning: A.TXT:9: another kind",
                       "mirab65: note: A.TXT:4: a note", "mirab65: warning: A.TXT:2: of the second alternative only",
                       "mirab65: warning: C.TXT:30: tab", "mirab65: warning: C.TXT:29: tab", "mirab65: warning: C.TXT:28: tab",
                       "mirab65: warning: C.TXT: and 22 more like the one above in this file (lines 6, 7, 8, 9, 10, 11, 12, "
                       "13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25 and 2 more lines)"}));
  EXPECT_EQ(r.in_file("A.TXT"), 9);
  EXPECT_EQ(r.in_file("B.TXT"), 1);
  // Every finding, none cut short, each with its level and its alternative: none for one that two
  // alternatives met.
  ASSERT_EQ(r.all.size(), 36u);
  EXPECT_EQ(r.all[0].alternative, "");
  EXPECT_EQ(r.all[1].alternative, "XY_35A");
  EXPECT_EQ(std::string(r.all[9].severity()), "note");
  EXPECT_EQ(r.all[10].alternative, "XY_40B");
  EXPECT_EQ(std::string(r.all[10].severity()), "warning");
}

TEST(RecordColumns, EachCheckOnASmallLayout) {
  const Layout layout("I4,2X,I3,I3,F5.1");  // columns 1-4, 7-9, 10-12, 13-17; 5-6 not read
  const check::RecordColumns columns({&layout}, "test record");
  struct Case {
    const char* line;
    const char* finding;  // "" for none
  };
  const Case cases[] = {
      {"   1   12 34  1.5", ""},
      {"   1   12 34  1.5   ", ""},  // blanks beyond the record
      {"   1   12 34", ""},           // a short line
      {"   1\t  12 34  1.5", "T.TXT:3: a tab in column 5, which no field reads"},
      {"   1 x 12 34  1.5", ""},          // what no field reads is judged against the file: FileShape
      {"   1   12 34  1.5 9", ""},        // text after the record is no finding
      {"   1  1 2 34  1.5", "T.TXT:3: columns 7-9 of the test record hold '1 2', one number with a blank inside"},
      {"   1  123456  1.5", "T.TXT:3: columns 7-9 and 10-12 run into each other ('123456')"},
  };
  for (const Case& c : cases) {
    check::Findings f;
    columns.check(f, Where{"T.TXT", 3}, c.line);
    const check::Report r = f.report();
    if (std::string(c.finding).empty()) {
      EXPECT_EQ(r.total, 0) << c.line << ": " << (r.findings.empty() ? "" : r.findings[0].text());
    } else {
      ASSERT_EQ(r.total, 1) << c.line;
      EXPECT_EQ(r.findings[0].text().rfind(std::string("mirab65: warning: ") + c.finding, 0), 0u) << r.findings[0].text();
    }
  }
  // A field that does not convert: the run's own words, and the place.
  check::Findings f;
  EXPECT_FALSE(columns.converts(f, Where{"T.TXT", 4}, "   1   1x 34  1.5"));
  EXPECT_TRUE(columns.converts(f, Where{"T.TXT", 5}, "  -1   12 34  1.5"));
  ASSERT_EQ(f.report().total, 1);
  EXPECT_EQ(f.report().findings[0].text(),
            "mirab65: warning: T.TXT:4: columns 7-9: ' 1x' is not a whole number: the run will stop here with this as its "
            "diagnostic (exit status 2)");
  // Two that do not: the run stops at the first; the second is told as one more to mend.
  check::Findings two;
  EXPECT_FALSE(columns.converts(two, Where{"T.TXT", 6}, "   1   1x 3y  1.5"));
  ASSERT_EQ(two.report().total, 2);
  EXPECT_NE(two.report().findings[0].text().find("columns 7-9: ' 1x' is not a whole number: the run will stop here"),
            std::string::npos);
  EXPECT_NE(two.report().findings[1].text().find("columns 10-12: ' 3y' is not a whole number: this field does not convert "
                                                 "either (the run stops at the one before)"),
            std::string::npos)
      << two.report().findings[1].text();
}

// A file judged by its lines: a wide record (its columns taken a block at a time), and more lines
// than a column's count holds between two tallies, so that "what the file's lines do" is counted
// right over the whole file.
TEST(FileShape, AFileOfManyWideLinesJudgedByItsOwnLines) {
  const Layout layout("I4,54X,2I6,F6.2,2X,I6");  // columns 1-4, 59-64, 65-70, 71-76, 79-84; 5-58, 77-78 not read
  const check::RecordColumns columns({&layout}, "test record");
  const std::string good = "   1" + std::string(54, ' ') + "    77   123  1.50      42";
  auto with = [&](size_t column, const std::string& text) {  // `text` from 1-based `column` on
    std::string l = good;
    l.replace(column - 1, text.size(), text);
    return l;
  };
  struct Case {
    const char* what;
    std::function<std::string(int)> line;  // line n (from 1) of 600
    int total;                              // findings
    const char* first;                      // the first, "" for none
  };
  const Case cases[] = {
      {"good lines", [&](int) { return good; }, 0, ""},
      {"a label where no field reads", [&](int) { return with(20, "LABEL 12"); }, 0, ""},
      {"a number left-aligned, and lines cut short inside a field",
       [&](int n) { return n % 2 ? with(79, "42    ") : good.substr(0, 82); }, 0, ""},
      {"a blank inside a number far into the line",
       [&](int n) { return n == 500 ? with(79, "  1 42") : good; }, 1,
       "T.TXT:500: columns 79-84 of the test record hold '  1 42', one number with a blank inside, which the run reads "
       "as 142"},
      {"a digit beside a field on half the lines: the file's convention",
       [&](int n) { return n % 2 ? with(77, "9") : good; }, 0, ""},
      {"a digit beside a field on fewer than half the lines: the file's convention too",
       [&](int n) { return n % 2 && n > 1 ? with(77, "9") : good; }, 0, ""},
      {"a code written full width, touching the field before, on one line in ten",
       [&](int n) { return n % 10 == 3 ? with(77, "12") : good; }, 0, ""},
      {"a line shifted one column to the right from column 60",
       [&](int n) { return n == 333 ? good.substr(0, 59) + " " + good.substr(59) : good; }, 2,
       "T.TXT:333: from columns 59-64 on, the line's characters stand 1 column to the right of where the file's other "
       "lines have them"},
      {"a line shifted two columns to the left from column 65",
       [&](int n) { return n == 123 ? good.substr(0, 64) + good.substr(66) + "  " : good; }, 1,
       "T.TXT:123: from columns 65-70 on, the line's characters stand 2 columns to the left of where the file's other "
       "lines have them"},
      {"a field left blank, where the file's lines fill it, and a digit beside it",
       [&](int n) { return n == 550 ? with(78, "9      ") : good; }, 1,
       "T.TXT:550: columns 79-84 (a whole number) are blank, where the file's other lines fill them, and column 78, "
       "which no field reads, holds '9'"},
      {"a digit after the record on one line", [&](int n) { return n == 300 ? good + "7" : good; }, 1,
       "T.TXT:300: the number of columns 79-84 (a whole number) runs on into column 85"},
      {"a point where the layout writes none", [&](int) { return with(71, " 1.500"); }, 0, ""},
      {"two numbers that run into each other far into the line",
       [&](int n) { return n == 450 ? with(59, "123456654321") : good; }, 1,
       "T.TXT:450: columns 59-64 and 65-70 run into each other ('123456654321')"},
      {"two numbers full width on every line: the file's way (a sector code before a zone number)",
       [&](int n) { return with(59, n % 3 ? "123456654321" : "123456    21"); }, 0, ""},
      {"two points in one number", [&](int n) { return n == 420 ? with(71, " 1.5.0") : good; }, 1,
       "T.TXT:420: columns 71-76: ' 1.5.0'"},
      {"a character that is no number far into the line",
       [&](int n) { return n == 400 ? with(71, "  1x50") : good; }, 1, "T.TXT:400: columns 71-76: '  1x50'"},
      {"a tab", [&](int n) { return n == 7 ? with(30, "\t") : good; }, 1, "T.TXT:7: a tab in column 30, which no field reads"},
  };
  for (const Case& c : cases) {
    check::Findings f;
    check::FileShape shape(columns);
    for (int n = 1; n <= 600; ++n) {
      const std::string line = c.line(n);
      shape.check_converts(f, Where{"T.TXT", n}, line);
    }
    shape.finish(f);
    const check::Report r = f.report();
    EXPECT_EQ(r.total, c.total) << c.what << ": " << (r.findings.empty() ? "" : r.findings[0].text());
    if (c.total > 0 && !r.findings.empty()) {
      EXPECT_TRUE(std::any_of(r.findings.begin(), r.findings.end(), [&](const check::Finding& x) {
        return x.text().rfind(std::string("mirab65: warning: ") + c.first, 0) == 0;
      })) << c.what << ": " << r.findings[0].text();
    }
  }
}

// A file two layouts read, their real fields overlapping: a point where one layout writes its
// point may be the second point of the other's field.
TEST(FileShape, TwoPointsInOneNumberWhereTwoLayoutsOverlap) {
  const Layout one("F6.0"), other("3X,F6.0");  // columns 1-6 and 4-9
  const check::RecordColumns both({&one, &other}, "test record");
  check::FileShape shape(both);
  check::Findings f;
  EXPECT_TRUE(shape.check_converts(f, Where{"T.TXT", 1}, "    1.234"));
  EXPECT_FALSE(shape.check_converts(f, Where{"T.TXT", 2}, "    1.23."));
  ASSERT_EQ(f.report().total, 1);
  EXPECT_EQ(f.report().findings[0].text().rfind("mirab65: warning: T.TXT:2: columns 4-9: ' 1.23.'", 0), 0u)
      << f.report().findings[0].text();
}

// A count far above the region's other zones: a note where the zone's ratios are ordinary, a
// warning where they are out of line with the region's or with the same zone's in another
// alternative of the area.
TEST(Counts, FarAboveTheRegionIsAWarningOnlyWhereTheZonesOwnFieldsDoNotFollow) {
  const std::filesystem::path dir = ".";
  Alternative alt;
  alt.AREA = "XY";
  alt.YRALT = "35A";
  alt.ZONESI = 20;
  const check::AltContext c{dir, alt, alternative_files("XY", "35A")};
  auto region = [](int big_hh, int big_persons, int big_vehicles = 0) {
    check::Zonal z;
    for (int zone = 1; zone <= 20; ++zone) {
      const int hh = zone == 7 ? big_hh : 100 + zone;
      const int persons = zone == 7 ? big_persons : 2 * hh;
      const int vehicles = zone == 7 && big_vehicles > 0 ? big_vehicles : hh;
      z.households.push_back({zone, zone, {hh, 0}, {vehicles, 0}, {hh, 0}, {persons, 0}, 0, zone});
    }
    return z;
  };
  const check::Zonal large = region(5000, 10000), low = region(5000, 5000), odd = region(5000, 2000);
  check::Zonal other = region(5000, 17500);  // the other alternative's zone 7: 3.5 persons a household
  // Dense housing planned with few vehicles: 0.3 a household against the region's 1, its persons
  // and workers a household ordinary.
  const check::Zonal transit = region(5000, 10000, 1500);
  struct Case {
    const char* what;
    const check::Zonal& zonal;
    std::vector<check::OtherHouseholds> others;
    const char* households;  // the kind of the finding of zone 7's households
    const char* vehicles;    // and of its vehicles, where they are far above the region's too
  };
  const Case cases[] = {
      {"a large zone, its ratios ordinary", large, {}, "large", "large"},
      {"its persons a household half the region's: still ordinary", low, {}, "large", "large"},
      {"its persons a household a fifth of the region's", odd, {}, "outlier", "large"},
      {"ordinary for the region, a third of its own in another alternative", low, {{"XY 40B", &other.households}},
       "outlier", "large"},
      {"few vehicles a household, its persons and workers ordinary", transit, {}, "large", "large"},
  };
  for (const Case& k : cases) {
    check::Findings f;
    check::check_counts(f, c, k.zonal, k.others);
    const check::Report r = f.report();
    ASSERT_FALSE(r.all.empty()) << k.what;
    for (const check::Finding& x : r.all) {
      if (x.message.find("0 households without children,") != std::string::npos)
        EXPECT_EQ(x.kind, k.households) << k.what << ": " << x.text();
      if (x.message.find(" vehicles of households without children,") != std::string::npos)
        EXPECT_EQ(x.kind, k.vehicles) << k.what << ": " << x.text();
    }
  }
}

// docs/messages.md lists every kind of finding with its level, as the checker gives it.
TEST(Findings, EveryKindIsListedWithItsLevelInTheMessagesDocument) {
  std::ifstream in(std::string(MIRAB65_SOURCE_DIR) + "/docs/messages.md");
  std::stringstream text;
  text << in.rdbuf();
  std::string row_of;
  for (const check::KindLevel& k : check::kinds()) {
    const std::string doc = text.str(), quoted = std::string("`") + k.kind + "`";
    size_t at = doc.find("| " + quoted);
    if (at == std::string::npos) at = doc.find(", " + quoted);
    ASSERT_NE(at, std::string::npos) << k.kind;
    const size_t end = doc.find('\n', at);
    const std::string row = doc.substr(at, end - at);
    EXPECT_NE(row.find(k.note ? "| note |" : "| warning |"), std::string::npos) << k.kind << ": " << row;
  }
}

}  // namespace
}  // namespace mirab65
