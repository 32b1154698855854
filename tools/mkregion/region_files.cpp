// The region's reference-zone, special generator, rate, school and station files.
#include "region.h"

namespace mkregion {

// The reference-zone household file: every reference zone in two to four records, split by
// children class and persons; some numbers carry a part letter in column 30. A regional total
// record numbered above 9000 stands in the middle of the file.
void Region::reference_file() {
  // Records are held in memory because shuffling and inserting the total both need the whole list
  // before anything is written.
  struct Rec {
    int ref;
    std::string line;
  };
  std::vector<Rec> records;
  records.reserve(static_cast<size_t>(o_.refzones) * 3);
  // Positions count from 1, so index 0 stays unused here and in counts.
  std::vector<long long> total(177, 0);
  HouseholdTable t;
  for (int r = 1; r <= o_.refzones; ++r) {
    household_table(refs_[static_cast<size_t>(r)], t);
    const int parts = rng_.range(2, 4);
    // Reference zones 3, 10, 17 and so on carry the letter. Four digits and a letter take the same
    // five columns as the plain number, so the counts start in the same column either way.
    const bool lettered = r % 7 == 3;
    for (int part = 0; part < parts; ++part) {
      long long counts[177] = {};
      for (int c = 0; c <= 1; ++c)
        for (int p = 1; p <= 5; ++p) {
          if (!in_part(parts, part, c, p)) continue;
          for (int a = 0; a < 4; ++a)
            for (int w = 0; w < 4; ++w) {
              int k = position(c, p, a, w);
              // Position 0 marks a cell with no place in the record. Each cell is rounded by
              // itself, so a zone's counts can add up to slightly more or less than its
              // households.
              if (k) counts[k] += std::llround(t[c][p][a][w]);
            }
        }
      std::string s;
      s.reserve(1792);
      char label[32];
      std::snprintf(label, sizeof label, "REF %04d PART %c", r, 'A' + part);
      A(s, 25, label);
      if (lettered) {
        I(s, 4, r);
        s += static_cast<char>('A' + part);
      } else {
        I(s, 5, r);
      }
      for (int k = 1; k <= 176; ++k) {
        I(s, 10, counts[k]);
        // Adding the rounded counts makes the total record agree exactly with the records written.
        total[static_cast<size_t>(k)] += counts[k];
      }
      records.push_back({r, std::move(s)});
    }
  }
  if (o_.unsorted) {
    // Swaps each record, from the last down, with one at or before it, so the parts of a reference
    // zone may end up far apart.
    for (size_t n = records.size(); n > 1; --n) std::swap(records[n - 1], records[rng_.next() % n]);
  }
  std::string s;
  A(s, 25, "XY REGION TOTAL (CHECK)");
  I(s, 5, 9999);
  for (int k = 1; k <= 176; ++k) I(s, 10, total[static_cast<size_t>(k)]);
  // Inserted after the shuffle so that it stays in the middle. Reference numbers end at 4000, so
  // 9999 cannot clash with one, and with at least two records the total is never first or last.
  records.insert(records.begin() + static_cast<long>(records.size() / 2), Rec{9999, s});

  TextFile f(o_.dir, "STP60XY.SYN");
  f.reserve(records.size() * 1792);
  for (const Rec& r : records) f.line(r.line);
}

// Special generators of every kind, about one per 25 zones; subtractions stay small beside
// what their host zone has, so no trip end goes below zero.
void Region::generators() {
  //                                 HBW HBSH HBSR HBSCH HBUNV HBO NHBW NHBO AIRP 4T SU COMB
  static const int convention[12] = {5, 5, 30, 0, 0, 20, 15, 25, 0, 0, 0, 0};
  static const int retirement[12] = {70, 0, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0};
  static const int base[12] = {38, 10, 12, 0, 0, 22, 8, 10, 0, 4, 3, 3};
  static const int college[12] = {0, 0, 0, 0, 70, 0, 10, 20, 0, 0, 0, 0};
  static const int hospital[12] = {30, 0, 0, 0, 0, 30, 15, 25, 0, 0, 0, 0};
  static const int academy[12] = {0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0};
  struct Kind {
    const char* flags;
    const int* percent;
    const char* name;
  };
  // Taken in turn by generator number. The first six are in every region, since at least six
  // generators are written; the lower-case flags start with the seventh, which needs 175 zones
  // (175 / 25 = 7).
  static const Kind kinds[] = {{"P+", convention, "CONVENTION CENTRE"}, {"P-", retirement, "RETIREMENT HOMES"},
                               {"PT", base, "MILITARY BASE"},           {"A+", hospital, "MEDICAL CENTRE"},
                               {"A-", academy, "ACADEMY CUTBACK"},      {"AT", college, "STATE COLLEGE"},
                               {"p+", convention, "EXHIBITION HALL"},   {"a+", hospital, "CLINIC"},
                               {"Pt", base, "TRAINING CAMP"}};
  std::vector<int> with_households, with_school;
  for (int z = 1; z <= N(); ++z) {
    const Zone& zn = zones_[static_cast<size_t>(z)];
    if (zn.hh0c + zn.hhwc >= 200) with_households.push_back(z);
    if (zn.enr1 > 0) with_school.push_back(z);
  }
  // Keeps the list from being empty, since the host is drawn modulo its size. The school list
  // needs no such step because make_zones leaves at least one zone with enr1 above zero.
  if (with_households.empty()) with_households.push_back(1);
  // Used to cap the trips of each generator below. With 1200 households and 6 generators the cap
  // is 1200 / (4 * 6) = 50 trips each.
  long long households = 0;
  for (int z = 1; z <= N(); ++z) households += zones_[static_cast<size_t>(z)].hh0c + zones_[static_cast<size_t>(z)].hhwc;

  TextFile f(o_.dir, "ZDATA3B.35A");
  f.line("C XY SYNTHETIC REGION SPECIAL GENERATORS - 2035 ALTERNATIVE A");
  f.line("C   ZONE/FLAGS/TRIPS/PERCENT BY PURPOSE/EMP TOT,COM,SER/ENROLL/DU/HM/NAME");
  const int count = std::min(4998, std::max(6, N() / 25));
  for (int g = 0; g < count; ++g) {
    const Kind& k = kinds[g % 9];
    // A string, so that the comparisons below look at the characters and not at pointers. They
    // tell upper from lower case: p+ gets no hm, while PT and Pt both get du.
    const std::string flags = k.flags;
    int host, trips, emp[3] = {0, 0, 0}, enroll = 0, du = 0, hm = 0;
    if (flags == "A-") {
      host = with_school[rng_.next() % with_school.size()];
      trips = std::max(1, zones_[static_cast<size_t>(host)].enr1 / 20);
    } else {
      host = with_households[rng_.next() % with_households.size()];
      const Zone& zn = zones_[static_cast<size_t>(host)];
      if (flags == "P-") {
        trips = rng_.range(10, 80);
        // A subtraction takes no more dwellings or service jobs than its host zone has. Total and
        // service employment are equal because the commercial part stays zero.
        du = std::min(zn.hh0c, rng_.range(20, 150));
        emp[0] = emp[2] = std::min(zn.eser, rng_.range(5, 40));
      } else {
        trips = rng_.range(300, 6000);
        emp[0] = rng_.range(0, 400);
        emp[1] = rng_.range(0, emp[0] / 4);
        // Service takes what commercial leaves, so the two add up to the total.
        emp[2] = emp[0] - emp[1];
        if (flags == "AT") enroll = rng_.range(500, 4000);
        if (flags == "PT" || flags == "Pt") du = rng_.range(0, 400);
        // P+ comes at g = 0, 9, 18 and so on, so the even test picks every other one of them.
        if (flags == "P+" && g % 2 == 0) hm = rng_.range(0, 80);
      }
    }
    // In a small region the generators' trips stay small beside what the region's households
    // make, so that no balance factor turns negative (a region of a few zones holds a few
    // hundred households and six generators).
    trips = std::min(trips, std::max(1, static_cast<int>(households / (4 * count))));
    std::string s = "3   ";
    I(s, 4, host);
    s += flags;
    I(s, 6, trips);
    const int* percent = k.percent;
    int given[12];
    // rounded() takes its length from an array type, which the pointer in Kind no longer has.
    std::copy(percent, percent + 12, given);
    for (int v : rounded(given)) I(s, 3, v);
    for (int v : {emp[0], emp[1], emp[2], enroll, du, hm}) I(s, 5, v);
    char name[32];
    std::snprintf(name, sizeof name, "%s %d", k.name, g + 1);
    A(s, 25, name);
    f.line(s);
    if (g == count / 2) f.line("c a comment among the generators");
  }
  f.line("c airport: daily enplanements");
  // A region of one zone would give 0 here, so the clamp puts the airport in zone 1.
  int airport = std::clamp(N() / 2, 1, N());
  std::string s = "A   ";
  I(s, 4, airport);
  I(s, 8, 1000 + 2 * N());
  f.line(s);
  s = "3   ";
  I(s, 4, 0);
  s += "  ";
  I(s, 6, 0);
  // Twelve percentages three wide and six numbers five wide, as on the generator lines, so the
  // name starts in the same column.
  for (int p = 0; p < 18; ++p) I(s, p < 12 ? 3 : 5, 0);
  A(s, 25, "END OF GENERATORS");
  f.line(s);
  f.line("3      1P+  5000  0  0 60  0  0 10  0 30  0  0  0  0    0    0    0    0    0    0STADIUM - NOT YET OPEN");
}

void Region::rates() {
  // The included file supplies the string literal that initializes this array, so the rate text is
  // built into the program.
  static const char kRates[] =
#include "rates.inc"
      ;
  TextFile f(o_.dir, "GRATEBXY.SYN");
  std::string_view text(kRates);
  while (!text.empty()) {
    size_t nl = text.find('\n');
    f.line(text.substr(0, nl));
    // The last line may lack a newline. Without the npos case nl + 1 would wrap to 0, nothing
    // would be removed and the loop would not end.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  }
}

void Region::school_file() {
  TextFile f(o_.dir, "SCHOOL.35A");
  for (int z = 1; z <= N(); ++z) {
    const Zone& zn = zones_[static_cast<size_t>(z)];
    std::string s;
    I(s, 4, z);
    // Every zone has a designated school of each type, but roll is above zero only in the zones
    // where a school stands.
    for (int t = 0; t < 3; ++t) I(s, 6, zn.desg[t]);
    for (int t = 0; t < 3; ++t) I(s, 6, zn.roll[t]);
    I(s, 6, zn.enr1);
    I(s, 6, zn.enr2);
    for (int t = 0; t < 3; ++t) F(s, 6, 2, zn.tpstud[t]);
    F(s, 6, 2, zn.rs1);
    F(s, 6, 2, zn.rs2);
    // Nine characters are added with or without a code, so the digit after them keeps its column.
    s += coded() ? code(9) : std::string(9, ' ');  // a district code, full width against the last rate
    I(s, 1, 1);
    f.line(s);
  }
}

void Region::station_file() {
  static const int ext_p[12] = {24, 7, 9, 0, 2, 15, 11, 18, 1, 6, 4, 3};
  static const int ext_a[12] = {28, 8, 8, 0, 1, 14, 10, 17, 1, 6, 4, 3};
  static const char* roads[] = {"US", "STATE ROUTE", "INTERSTATE", "COUNTY ROAD"};
  static const char* ways[] = {"NORTH", "EAST", "SOUTH", "WEST"};
  TextFile f(o_.dir, "ZDATA4B.35A");
  f.line("C XY EXTERNAL STATIONS 2035");
  f.line("C ZONE PRODS <-PCT BY PURPOSE 1-12--> ATTRS <-PCT BY PURPOSE 1-12--> URB HBW 0 1 2+ OTH 0 1 2+ ROAD");
  for (int n = 0; n < o_.stations; ++n) {
    // Stations are numbered on from the internal zones: with 100 zones the first is 101.
    const int z = N() + 1 + n;
    std::string s = "4   ";
    I(s, 4, z);
    const int tp = rng_.range(300, 30000);
    I(s, 6, tp);
    // Any rounding draws from extra_, so the trips and the other draws from rng_ are the same with
    // or without --rounded.
    for (int v : rounded(ext_p)) I(s, 3, v);
    // Attractions stay within a tenth of productions: 3000 trips give 2700 to 3300.
    I(s, 6, std::max(0, tp + rng_.range(-tp / 10, tp / 10)));
    for (int v : rounded(ext_a)) I(s, 3, v);
    I(s, 3, rng_.chance(0.3) ? 1 : 0);
    for (int pair = 0; pair < 2; ++pair) {
      int zero = rng_.range(1, 6), one = rng_.range(14, 30);
      // Each triple adds up to 100, or to 99 to 101 with --rounded. The rest is at least 63, so it
      // cannot turn negative.
      const int rest = 100 - zero - one + (o_.rounded ? extra_.range(-1, 1) : 0);
      for (int v : {zero, one, rest}) I(s, 3, v);
    }
    char name[40];
    // The road type changes with each station and the direction after every four. Station n = 5
    // becomes STATE ROUTE 36 EAST.
    std::snprintf(name, sizeof name, "  %s %d %s", roads[n % 4], 1 + (n * 7) % 95, ways[(n / 4) % 4]);
    A(s, 27, name);
    f.line(s);
  }
}

}  // namespace mkregion
