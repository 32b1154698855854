// Balancing: regional balance factors, the whole-number productions and attractions of every
// zone, the production and attraction files, and the listing of both in the report.
#include "control/control.h"
#include "balance/balance.h"
#include "record/input_file.h"
#include "record/sink.h"
#include "reports/reports.h"
#include "model/state.h"

namespace mirab65 {

namespace {

// Both files: "GP" or "GA", zone, record number, up to ten purposes.
const Layout kTripEnds("A2,I5,A3,10I7");
const Layout kNegativeProductions(
    "' *** FATAL ERROR, ZONE ',I4,' PURP ',I2,' Negative productions, check subtraction ','special generators'");
const Layout kNegativeAttractions(
    "' *** FATAL ERROR, ZONE ',I4,' PURP ',I2,' Negative attractions, check subtraction ','special generators'");

// Whole trips: add 0.5 and drop the fraction.
int whole_trips(double x) { return whole(x + 0.5, "a balanced trip end"); }

// BALATTR of the profile: the value after the last BALATTR key, 0 when there is none.
int read_balattr(InputFile& profile) {
  int balattr = 0;
  scan_keys(profile, "BALATTR ", layouts::balattr, [&](const Record& rec) { balattr = rec.i(0); });
  return balattr;
}

// Sums over the internal zones and the balance factors of every purpose.
void balance_factors(int ZONESI, const PassTables& t, BalanceTables& b, LineSink& con) {
  for (int p = 1; p <= kPurposes; ++p) {
    double suna = 0, genx = 0, geny = 0;
    for (int z = 1; z <= ZONESI; ++z) {
      suna += t.UNA(z, p);
      genx += t.GENA(z, p);
      geny += t.GENP(z, p);
    }
    b.SUNA(p) = suna;
    b.GENX(p) = genx;
    b.GENY(p) = geny;
    b.TOTAI(p) = 0;
    b.PTOT(p) = t.TOTP(p);
    b.ATOT(p) = t.TOTA(p);
    b.ITOTP(p) = 0;
    b.ITOTA(p) = 0;
    if (p == 7 || p == 8) {
      const int n = p - 6;
      b.BALFO(n) = t.SORI(n) > 0.001 ? (t.TOTP(p) - b.GENX(p)) / t.SORI(n) : 1.0;
    }
    b.BALF(p) = b.SUNA(p) > 0.001 ? (t.TOTP(p) - b.GENX(p)) / b.SUNA(p) : 1.0;
  }
  // School and college productions are scaled to the attractions.
  if (t.TOTP(4) > 0.001) {
    b.BALF(4) = t.TOTA(4) / t.TOTP(4);
  } else {
    b.BALF(4) = 1.0;
    con.say({"** ERROR -- SCHOOL FACTOR=1 *******"});
  }
  if (t.TOTP(5) > 0.001) {
    b.BALF(5) = t.TOTA(5) / t.TOTP(5);
  } else {
    b.BALF(5) = 1.0;
    con.say({"** ERROR -- College/Univ FACTOR=1 *******"});
  }
  con.say({"balattr=", b.BALATTR});
  con.say();
  if (b.BALATTR == 0)
    for (int p : {1, 2, 3, 6, 9, 10, 11, 12}) b.BALF(p) = 1.0;
}

// A trip end too large for a whole number says which zone and purpose it belongs to.
[[noreturn]] void trip_end_error(int zone, int purpose, const Diagnostic& d) {
  throw Diagnostic("zone " + std::to_string(zone) + ", purpose " + std::to_string(purpose) + ": " + d.what());
}

// The whole trip ends of the zone in hand, by purpose 1-12: what its records of the production
// and attraction files and its listing line hold.
struct ZoneEnds {
  Table<int, 1> IPRO{"IPRO", {{{1, kPurposes}}}};  // balanced productions
  Table<int, 1> IATT{"IATT", {{{1, kPurposes}}}};  // balanced attractions
};

// External stations pass through unscaled, truncated, and count in the unbalanced totals.
void station_trip_ends(BalanceTables& b, const PassTables& t, int i, ZoneEnds& e) {
  for (int k = 1; k <= kPurposes; ++k) {
    try {
      e.IPRO(k) = whole(t.PX(i, k), "a station production");
      e.IATT(k) = whole(t.AX(i, k), "a station attraction");
    } catch (const Diagnostic& d) {
      trip_end_error(i, k, d);
    }
    b.ATOT(k) = b.ATOT(k) + t.AX(i, k);
    b.PTOT(k) = b.PTOT(k) + t.PX(i, k);
  }
}

// An internal zone's trip ends, scaled by the balance factors, with the special generator trips
// added after scaling; a negative one ends the run.
void internal_trip_ends(const BalanceTables& b, const PassTables& t, int i, ZoneEnds& e, LineSink& con) {
  for (int k = 1; k <= kPurposes; ++k) {
    try {
      const double px = t.PX(i, k), ax = t.AX(i, k), gena = t.GENA(i, k);
      switch (k) {
        case 4:
        case 5:
          e.IPRO(k) = whole_trips(px * b.BALF(k));
          e.IATT(k) = whole(ax + 0.5 + gena, "a balanced trip end");
          break;
        case 7:
        case 8:
          e.IPRO(k) = whole(b.BALFO(k - 6) * t.ORI(i, k - 6) + 0.5 + t.GENP(i, k), "a balanced trip end");
          e.IATT(k) = whole(ax * b.BALF(k) + 0.5 + gena, "a balanced trip end");
          break;
        case 10:
        case 11:
        case 12:
          e.IATT(k) = whole(ax * b.BALF(k) + 0.5 + gena, "a balanced trip end");
          e.IPRO(k) = e.IATT(k);
          break;
        default:  // 1, 2, 3, 6, 9: productions are never balanced
          e.IPRO(k) = whole_trips(px);
          e.IATT(k) = whole_trips(ax * b.BALF(k) + gena);
      }
    } catch (const Diagnostic& d) {
      trip_end_error(i, k, d);
    }
  }
  for (int k = 1; k <= kPurposes; ++k) {
    if (e.IPRO(k) < 0) {
      con.write(kNegativeProductions, {i, k});
      throw FatalStop{};
    }
    if (e.IATT(k) < 0) {
      con.write(kNegativeAttractions, {i, k});
      throw FatalStop{};
    }
  }
}

void write_zone(LineSink& file, const char* code, int zone, const Table<int, 1>& v) {
  file.write(kTripEnds, {code, zone, " 1 ", v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10)});
}
void write_zone_2(LineSink& file, const char* code, int zone, const Table<int, 1>& v) {
  file.write(kTripEnds, {code, zone, " 2 ", v(11), v(12)});
}

// The fields of a zone's first production record that the school step reads (the zone in I5, the
// public school productions in I7), kept as the read gives them while each fits its columns.
void hold_production(WorkFiles& work, int zone, int hbsch) {
  if (zone < -9999 || zone > 99999 || hbsch < -999999 || hbsch > 9999999) {
    work.productions_held = false;
    work.productions.clear();
  }
  if (work.productions_held) work.productions.push_back({zone, hbsch});
}

// Every zone in order: its whole trip ends, its records of both files, its line of the production
// listing, and the totals.
void balance_zones(const Alternative& alt, const PassTables& t, OutputFile& attrs, OutputFile& prods, LineSink& report,
                   BalanceTables& b, WorkFiles& work, LineSink& con) {
  ZoneEnds e;
  for (int i = 1; i <= alt.ZONESA; ++i) {
    if (i > alt.ZONESI) station_trip_ends(b, t, i, e);
    else internal_trip_ends(b, t, i, e, con);
    // The zone's rows, their subscript checked once; the purposes 1-12 are every cell of a row.
    int* kaa = b.KAA.slab(i);
    int* kpp = b.KPP.slab(i);
    const int* iatt = e.IATT.data();
    const int* ipro = e.IPRO.data();
    for (size_t k = 0; k < size_t{kPurposes}; ++k) {
      kaa[k] = iatt[k];
      kpp[k] = ipro[k];
    }
    write_zone(attrs, "GA", i, e.IATT);
    write_zone(prods, "GP", i, e.IPRO);
    hold_production(work, i, e.IPRO(4));
    write_zone_2(attrs, "GA", i, e.IATT);
    write_zone_2(prods, "GP", i, e.IPRO);
    int line[kPurposeSlots];
    for (int k = 1; k <= kPurposes; ++k) {
      add_int(b.ITOTP(k), e.IPRO(k), "ITOTP");
      add_int(b.ITOTA(k), e.IATT(k), "ITOTA");
      line[k] = e.IPRO(k);
    }
    if (i % 50 == 1) production_heading(report);
    zone_line(report, i, line);
  }
}

// The attraction listing, after the production summary.
void list_attractions(const BalanceTables& b, int zones, LineSink& report) {
  for (int i = 1; i <= zones; ++i) {
    if (i % 50 == 1) attraction_heading(report);
    int line[kPurposeSlots];
    const int* kaa = b.KAA.slab(i);
    for (size_t k = 1; k <= size_t{kPurposes}; ++k) line[k] = kaa[k - 1];
    zone_line(report, i, line);
  }
}

}  // namespace

void ADJPA65(State& s, LineSink& report) {
  // The profile must exist before the two files are replaced.
  InputFile profile(s.dir, "PROFILE.MAS");
  OutputFile attrs(s.dir, file_name(s.files.FATTRS));
  OutputFile prods(s.dir, file_name(s.files.FPRODS));
  s.bal.BALATTR = read_balattr(profile);
  profile.close();
  s.work.productions.clear();
  s.work.productions_held = true;

  balance_factors(s.alt.ZONESI, s.pass, s.bal, s.con);
  balance_zones(s.alt, s.pass, attrs, prods, report, s.bal, s.work, s.con);
  production_summary(s.bal, s.pass, report);
  list_attractions(s.bal, s.alt.ZONESA, report);
  for (int k = 1; k <= kPurposes; ++k) s.bal.TOTAI(k) = s.bal.ITOTA(k);
  attraction_summary(s.bal, report);
  attrs.close();
  prods.close();
}

}  // namespace mirab65
