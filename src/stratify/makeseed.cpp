// Household stratification: every internal zone's households split into life-style cells,
// starting from its reference zone's distribution and fitted to the zone's own averages.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "record/input_file.h"
#include "record/read.h"
#include "record/sink.h"
#include "model/state.h"
#include "stratify/stratify.h"

namespace mirab65 {

// Auto ownership file: zone, then shares of 0, 1, 2, 3+ autos without and with children.
const Layout layouts::auto_ownership("7X,I5,3X,8(1X,F7.0)");

namespace {

// STP60.TEM: reference number, then XW(1..12,0), XW(1..12,1), XP(1..16,0), XP(1..16,1).
const Layout kSeed("I5,12F6.2,12F6.2,16F6.2,16F6.2");
const Layout kCells("I6,12F6.1,I6");
const Layout kNotInStp("' ** Zone ',I5,' Ref Zone ',I5,' not in STP, reset to 0'");

// One reference zone's seed, in STP60.TEM's order.
// A reference zone's seed cells stand apart in XW and XP, a step for j and one for k; a zone's
// subscript is checked once, by its first cell, and j and k stay within their bounds.
struct SeedSteps {
  explicit SeedSteps(StratTables& st)
      : wj(&st.XW(2, 0, 0) - &st.XW(1, 0, 0)),
        wk(&st.XW(1, 1, 0) - &st.XW(1, 0, 0)),
        pj(&st.XP(2, 0, 0) - &st.XP(1, 0, 0)),
        pk(&st.XP(1, 1, 0) - &st.XP(1, 0, 0)) {}
  std::ptrdiff_t wj, wk, pj, pk;
};

void take_seed(StratTables& st, int zone, const float* v) {
  const auto [wj, wk, pj, pk] = SeedSteps(st);
  float* xw = &st.XW(1, 0, zone);
  float* xp = &st.XP(1, 0, zone);
  for (int k = 0; k <= 1; ++k) {
    for (int j = 1; j <= kWorkerCells; ++j) xw[(j - 1) * wj + k * wk] = v[kWorkerCells * k + (j - 1)];
    for (int j = 1; j <= kPersonCells; ++j) xp[(j - 1) * pj + k * pk] = v[2 * kWorkerCells + kPersonCells * k + (j - 1)];
  }
  st.REF0(zone) = 0;
}

// The seeds STP60 kept in memory, as a read of their records in STP60.TEM gives them.
void take_held_seeds(StratTables& st, const std::vector<WorkFiles::Seed>& seeds) {
  for (const WorkFiles::Seed& seed : seeds) take_seed(st, seed.zone, seed.read.data());
}

// The seeds of this alternative's reference zones from STP60.TEM; zones it lacks keep older
// seeds.
void read_seeds(StratTables& st, InputFile& stp) {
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
    stp.for_record([&] { take_seed(st, zone, v); });
  }
}

// The reference zone whose seed the zone starts from: its own RTAZ, 0 when STP60.TEM has no
// record for that, and in the base scenario the zone itself.
int reference_zone(const ZoneTables& z, const StratTables& st, int zn, bool base, LineSink& con) {
  int d = z.RTAZ(zn);
  if (st.REF0(d)) {
    con.write(kNotInStp, {zn, d});
    d = 0;
  }
  if (base) d = zn;
  return d;
}

// Vehicles, workers and persons per household; a class without households divides by 1.
ZoneAverages zone_averages(const ZoneTables& z, int zn) {
  int h0 = z.HH0C(zn) == 0 ? 1 : z.HH0C(zn);
  int h1 = z.HHWC(zn) == 0 ? 1 : z.HHWC(zn);
  float fh0 = static_cast<float>(h0), fh1 = static_cast<float>(h1);
  return ZoneAverages{static_cast<float>(z.V0C(zn)) / fh0, static_cast<float>(z.VWC(zn)) / fh1,
                      static_cast<float>(z.W0C(zn)) / fh0, static_cast<float>(z.WWC(zn)) / fh1,
                      static_cast<float>(z.P0C(zn)) / fh0, static_cast<float>(z.PWC(zn)) / fh1};
}

// Observed auto ownership replaces the zone's auto targets while the file lasts: record n belongs
// to the n-th internal zone, whatever zone number it holds.
void observed_auto_shares(std::unique_ptr<InputFile>& aown, Record& rec, Shares& shares, LineSink& con) {
  if (!aown) return;
  if (!aown->read(layouts::auto_ownership, rec)) {
    aown.reset();
    return;
  }
  FreeLine line{rec.i(0)};
  for (int k = 0; k <= 1; ++k)
    for (int a = 0; a <= 3; ++a) {
      shares.VSHR(a, k) = 100.0f * rec.f(1 + 4 * k + a);
      line.emplace_back(shares.VSHR(a, k));
    }
  con.say(line);
}

// The zone in hand's percent of households by worker cell and by person cell, children class
// 0-1: its reference zone's seed, then balanced to the zone's own targets.
struct ZoneCells {
  Table<float, 2> SEEDW{"SEEDW", {{{1, kWorkerCells}, {0, 1}}}};
  Table<float, 2> SEEDP{"SEEDP", {{{1, kPersonCells}, {0, 1}}}};
};

// The zone's balanced cells: two lines of the cell listing, its HH.TEM record, a copy for the
// exports, and its households added to the regional cell totals.
void keep_zone_cells(const ZoneTables& zones, int zn, int d, const ZoneCells& z, OutputFile& cells, StratTables& st,
                     WorkFiles& work, StratValues& v) {
  for (int k = 0; k <= 1; ++k) {
    auto w = [&](int j) { return z.SEEDW(j, k); };
    cells.write(kCells, {zn, w(1), w(2), w(3), w(4), w(5), w(6), w(7), w(8), w(9), w(10), w(11), w(12), d});
  }
  // The zone's slabs of ZONEW and ZONEP hold its cells in the order of SEEDW and SEEDP.
  std::copy(z.SEEDW.data(), z.SEEDW.data() + z.SEEDW.size(), st.ZONEW.slab(zn));
  std::copy(z.SEEDP.data(), z.SEEDP.data() + z.SEEDP.size(), st.ZONEP.slab(zn));
  work.cells_written = zn;  // the zone's HH.TEM record

  // Cell (j, k) of SEEDW, SEEDP, HHW and HHP stands at 2 (j - 1) + k: children class k = n % 2.
  const float households[2] = {static_cast<float>(zones.HH0C(zn)), static_cast<float>(zones.HHWC(zn))};
  const float* w = z.SEEDW.data();
  const float* p = z.SEEDP.data();
  float* hw = v.HHW.data();
  float* hp = v.HHP.data();
  for (size_t n = 0; n < size_t{2 * kWorkerCells}; ++n) hw[n] += w[n] * households[n % 2] / 100.0f;
  for (size_t n = 0; n < size_t{2 * kPersonCells}; ++n) hp[n] += p[n] * households[n % 2] / 100.0f;
}

}  // namespace

