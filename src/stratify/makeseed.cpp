// Household stratification: every internal zone's households split into life-style cells,
// starting from its reference zone's distribution and fitted to the zone's own averages.
#include "platform.h"
#include "run.h"

namespace mirab65 {

namespace {

// STP60.TEM: reference number, then XW(1..12,0), XW(1..12,1), XP(1..16,0), XP(1..16,1).
const Layout kSeed("I5,12F6.2,12F6.2,16F6.2,16F6.2");
// Auto ownership file: zone, then shares of 0, 1, 2, 3+ autos without and with children.
const Layout kAutoOwnership("7X,I5,3X,8(1X,F7.0)");
const Layout kCells("I6,12F6.1,I6");
const Layout kNotInStp("' ** Zone ',I5,' Ref Zone ',I5,' not in STP, reset to 0'");

}  // namespace

void MAKESEED(State& s) {
  StratTables& st = s.strat;
  const ZoneTables& z = s.zones;
  InputFile stp(s.dir, "STP60.TEM");
  HhFile hh(s.dir, HhFile::Mode::Write);
  OutputFile cells(s.dir, "hhcells" + s.alt.AREA + ".txt");

  const std::string aown_name = "aown_" + s.alt.AREA + ".csv";
  std::unique_ptr<InputFile> aown;
  if (platform::file_exists(s.dir, aown_name)) {
    aown = std::make_unique<InputFile>(s.dir, aown_name);
    s.con.say({" Auto ownership data file present"});
  } else {
    s.con.say({" No auto ownership data file present"});
  }

  s.run.HHW.fill(0.0f);
  s.run.HHP.fill(0.0f);
  st.REF0.fill(1);

  // Seeds of this alternative's reference zones; zones it lacks keep older seeds.
  Record rec;
  std::string_view line;
  while (stp.next_line(line)) {
    // The record as the seed program wrote it, read directly; anything else by the layout.
    int32_t zone;
    float v[56];
    if (!read_plain_int_fields(line, 0, 5, 1, &zone) || !read_plain_real_fields(line, 5, 6, 2, 56, v)) {
      parse_record(kSeed, line, rec, stp.where());
      zone = rec.i(0);
      for (size_t n = 0; n < 56; ++n) v[n] = rec.f(1 + n);
    }
    stp.for_record([&] {
      for (int k = 0; k <= 1; ++k) {
        for (int j = 1; j <= 12; ++j) st.XW(j, k, zone) = v[12 * k + (j - 1)];
        for (int j = 1; j <= 16; ++j) st.XP(j, k, zone) = v[24 + 16 * k + (j - 1)];
      }
      st.REF0(zone) = 0;
    });
  }

  const bool base = s.SCEN == "BASE    ";
  for (int zn = 1; zn <= s.alt.ZONESI; ++zn) {
    placing([zn] { return "zone " + std::to_string(zn); }, [&] {
      int d = z.RTAZ(zn);
      if (st.REF0(d)) {
        s.con.write(kNotInStp, {zn, d});
        d = 0;
      }
      if (base) d = zn;  // in the base scenario every zone is its own reference zone

      // Averages per household; a class without households divides by 1.
      int h0 = z.HH0C(zn) == 0 ? 1 : z.HH0C(zn);
      int h1 = z.HHWC(zn) == 0 ? 1 : z.HHWC(zn);
      float fh0 = static_cast<float>(h0), fh1 = static_cast<float>(h1);
      ZoneAverages avg{static_cast<float>(z.V0C(zn)) / fh0, static_cast<float>(z.VWC(zn)) / fh1,
                       static_cast<float>(z.W0C(zn)) / fh0, static_cast<float>(z.WWC(zn)) / fh1,
                       static_cast<float>(z.P0C(zn)) / fh0, static_cast<float>(z.PWC(zn)) / fh1};

      for (int k = 0; k <= 1; ++k) {
        for (int j = 1; j <= 12; ++j) st.SEEDW(j, k) = st.XW(j, k, d);
        for (int j = 1; j <= 16; ++j) st.SEEDP(j, k) = st.XP(j, k, d);
      }
      GETSUM(st.SEEDW, st.SEEDP, avg, s.rates, st.shares);

      // Observed auto ownership replaces the auto targets while the file lasts.
      if (aown) {
        if (aown->read(kAutoOwnership, rec)) {
          FreeLine line{rec.i(0)};
          for (int k = 0; k <= 1; ++k)
            for (int a = 0; a <= 3; ++a) {
              st.shares.VSHR(a, k) = 100.0f * rec.f(1 + 4 * k + a);
              line.emplace_back(st.shares.VSHR(a, k));
            }
          s.con.say(line);
        } else {
          aown.reset();
        }
      }

      PREFRAT(st.SEEDW, st.SEEDP, st.shares);

      for (int k = 0; k <= 1; ++k) {
        auto w = [&](int j) { return st.SEEDW(j, k); };
        cells.write(kCells, {zn, w(1), w(2), w(3), w(4), w(5), w(6), w(7), w(8), w(9), w(10), w(11), w(12), d});
      }
      hh.write(zn, st.SEEDW, st.SEEDP);

      const int households[2] = {z.HH0C(zn), z.HHWC(zn)};
      for (int k = 0; k <= 1; ++k) {
        float n = static_cast<float>(households[k]);
        for (int j = 1; j <= 12; ++j) s.run.HHW(j, k) += st.SEEDW(j, k) * n / 100.0f;
        for (int j = 1; j <= 16; ++j) s.run.HHP(j, k) += st.SEEDP(j, k) * n / 100.0f;
      }
    });
  }

  cells.close();
  hh.close();
  aown.reset();
  stp.close();
  platform::remove_file(s.dir, "STP60.TEM");
}

}  // namespace mirab65
