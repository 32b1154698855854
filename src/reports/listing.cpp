// The production and attraction listing: zone pages and the urban summaries with their notes.
// Every value of a purpose stands in the same columns: zone lines in six-column fields, totals
// in twelve-column fields staggered over two lines.
#include <vector>

#include "model/balance_tables.h"
#include "record/sink.h"
#include "reports/reports.h"
#include "model/pass_tables.h"

namespace mirab65 {

namespace {

const Layout kTitle("A41,A36");
const Layout kPurposeHeading("A42,A35");
// Purpose k ends at column 5 + 6k: 11 for purpose 1, 77 for purpose 12. The purpose heading and
// the total layouts below keep to the same columns, so a changed width here has to be carried into
// them.
const Layout kZoneLine("I4,1X,12I6");
const Layout kEven("A5,12I12");   // purposes 2, 4, 6, 8, 10, 12
// I11 ends purpose 1 at column 11 and each I12 then moves on by two purposes, so purpose 3 ends at
// 23, as on a zone line. kEven does the same from its five-column label, with purpose 2 ending at
// 17.
const Layout kOdd("I11,6I12");    // purposes 1, 3, 5, 7, 9, 11
// The label takes three of the eleven columns up to purpose 1, which leaves I8 for the value: 3 +
// 8 = 11.
const Layout kGen("A3,I8,6I12");  // purposes 1, 3, 5, 7, 9, 11 after "GEN"

void purposes(LineSink& out) {
  out.write(kPurposeHeading, {"        HBW  HBSH  HBSR HBSCH HBUNV   HBO ", " NHBW  NHBO  AIRP 4Tire    SU  COMB"});
}

// The text in left stops in mid-word, at PRODU or ATTRA, and the fixed right part completes it
// with CTIONS, so both listings share one right half.
void heading(LineSink& out, const char* title, const char* left) {
  out.write(kPageBreak, {"\f"});
  out.blank();
  out.say({title});
  out.blank();
  out.write(kTitle, {left, "CTIONS ---------------------------->"});
  purposes(out);
  out.blank();
}

int trunc_total(double v) { return whole(v, "a listed total"); }

// The two staggered total lines of a table of 12 values.
template <typename Get>
void totals(LineSink& out, const char* label, Get get) {
  // get maps a purpose number to the value to print. The even purposes go first because their line
  // has five free columns for the label; the odd line starts too far left for one of that width.
  out.write(kEven, {label, get(2), get(4), get(6), get(8), get(10), get(12)});
  out.write(kOdd, {get(1), get(3), get(5), get(7), get(9), get(11)});
}

// The label is split over the two lines, SPEC above GEN, and so needs kGen instead of kOdd for the
// second one.
template <typename Get>
void generator_totals(LineSink& out, Get get) {
  out.write(kEven, {"SPEC ", get(2), get(4), get(6), get(8), get(10), get(12)});
  out.write(kGen, {"GEN", get(1), get(3), get(5), get(7), get(9), get(11)});
}

}  // namespace

void production_heading(LineSink& out) {
  heading(out, "                 PRODUCTIONS BY ZONE", "ZONE <----------------------------- PRODU");
}

void attraction_heading(LineSink& out) {
  heading(out, "                 ATTRACTIONS BY ZONE", "ZONE <----------------------------- ATTRA");
}

void zone_line(LineSink& out, int zone, const int (&v)[kPurposeSlots]) {
  out.write(kZoneLine, {zone, v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12]});
}

// It opens with blank lines and not with a form feed, so it follows on the page that is already
// open; the form feed comes at its end.
void production_summary(const BalanceTables& b, const PassTables& t, LineSink& out) {
  out.blank(2);
  out.write(kTitle, {"----------------------- URBAN PRODU", "CTION SUMMARY ----------------------------"});
  purposes(out);
  out.blank();
  totals(out, "TOTAL", [&](int k) { return b.ITOTP(k); });
  out.blank();
  // PTOT(4) ends at column 10 + 7 + 12 = 29, under purpose 4, and SORI(1) at 29 + 6 + 12 = 47,
  // under purpose 7.
  out.write(Layout("A10,7X,I12,6X,4I12"),
            {"UNADJUSTED", trunc_total(b.PTOT(4)), trunc_total(t.SORI(1))});
  // The extra 6X moves both values one purpose to the right of the line above: they end at columns
  // 35 and 53, under purposes 5 and 8.
  out.write(Layout("A10,7X,6X,I12,6X,4I12"), {"TOTALS    ", trunc_total(b.PTOT(5)), trunc_total(t.SORI(2))});
  out.blank();
  // Percent of all productions, rounded half up; all totals 0 gives 0 percent.
  long long sum = 0;
  for (int k = 1; k <= kPurposes; ++k) sum += b.ITOTP(k);
  const double F = sum != 0 ? 100.0 / static_cast<double>(sum) : 0.0;
  std::vector<Value> pcnt{"PCNT"};
  for (int k = 1; k <= kPurposes; ++k) {
    // With a sum of 800 and a purpose total of 100, F is 0.125 and the value is 12.5 + 0.5 = 13.
    // Each purpose is rounded by itself, so the line need not add up to 100: three equal shares
    // print as 33 each.
    float PCTP = static_cast<float>(static_cast<double>(b.ITOTP(k)) * F + 0.5);
    pcnt.emplace_back(whole(PCTP, "a percentage"));
    pcnt.emplace_back("%");
  }
  out.write(Layout("A4,12(I5,A1)"), pcnt);
  // 14 + 26 columns are skipped so that the two factors end at 46 and 52, one column left of the
  // NHBW and NHBO values.
  out.write(Layout("A14,26X,7F6.3"), {"BALANCE FACTOR", b.BALFO(1), b.BALFO(2)});
  out.blank();
  generator_totals(out, [&](int k) { return trunc_total(b.GENY(k)); });
  out.blank(2);
  out.say({"Balance factors include neither special ", "generators nor external stations"});
  out.write(kPageBreak, {"\f"});
}