void MAKESEED(State& s) {
  StratTables& st = s.strat;
  WorkFiles& work = s.work;
  // STP60.TEM is read only when STP60 did not keep its records.
  std::unique_ptr<InputFile> stp;
  if (!work.seeds_held) stp = std::make_unique<InputFile>(s.dir, "STP60.TEM");
  // HH.TEM is made now; its records stay in ZONEW and ZONEP for the production pass and are
  // written only when the run stops before the pass has removed the file.
  HhFile(s.dir, HhFile::Mode::Write).close();
  work.cells_held = true;
  work.cells_written = 0;
  OutputFile cells(s.dir, "hhcells" + s.alt.AREA + ".txt");

  const std::string aown_name = "aown_" + s.alt.AREA + ".csv";
  std::unique_ptr<InputFile> aown;
  if (platform::file_exists(s.dir, aown_name)) {
    aown = std::make_unique<InputFile>(s.dir, aown_name);
    s.con.say({" Auto ownership data file present"});
  } else {
    s.con.say({" No auto ownership data file present"});
  }

  s.strat_values.HHW.fill(0.0f);
  s.strat_values.HHP.fill(0.0f);
  st.REF0.fill(1);
  if (stp) read_seeds(st, *stp);
  else take_held_seeds(st, work.seeds);

  const bool base = s.SCEN == "BASE    ";
  Record rec;
  ZoneCells z;
  const CurveFamilies curves(s.rates);
  const SeedSteps step(st);  // named members, not a structured binding: the lambda below uses them
  for (int zn = 1; zn <= s.alt.ZONESI; ++zn) {
    placing([zn] { return "zone " + std::to_string(zn); }, [&] {
      const int d = reference_zone(s.zones, st, zn, base, s.con);
      const ZoneAverages avg = zone_averages(s.zones, zn);
      const float* xw = &st.XW(1, 0, d);
      const float* xp = &st.XP(1, 0, d);
      // SEEDW and SEEDP hold cell (j, k) at 2 (j - 1) + k.
      float* seedw = z.SEEDW.data();
      float* seedp = z.SEEDP.data();
      for (int k = 0; k <= 1; ++k) {
        for (int j = 1; j <= kWorkerCells; ++j) seedw[2 * (j - 1) + k] = xw[(j - 1) * step.wj + k * step.wk];
        for (int j = 1; j <= kPersonCells; ++j) seedp[2 * (j - 1) + k] = xp[(j - 1) * step.pj + k * step.pk];
      }
      GETSUM(z.SEEDW, z.SEEDP, avg, curves, st.shares);
      observed_auto_shares(aown, rec, st.shares, s.con);
      PREFRAT(z.SEEDW, z.SEEDP, st.shares);
      keep_zone_cells(s.zones, zn, d, z, cells, st, work, s.strat_values);
    });
  }

  cells.close();
  aown.reset();
  stp.reset();
  platform::remove_file(s.dir, "STP60.TEM");
  work.seeds_held = false;
  work.seeds.clear();
}

}  // namespace mirab65
