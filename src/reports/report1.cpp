// The first pages of an alternative's report file: the title page, the production, attraction
// and origin rates, the disaggregation curves and the special generators.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "record/sink.h"
#include "record/text.h"
#include "reports/reports.h"
#include "model/state.h"

namespace mirab65 {

namespace {

const std::string kFormFeed = "\f";

// The title page banner: BENTARO in block letters, each drawn with its own letter.
const char* const kLetters[7][9] = {
    {"BBBBBB ", "BB   BB", "BB   BB", "BB   BB", "BBBBBB ", "BB   BB", "BB   BB", "BB   BB", "BBBBBB "},
    {"EEEEEEE", "EE     ", "EE     ", "EE     ", "EEEEE  ", "EE     ", "EE     ", "EE     ", "EEEEEEE"},
    {"NN   NN", "NNN  NN", "NNN  NN", "NN N NN", "NN N NN", "NN  NNN", "NN  NNN", "NN   NN", "NN   NN"},
    {"TTTTTTT", "  TTT  ", "  TTT  ", "  TTT  ", "  TTT  ", "  TTT  ", "  TTT  ", "  TTT  ", "  TTT  "},
    {"  AAA  ", " AA AA ", "AA   AA", "AA   AA", "AAAAAAA", "AA   AA", "AA   AA", "AA   AA", "AA   AA"},
    {"RRRRRR ", "RR   RR", "RR   RR", "RR   RR", "RRRRRR ", "RR RR  ", "RR  RR ", "RR   RR", "RR   RR"},
    {" OOOOO ", "OO   OO", "OO   OO", "OO   OO", "OO   OO", "OO   OO", "OO   OO", "OO   OO", " OOOOO "},
};

// Takes a row from 0 to 8. Two leading blanks, seven letters of seven columns and six gaps of two
// give 2 + 49 + 12 = 63 characters, which are then padded to 65.
std::string banner_line(int row) {
  std::string s = "  ";
  for (int l = 0; l < 7; ++l) {
    if (l > 0) s += "  ";
    s += kLetters[l][row];
  }
  return pad(s, 65);
}

// Two groups of three numbers, hour:minute:second and month/day/year. The values in title_page
// have to be given in this order, separators included.
const Layout kClock("8X,I2,A1,I2,A1,I2,4X,I2,A1,I2,A1,I4");
const Layout kCode("A25,1X,A2");

void title_page(const Alternative& alt, LineSink& out) {
  out.write(kPageBreak, {kFormFeed});
  out.blank(5);
  for (int row = 0; row < 9; ++row) out.say({banner_line(row)});
  out.blank(3);
  // The clock is read once, so that the time and the date on the page belong to the same moment.
  // This line makes the page differ from run to run.
  platform::LocalTime t = platform::local_time();
  out.write(kClock, {t.hour, ":", t.minute, ":", t.second, t.month, "/", t.day, "/", t.year});
  out.blank();
  // YRALT holds the year in its first two characters and the scenario in the third: "25A" prints A
  // here and 25 below. It needs at least two characters, since substr throws when the start lies
  // past the end.
  out.write(kCode, {"        RUN - SCENARIO = ", alt.YRALT.substr(2, 1)});
  out.write(kCode, {"              YEAR     = ", alt.YRALT.substr(0, 2)});
  out.blank();
  out.say({"       ", alt.TITLE});
  out.blank(6);
  out.say({"          REGIONAL LIFE STYLE TRIP GENERATION MODEL"});
  out.blank(2);
  out.say({"                             DEVELOPED FOR "});
  out.blank(2);
  out.say({"    KORVANESTRA (QORVEX)"});
  out.blank(2);
  out.say({"                 VELMARA DEPARTMENT OF TRANSPORTATION"});
  out.blank(2);
  out.say({"                                  BY"});
  out.blank(2);
  out.say({"                         THE KELDROVAN GROUP"});
  out.blank();
  out.say({"                               UPDATED"});
  out.say({"                               May 2008"});
  out.blank();
  out.say({"                       USES AUTO OWNERSHIP DATA"});
  out.say({"                             WHEN PRESENT"});
  out.blank(2);
}

// ---------------------------------------------------------------------------------------------
// Production rates

const Layout kHotel("A25,F6.3");
// The 11X gap stands for the missing fourth column (7) plus the 4X of the person layout, so the
// rates with children start at column 43 in both: 10 + 21 + 11 = 42 and 10 + 28 + 4 = 42.
const Layout kWorkerRates("A10,3F7.3,11X,3F7.3");
const Layout kPersonRates("A10,4F7.3,4X,4F7.3");

// What differs between the rate blocks. The purpose number also selects the rate table and the row
// layout in purpose_block, so the two column headings have to suit it.
struct Block {
  int purpose;
  const char* heading;
  const char* columns1;
  const char* columns2;
};

const char* const kWorkers1 = "                      WORKERS                         WORKERS";
const char* const kWorkers2 = "              0      1      2+                0      1      2+       ";
const char* const kPersons1 = "                      PERSONS                         PERSONS";
const char* const kPersons2 = "              1      2      3      4+         1      2      3      4+";
// The headings of the later blocks are printed as they always were, although they do not line
// up with the rate columns.
const char* const kPersonsShort1 = "                      PERSONS  PERSONS";
const char* const kPersonsShort2 = "              1      2      3      4+         1 2      3      4+";
const char* const kWorkersShort1 = "                      WORKERS  WORKERS";
const char* const kWorkersShort2 = "              0      1      2+                0 1      2+       ";

// Purposes 1 and 7 carry worker headings because purpose_block prints their rates from PRATEW, by
// workers; the other blocks are printed from PRATEP, by persons.
const Block kHBW{1, "                 HOME BASED WORK", kWorkers1, kWorkers2};
const Block kHBSH{2, "                 HOME BASED SHOPPING", kPersons1, kPersons2};
const Block kHBSR{3, "                 HOME BASED SOCIAL-RECREATIONAL", kPersonsShort1, kPersonsShort2};
const Block kHBSCH{4, "                 HOME BASED SCHOOL", kPersonsShort1, kPersonsShort2};
const Block kHBUNV{5, "                 HOME BASED College/Univ", kPersonsShort1, kPersonsShort2};
const Block kHBO{6, "                 HOME BASED OTHER", kPersonsShort1, kPersonsShort2};
const Block kNHBW{7, "               NON HOME BASED WORK", kWorkersShort1, kWorkersShort2};
const Block kNHBO{8, "               NON HOME BASED OTHER", kPersonsShort1, kPersonsShort2};

// Writes one block of rates: heading, hotel rate, then a row for each auto class from 0 to 3+,
// with the rates of households without children on the left and with children on the right. A
// block takes 20 lines whatever its purpose, which the spacing in production_pages builds on.
void purpose_block(const RateTables& r, LineSink& out, const Block& b) {
  const int p = b.purpose;
  out.say({b.heading});
  if (p == 4 || p == 5) {
    // These five blank lines replace two blanks, the hotel line and two more blanks, so the block
    // keeps its height.
    out.blank(5);  // no hotel/motel rates for school and college trips
  } else {
    out.blank(2);
    out.write(kHotel, {"        HOTELS / MOTELS - ", r.HOTRAT(p)});
    out.blank(2);
  }
  out.say({"                 WITHOUT CHILDREN                 WITH CHILDREN"});
  out.blank(3);
  out.say({b.columns1});
  out.say({b.columns2});
  out.blank();
  for (int a = 0; a <= 3; ++a) {
    // The blank goes between rows only, none before the first or after the last; the caller adds
    // the space that follows a block.
    if (a > 0) out.blank();
    if (p == 1 || p == 7) {
      // The second index counts the cells row by row from 1: 3 * autos + worker column. Two autos
      // and the 2+ column give 3 * 2 + 3 = 9. The last index is 0 without children and 1 with.
      out.write(kWorkerRates, {kAutoLabels[a], r.PRATEW(p, 3 * a + 1, 0), r.PRATEW(p, 3 * a + 2, 0),
                             r.PRATEW(p, 3 * a + 3, 0), r.PRATEW(p, 3 * a + 1, 1), r.PRATEW(p, 3 * a + 2, 1),
                             r.PRATEW(p, 3 * a + 3, 1)});
    } else {
      std::vector<Value> v{kAutoLabels[a]};
      // The class without children has to be added first, since the layout tells the halves apart
      // only by position. The cell index is 4 * autos + persons: 3+ autos and 4+ persons give 4 *
      // 3 + 4 = 16.
      for (int k = 0; k <= 1; ++k)
        for (int n = 1; n <= 4; ++n) v.emplace_back(r.PRATEP(p, 4 * a + n, k));
      out.write(kPersonRates, v);
    }
  }
}

void page_header(LineSink& out) {
  out.write(kPageBreak, {kFormFeed});
  out.blank(2);
  out.say({"        TRIP PRODUCTION RATES"});
  out.blank(2);
}

const Layout kEnplanement("1X,A25,F10.3");

// Puts the eight blocks on three sections of 2, 2 and 4, each opened by page_header. The remaining
// purposes have no block: the airport has the single rate ENPRAT, and the trucks are referred to
// the attraction page, which REPORT1 writes next.
void production_pages(const RateTables& r, LineSink& out) {
  page_header(out);
  purpose_block(r, out, kHBW);
  out.blank(6);
  purpose_block(r, out, kHBSH);
  out.blank(2);

  page_header(out);
  purpose_block(r, out, kHBSR);
  out.blank(6);
  purpose_block(r, out, kHBSCH);
  out.blank(2);

  page_header(out);
  purpose_block(r, out, kHBUNV);
  out.blank(4);
  purpose_block(r, out, kHBO);
  out.blank(4);
  purpose_block(r, out, kNHBW);
  out.blank(4);
  purpose_block(r, out, kNHBO);
  out.blank();
  out.say({"  NOTE: ABOVE NHBW & NHBO PRODUCTION RATES USED ONLY CALCULATE CONTROL TOTALS"});
  out.blank(3);
  out.say({"                    AIRPORTS"});
  out.blank();
  out.write(kEnplanement, {"TRIPS PER ENPLANEMENT = ", r.ENPRAT});
  out.blank(4);
  out.say({"TRUCK PRODUCTION RATES EQUAL ATTRACTION RATES"});
  out.say({"LOOK BELOW FOR THESE VALUES."});
  out.blank(2);
}

// ---------------------------------------------------------------------------------------------
// Attraction and origin rates

const Layout kRateLine("A11,I4,7F8.3");
// Indexed by purpose number, so the entry for 0 is an empty filler. The labels are eleven
// characters wide, like the A11 field of kRateLine.
const char* const kPurposeLabels[kPurposeSlots] = {"",           "   HBW     ", "   HBSHOP  ", "   HBSR    ", "   HBSCH   ",
                                        "   HBUNV   ", "   HBO     ", "   NHBW    ", "   NHBO    ", "   AIRPORT ",
                                        "   4Tire   ", "   (SU)    ", "   COMB    "};

// One line for purpose p in area type t. The table is indexed by purpose, variable and area type,
// and the seven variables run across the line; ARATE and ORATE share this shape.
void rate_line(LineSink& out, const Table<float, 3>& rates, int p, int t) {
  std::vector<Value> v{kPurposeLabels[p], t};
  for (int var = 1; var <= 7; ++var) v.emplace_back(rates(p, var, t));
  out.write(kRateLine, v);
}

void attraction_page(const RateTables& r, LineSink& out) {
  out.write(kPageBreak, {kFormFeed});
  out.blank(3);
  out.say({"        TRIP ATTRACTION RATES"});
  out.blank(2);
  out.say({"   TRIP          <------- EMPLOYMENT -------->", "            Occ"});
  out.say({"   PURPOSE AT    INDUS   COMME   SERVI   TOTAL  SCHOOL   DWELL Occ H/M"});
  out.say({"                 TRIAL   RCIAL   CE     UNITS   UNITS"});
  out.blank();
  // Area type 0 is not listed.
  for (int t = 1; t <= 5; ++t)
    for (int p = 1; p <= kPurposes; ++p) rate_line(out, r.ARATE, p, t);
  out.blank();
  out.say({" ----------- NHB ORIGIN ALLOCATIONS --------------"});
  out.blank();
  // Origin rates are listed only for the non-home-based purposes 7 and 8, again by area type,
  // which gives ten lines.
  for (int t = 1; t <= 5; ++t) {
    rate_line(out, r.ORATE, 7, t);
    rate_line(out, r.ORATE, 8, t);
  }
  out.blank(2);
}

// ---------------------------------------------------------------------------------------------
// Curves

const Layout kAverage("A42,F7.5");
// A cubic in A with the constant term first. Coefficients 0.5, 0.2, 0 and 0 read as 0.5 + 0.2 A,
// which is 0.8 at A = 1.5.
const Layout kCurveLine("5X,A8,F6.4,A5,F6.4,A7,F6.4,A10,F6.4,A6");

// Describes one section of curves. The tables are held by pointer and belong to the RateTables
// given to curve_page, so a Family must not be kept longer than they are. The two-element arrays
// are indexed by class: 0 without children, 1 with.
struct Family {
  const char* title;
  const char* prefix;
  const Table<float, 3>* curves;
  const Table<float, 1>* averages;
  int first_curve;
  const char* average_text[2];
  int blanks[2];
};

// Writes both household classes of a family, each with its average, the A of the formulas, and
// then its four curves.
void family_section(LineSink& out, const Family& f) {
  out.say({f.title});
  out.blank();
  for (int k = 0; k <= 1; ++k) {
    if (k == 1) out.blank(2);
    out.say({k == 0 ? "WITHOUT CHILDREN        " : "WITH CHILDREN        "});
    out.blank(f.blanks[k]);
    out.write(kAverage, {f.average_text[k], (*f.averages)(k)});
    out.blank();
    // The four curves are numbered from first_curve: 0 to 3 for vehicles and workers, 1 to 4 for
    // persons. The number is both the table index and part of the printed name.
    for (int n = f.first_curve; n < f.first_curve + 4; ++n) {
      const Table<float, 3>& c = *f.curves;
      // Prefix, one digit and " = (" make 3 + 1 + 4 = 8 characters, exactly the A8 field of
      // kCurveLine. A longer prefix or a two-digit number would not fit.
      std::string name = std::string(f.prefix) + std::to_string(n) + " = (";
      out.write(kCurveLine, {name, c(k, n, 1), ") + (", c(k, n, 2), ")xA + (", c(k, n, 3), ")xA**2 + (", c(k, n, 4),
                             ")xA**3"});
    }
  }
}

void curve_page(const RateTables& r, LineSink& out) {
  out.write(kPageBreak, {kFormFeed});
  out.blank(2);
  family_section(out, {"VEHICLE DISAGGREGATION CURVES",
                       "VEH",
                       &r.VEHCV,
                       &r.AVGV,
                       0,
                       {"    A = AVG. NO. OF VEH IN NON CHILD HH - ", "    A = AVG. NO. OF VEH IN W/ CHILD HH - "},
                       {2, 2}});
  out.blank(4);
  family_section(out, {"PERSON DISAGGREGATION CURVES",
                       "PER",
                       &r.PERCV,
                       &r.AVGP,
                       1,
                       {"   A = AVG NO OF PERSON IN NON CHILD HH - ", "   A = AVG NO OF PERSON IN W/ CHILD HH - "},
                       {2, 1}});
  out.blank(4);
  family_section(out, {"WORKERS DISAGGREGATION CURVES",
                       "WRK",
                       &r.WRKCV,
                       &r.AVGW,
                       0,
                       {"   A = AVG NO OF WRKRS  IN NON CHILD HH - ", "   A = AVG NO OF WRKRS  IN W/ CHILD HH - "},
                       {1, 1}});
}

// ---------------------------------------------------------------------------------------------
// Special generators

const Layout kGeneratorLine("I4,2X,A16,1X,A1,1X,A1,I7,12I5,3I6,I8,2I7");
// The single quotes are part of the layout: the heading is literal text inside it, and is
// therefore written with an empty list of values.
const Layout kHeading1(
    "'                                 <------------PERCENTAGE-------------------------------><---EMPLOYMENT--->"
    "  SCHOOL     HH    H/M'");
const Layout kHeading2(
    "'ZONE    COMMENT        P/A  TRIPS  HBW HBSH HBSR HBSH HBUN  HBO NHBW NHBO AIRP 4TIR   SU COMB   TOT  COMM  SERV"
    "  ENROLL'");

// Lists the used entries of the generator table, where an entry with 0 in item 0 is empty and is
// skipped. Gaps in the table do no harm, since headings follow the count of listed lines and not
// the index n. With no used entry the page holds only the form feed and a blank line.
void generator_listing(const SpgenTables& g, LineSink& out) {
  out.write(kPageBreak, {kFormFeed});
  int listed = 0;
  for (int n = 1; n <= MAXSPGEN; ++n) {
    if (g.SPGEN(n, 0) == 0) continue;
    ++listed;
    // True for the 1st, 51st and 101st listed generator, so the heading comes before each group of
    // 50. No form feed is written for the repeats.
    if (listed % 50 == 1) {
      out.blank(3);
      out.say({"------- ZDATA3B (SPECIAL GENERATORS) -------"});
      out.blank(2);
      out.write(kHeading1, {});
      out.write(kHeading2, {});
      out.blank();
    }
    // The two flags are single characters in the table with no terminator of their own, so each
    // view is given the length 1. The views point into g, which outlives v.
    std::vector<Value> v{g.SPGEN(n, 0), g.SPGENC(n), std::string_view(&g.SPGENFL(n, 1), 1),
                         std::string_view(&g.SPGENFL(n, 2), 1)};
    // The 19 items fill the rest of the layout in order: I7 for the trips, 12I5 for the
    // percentages, 3I6 for employment, I8 for enrollment and 2I7 for the last two columns.
    for (int item = 1; item <= 19; ++item) v.emplace_back(g.SPGEN(n, item));
    out.write(kGeneratorLine, v);
  }
  out.blank();
}

}  // namespace

// The order of the calls is the order of the pages. Each section writes its own form feed first,
// so none depends on how the one before it ended, but the production pages send the reader "below"
// for truck rates and so must precede the attraction page.
void REPORT1(const State& s, LineSink& out) {
  title_page(s.alt, out);
  production_pages(s.rates, out);
  attraction_page(s.rates, out);
  curve_page(s.rates, out);
  generator_listing(s.spgen, out);
}

}  // namespace mirab65