void attraction_summary(const BalanceTables& b, LineSink& out) {
  out.blank(2);
  out.write(kTitle, {"----------------------- URBAN ATTRA", "CTION SUMMARY ----------------------------"});
  purposes(out);
  out.blank();
  out.say({"[See Notes 1 and 7 for explanation of TOTAL]"});
  totals(out, "TOTAL", [&](int k) { return trunc_total(b.TOTAI(k)); });
  out.blank();
  // The values end at columns 17, 47 and 59, under purposes 2, 7 and 9. The next line fills in
  // purposes 1, 3, 6 and 8 at columns 11, 23, 41 and 53, so the index of ATOT is not a purpose
  // number.
  out.write(Layout("A10,I7,18X,4I12"),
            {"UNADJUSTED", trunc_total(b.ATOT(2)), trunc_total(b.ATOT(7)), trunc_total(b.ATOT(9))});
  out.write(Layout("A3,I8,I12,6X,4I12"),
            {"TOT", trunc_total(b.ATOT(1)), trunc_total(b.ATOT(3)), trunc_total(b.ATOT(6)), trunc_total(b.ATOT(8))});
  out.blank();
  // The school and college factors are production factors and are not shown here.
  out.write(Layout("A14,/,5X,3F6.3,12X,7F6.3"), {"BALANCE FACTOR", b.BALF(1), b.BALF(2), b.BALF(3), b.BALF(6), b.BALF(7),
                                                 b.BALF(8), b.BALF(9), b.BALF(10), b.BALF(11), b.BALF(12)});
  out.blank();
  generator_totals(out, [&](int k) { return trunc_total(b.GENX(k)); });
  out.blank();
  out.say({"NOTES:"});
  out.say({"1. HBW, HBSHP, HBSR, HBO and AIRPORT ATTRACTIONS"});
  out.say({"   ARE NOT ADJUSTED TO PRODUCTIONS"});
  out.say({"2. PRODS AND ATTRS FILE CONTAINS ONLY PRIVATE ", "HBSCH and College-Univ TRIPS"});
  out.say({"3. PRIVATE HBSCH and College-Univ PRODUCTIONS ", "ADJUSTED TO ATTRACTIONS"});
  out.say({"   PRIVATE HBSCH or HBUniv ATTRACTIONS =  ", "ENROLLMENT x(Rate in GRATESB.SYN)"});
  out.say({"   UNLESS OVERRIDEN BY A ZONAL RATE IN THE", " SCHOOL FILE"});
  out.say({"4. DISTRICT-ASSIGNED PUBLIC SCHOOL TRIPS BALANCED"});
  out.say({"   TO ATTRACTIONS AND WRITTEN TO THE SCHOOL", " TRIP TABLE"});
  out.say({"   PUBLIC HBSCH ATTRACTIONS = ENROLLMENT x", " (Rate in GRATESB.SYN)"});
  out.say({"   UNLESS OVERRIDEN BY A ZONAL RATE IN THE", " SCHOOL FILE"});
  out.say({"5. Balance factors include neither special", " generators nor external stations"});
  out.say({"6. NO ADJUSTMENT NECESSARY FOR TRUCKS AS ", "PRODUCTION = ATTRACTION"});
  out.say({"7. TOTALs of Purposes 4(school), 5 (Col-Univ),", " 7(NHBW)"});
  out.say({"   AND 8(NHBO) are adjusted totals. "});
  out.say({"   All others purposes are unadjusted totals."});
  out.write(kPageBreak, {"\f"});
}

}  // namespace mirab65
