// Balancing: regional balance factors, the whole-number productions and attractions of every
// zone, the production and attraction files, and the listing of both in the report.
#include "listing.h"
#include "run.h"

namespace mirab65 {

namespace {

const Layout kKey("1X,A8");
const Layout kSwitch("I1");
// Both files: "GP" or "GA", zone, record number, up to ten purposes.
const Layout kTripEnds("A2,I5,A3,10I7");
const Layout kNegativeProductions(
    "' *** FATAL ERROR, ZONE ',I4,' PURP ',I2,' Negative productions, check subtraction ','special generators'");
const Layout kNegativeAttractions(
    "' *** FATAL ERROR, ZONE ',I4,' PURP ',I2,' Negative attractions, check subtraction ','special generators'");

// Whole trips: add 0.5 and drop the fraction.
int R(double x) { return whole(x + 0.5, "a balanced trip end"); }

void read_balattr(State& s, InputFile& profile) {
  s.bal.BALATTR = 0;
  Record rec;
  while (profile.read(kKey, rec)) {
    if (rec.a(0, 8) == "BALATTR ") {
      profile.read_required(kSwitch, rec);
      s.bal.BALATTR = rec.i(0);
    }
  }
}

// A trip end too large for a whole number says which zone and purpose it belongs to.
[[noreturn]] void trip_end_error(int zone, int purpose, const Diagnostic& d) {
  throw Diagnostic("zone " + std::to_string(zone) + ", purpose " + std::to_string(purpose) + ": " + d.what());
}

void write_zone(LineSink& file, const char* code, int zone, const Table<int, 1>& v) {
  file.write(kTripEnds, {code, zone, " 1 ", v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8), v(9), v(10)});
}
void write_zone_2(LineSink& file, const char* code, int zone, const Table<int, 1>& v) {
  file.write(kTripEnds, {code, zone, " 2 ", v(11), v(12)});
}

}  // namespace

void ADJPA65(State& s) {
  BalanceTables& b = s.bal;
  PassTables& t = s.pass;
  const int ZONESI = s.alt.ZONESI, ZONESA = s.alt.ZONESA;

  // The profile must exist before the two files are replaced.
  InputFile profile(s.dir, "PROFILE.MAS");
  OutputFile attrs(s.dir, file_name(s.files.FATTRS));
  OutputFile prods(s.dir, file_name(s.files.FPRODS));
  read_balattr(s, profile);
  profile.close();

  for (int p = 1; p <= 12; ++p) {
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
    s.run.PTOT(p) = t.TOTP(p);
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
    s.con.say({"** ERROR -- SCHOOL FACTOR=1 *******"});
  }
  if (t.TOTP(5) > 0.001) {
    b.BALF(5) = t.TOTA(5) / t.TOTP(5);
  } else {
    b.BALF(5) = 1.0;
    s.con.say({"** ERROR -- College/Univ FACTOR=1 *******"});
  }
  s.con.say({"balattr=", b.BALATTR});
  s.con.say();
  if (b.BALATTR == 0)
    for (int p : {1, 2, 3, 6, 9, 10, 11, 12}) b.BALF(p) = 1.0;

  LineSink& report = *s.report;
  for (int i = 1; i <= ZONESA; ++i) {
    if (i > ZONESI) {
      // External stations pass through unscaled, truncated.
      for (int k = 1; k <= 12; ++k) {
        try {
          b.IPRO(k) = whole(t.PX(i, k), "a station production");
          b.IATT(k) = whole(t.AX(i, k), "a station attraction");
        } catch (const Diagnostic& d) {
          trip_end_error(i, k, d);
        }
        t.TOTA(k) = t.TOTA(k) + t.AX(i, k);
        s.run.PTOT(k) = s.run.PTOT(k) + t.PX(i, k);
      }
    } else {
      for (int k = 1; k <= 12; ++k) {
        try {
          const double px = t.PX(i, k), ax = t.AX(i, k), gena = t.GENA(i, k);
          switch (k) {
            case 4:
            case 5:
              b.IPRO(k) = R(px * b.BALF(k));
              b.IATT(k) = whole(ax + 0.5 + gena, "a balanced trip end");
              break;
            case 7:
            case 8:
              b.IPRO(k) = whole(b.BALFO(k - 6) * t.ORI(i, k - 6) + 0.5 + t.GENP(i, k), "a balanced trip end");
              b.IATT(k) = whole(ax * b.BALF(k) + 0.5 + gena, "a balanced trip end");
              break;
            case 10:
            case 11:
            case 12:
              b.IATT(k) = whole(ax * b.BALF(k) + 0.5 + gena, "a balanced trip end");
              b.IPRO(k) = b.IATT(k);
              break;
            default:  // 1, 2, 3, 6, 9: productions are never balanced
              b.IPRO(k) = R(px);
              b.IATT(k) = R(ax * b.BALF(k) + gena);
          }
        } catch (const Diagnostic& d) {
          trip_end_error(i, k, d);
        }
      }
      for (int k = 1; k <= 12; ++k) {
        if (b.IPRO(k) < 0) {
          s.con.write(kNegativeProductions, {i, k});
          throw FatalStop{};
        }
        if (b.IATT(k) < 0) {
          s.con.write(kNegativeAttractions, {i, k});
          throw FatalStop{};
        }
      }
    }
    for (int k = 1; k <= 12; ++k) b.KAA(i, k) = b.IATT(k);
    write_zone(attrs, "GA", i, b.IATT);
    write_zone(prods, "GP", i, b.IPRO);
    write_zone_2(attrs, "GA", i, b.IATT);
    write_zone_2(prods, "GP", i, b.IPRO);
    int line[13];
    for (int k = 1; k <= 12; ++k) {
      add_int(b.ITOTP(k), b.IPRO(k), "ITOTP");
      add_int(b.ITOTA(k), b.IATT(k), "ITOTA");
      line[k] = b.IPRO(k);
    }
    if (i % 50 == 1) production_heading(report);
    zone_line(report, i, line);
  }

  production_summary(s, report);
  for (int i = 1; i <= ZONESA; ++i) {
    if (i % 50 == 1) attraction_heading(report);
    int line[13];
    for (int k = 1; k <= 12; ++k) line[k] = b.KAA(i, k);
    zone_line(report, i, line);
  }
  for (int k = 1; k <= 12; ++k) {
    t.TOTP(k) = b.ITOTP(k);
    b.TOTAI(k) = b.ITOTA(k);
  }
  attraction_summary(s, report);
  attrs.close();
  prods.close();
}

}  // namespace mirab65
