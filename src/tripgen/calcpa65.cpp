// The production and attraction pass: for every internal zone, household, hotel/motel and
// airport productions, non-home-based origin weights, attractions and special generator trips;
// then the external stations.
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>

#include "input/input.h"
#include "platform/platform.h"
#include "record/input_file.h"
#include "reports/reports.h"
#include "model/state.h"
#include "stratify/stratify.h"
#include "tripgen/tripgen.h"

namespace mirab65 {

// School file, as the pass reads it: zone, non-public school enrollment, college-university
// enrollment, the zone's own HBSCH and HBUNV rates, and a column read but not used.
const Layout layouts::school_pass("I4,36X,2I6,18X,2F6.0,9X,I1");

namespace {

const Layout kAutoShares("I7,6F8.2");
const Layout kZap("I6,8I10");

struct SchoolRecord {
  int zone, ENR1, ENR2;
  float RS1, RS2;
};

// The zone's percentages from HH.TEM: CLASSW(j, c) and CLASSP(j, c) with c = 1 for households
// without children and c = 2 for households with children.
struct Cells {
  std::array<float, 56> v;
  float worker(int j, int c) const { return v[static_cast<size_t>((c - 1) * kWorkerCells + (j - 1))]; }
  float person(int j, int c) const {
    return v[static_cast<size_t>(2 * kWorkerCells + (c - 1) * kPersonCells + (j - 1))];
  }
};

// Household and hotel/motel productions of purposes 1-8 (P and UNP), the auto shares and the
// zero-auto productions.
struct AutoShares {
  float WS[3] = {0, 0, 0};
  float PS[3] = {0, 0, 0};
};

// J is the zone's combined number, its row of ZAP.
void household_productions(const ZoneTables& z, const RateTables& r, int I, int J, const Cells& cells, float HMS,
                           Trips& P, AutoShares& shares, PassTables& t, PassValues& v) {
  const float N0 = static_cast<float>(z.HH0C(I)), N1 = static_cast<float>(z.HHWC(I));
  auto hotel = [&](int K) {
    if (HMS > 0.0f)
      return static_cast<float>(z.BHMOC(I)) * r.HMBRAT(K) + r.HMLRAT(K) * static_cast<float>(z.RHMOC(I)) +
             r.HMMRAT(K) * static_cast<float>(z.MHMOC(I));
    return r.HOTRAT(K) * static_cast<float>(z.HMOC(I));
  };
  auto purpose = [&](int K, bool workers) {
    const int n = workers ? kWorkerCells : kPersonCells;
    float T[kPersonCells + 1] = {};
    // The purpose's rates, its subscript checked once: rate (j, c) stands at 2 (j - 1) + c.
    const float* rate = workers ? r.PRATEW.slab(K) : r.PRATEP.slab(K);
    for (int j = 1; j <= n; ++j) {
      const float* rj = rate + 2 * (j - 1);
      if (workers)
        T[j] = (rj[0] * N0 * cells.worker(j, 1) + rj[1] * N1 * cells.worker(j, 2)) * 0.01f;
      else
        T[j] = (rj[0] * N0 * cells.person(j, 1) + rj[1] * N1 * cells.person(j, 2)) * 0.01f;
    }
    float sum = hotel(K);
    for (int j = 1; j <= n; ++j) sum += T[j];
    P[K] = static_cast<double>(sum);
    t.UNP(I, K) = P[K];
    // Auto groups: no auto, one auto, two or more autos.
    const int per_auto = workers ? 3 : 4;
    float G0 = 0, G1 = 0, G2 = 0;
    for (int j = 1; j <= per_auto; ++j) G0 += T[j];
    for (int j = per_auto + 1; j <= 2 * per_auto; ++j) G1 += T[j];
    for (int j = 2 * per_auto + 1; j <= n; ++j) G2 += T[j];
    const float S = G0 + G1 + G2;
    if (S > 0.00001f) {
      float* out = workers ? shares.WS : shares.PS;
      out[0] = 100.0f * G0 / S;
      out[1] = 100.0f * G1 / S;
      out[2] = 100.0f * G2 / S;
    }
    const bool zero_auto = K == 1 || K == 2 || K == 3 || K == 6;
    v.ZAP(J, K) = zero_auto ? static_cast<double>(G0) : 0.0;
  };
  purpose(1, true);
  purpose(7, true);
  for (int K : {2, 3, 4, 5, 6, 8}) purpose(K, false);
}

// Non-home-based origin weights, from the measures after special generator removal.
void origin_weights(const ZoneTables& z, const RateTables& r, int I, int a, const ZoneActivity& w, PassTables& t) {
  const Table<float, 3>& O = r.ORATE;
  const float EIND = static_cast<float>(z.EIND(I));
  const float ECOM = static_cast<float>(w.ECOM), ESER = static_cast<float>(w.ESER), ETOT = static_cast<float>(w.ETOT),
              HM = static_cast<float>(w.HM);
  for (int n = 1; n <= 2; ++n) {
    const int K = 6 + n;
    float v = ECOM * O(K, 2, a) + ESER * O(K, 3, a) + ETOT * O(K, 4, a) + w.H * O(K, 6, a) + HM * O(K, 7, a) +
              O(K, 1, a) * EIND;
    t.ORI(I, n) = static_cast<double>(v);
  }
}

void attractions(const ZoneTables& z, const RateTables& r, const SpgenTables& g, int I, int a, const ZoneActivity& w,
                 const SchoolRecord& sch, Trips& A) {
  // The area type is checked once, by the first rate; K and the variable stay within their bounds.
  const Table<float, 3>& ARATE = r.ARATE;
  const float* first = &ARATE(1, 1, a);
  const std::ptrdiff_t step_k = &ARATE(2, 1, a) - first, step_v = &ARATE(1, 2, a) - first;
  auto rate = [&](int K, int v) { return first[(K - 1) * step_k + (v - 1) * step_v]; };
  const float EIND = static_cast<float>(z.EIND(I));
  const float ECOM = static_cast<float>(w.ECOM), ESER = static_cast<float>(w.ESER), ETOT = static_cast<float>(w.ETOT),
              HM = static_cast<float>(w.HM);
  for (int K = 1; K <= kPurposes; ++K) {
    float R = rate(K, 5);
    float E = static_cast<float>(sch.ENR1 + sch.ENR2);
    // School and college trips: the zone's own rate where it gives one; a rate of 0.0001 or
    // less means the regional rate on the zone's own kind of enrollment.
    if (K == 4) {
      if (sch.RS1 > 0.001f) {
        R = sch.RS1;
        E = static_cast<float>(sch.ENR1);
      } else if (sch.RS1 <= 0.0001f) {
        R = rate(4, 5);
        E = static_cast<float>(sch.ENR1);
      }
    } else if (K == 5) {
      if (sch.RS2 > 0.001f) {
        R = sch.RS2;
        E = static_cast<float>(sch.ENR2);
      } else if (sch.RS2 <= 0.0001f) {
        R = rate(5, 5);
        E = static_cast<float>(sch.ENR2);
      }
    }
    if (K == 9 && g.PLANE(I) != 0) {
      A[K] = 0.0;  // an airport zone attracts no airport trips
      continue;
    }
    float v = rate(K, 1) * EIND + ECOM * rate(K, 2) + ESER * rate(K, 3) + ETOT * rate(K, 4) +
              w.H * rate(K, 6) + HM * rate(K, 7) + R * E;
    A[K] = static_cast<double>(v);
  }
}

}  // namespace

// Halves go away from zero. A value too large for any whole number of the ten-column field
// (or not a number at all) is given one that does not fit it either, so the field shows
// asterisks rather than an undefined conversion.
long long zero_auto_trips(double v) {
  if (!(std::fabs(v) < 1e15)) return std::numeric_limits<long long>::max();
  return static_cast<long long>(v >= 0.0 ? v + 0.5 : v - 0.5);
}

namespace {

// The totals the pass sums over the internal zones start at zero, and so do the special generator
// trips of every internal zone.
void clear_totals(int ZONESI, PassTables& t, PassValues& run) {
  run.TOTPOP = 0;
  run.TOTHH = 0.0f;
  run.TOTSER = 0;
  run.TOTEMP = 0;
  run.TOTENR1 = 0;
  run.TOTENR2 = 0;
  t.TP0C = t.TPWC = t.TV0C = t.TVWC = t.TW0C = t.TWWC = t.THH0C = t.THHWC = t.TEIND = t.TECOM = t.TESER = t.THM = 0;
  t.TOTP.fill(0.0);
  t.TOTA.fill(0.0);
  t.SORI.fill(0.0);
  for (int I = 1; I <= ZONESI; ++I)
    for (int K = 1; K <= kPurposes; ++K) t.GENP(I, K) = t.GENA(I, K) = 0.0;
}

// The zone's school record, the enrollment and employment totals, and the zone order of the file.
SchoolRecord read_school(const ZoneTables& z, int I, InputFile& school, Record& rec, PassValues& run, LineSink& con) {
  school.read_required(layouts::school_pass, rec);
  const SchoolRecord sch{rec.i(0), rec.i(1), rec.i(2), rec.f(3), rec.f(4)};
  add_int(run.TOTENR1, sch.ENR1, "TOTENR1");
  add_int(run.TOTENR2, sch.ENR2, "TOTENR2");
  add_int(run.TOTSER, z.ESER(I), "TOTSER");
  add_int(run.TOTEMP, z.ETOT(I), "TOTEMP");
  if (sch.zone != I)
    con.stop({{"ERROR IN ZONE NUMBER SEQUENCE IN FILE"}, {"SCHOOL AT LINE NUMBER ", I}, {}, {"ABNORMAL STOP"}});
  return sch;
}

// The zone's activity measures before special generators, added to the region totals.
ZoneActivity zone_activity(const ZoneTables& z, int I, float HMS, PassTables& t, PassValues& run) {
  const long long households = static_cast<long long>(z.HH0C(I)) + z.HHWC(I);
  ZoneActivity work{z.ECOM(I), z.ESER(I), z.ETOT(I), static_cast<float>(households),
                    HMS > 0.0f ? static_cast<int>(HMS) : z.HMOC(I)};
  add_int(t.TP0C, z.P0C(I), "TP0C");
  add_int(t.TPWC, z.PWC(I), "TPWC");
  add_int(t.TW0C, z.W0C(I), "TW0C");
  add_int(t.TWWC, z.WWC(I), "TWWC");
  add_int(t.TESER, z.ESER(I), "TESER");
  add_int(t.TV0C, z.V0C(I), "TV0C");
  add_int(t.TVWC, z.VWC(I), "TVWC");
  add_int(t.TEIND, z.EIND(I), "TEIND");
  add_int(t.TECOM, z.ECOM(I), "TECOM");
  add_int(t.THM, work.HM, "THM");
  add_int(t.THH0C, z.HH0C(I), "THH0C");
  add_int(t.THHWC, z.HHWC(I), "THHWC");
  add_int(run.TOTPOP, static_cast<long long>(z.P0C(I)) + z.PWC(I), "TOTPOP");
  run.TOTHH = run.TOTHH + static_cast<float>(z.HH0C(I));
  run.TOTHH = run.TOTHH + static_cast<float>(z.HHWC(I));
  return work;
}

// The zone's trip ends into the result tables and the region totals, and its ZAP.TEM record.
// J is the zone's combined number, its row of ZAP and its number in ZAP.TEM.
void store_zone(int I, int J, const Trips& P, const Trips& A, PassTables& t, const PassValues& v, LineSink& zap) {
  // The zone's row of each table, its subscript checked once (UNP's row was used already); the
  // purposes 1-12 are every cell of a row, and TOTP and TOTA hold one cell per purpose.
  double* una = t.UNA.slab(I);
  double* px = t.PX.slab(I);
  double* ax = t.AX.slab(I);
  const double* gena = t.GENA.slab(I);
  double* totp = t.TOTP.data();
  double* tota = t.TOTA.data();
  for (int K = 1; K <= kPurposes; ++K) {
    totp[K - 1] = totp[K - 1] + P[K];
    una[K - 1] = A[K];
    px[K - 1] = P[K];
    ax[K - 1] = A[K];
    tota[K - 1] = tota[K - 1] + (A[K] + gena[K - 1]);
  }
  t.SORI(1) = t.SORI(1) + t.ORI(I, 1);
  t.SORI(2) = t.SORI(2) + t.ORI(I, 2);

  auto whole_trips = [&](int K) { return zero_auto_trips(v.ZAP(J, K)); };
  zap.write(kZap, {J, whole_trips(1), whole_trips(2), whole_trips(3), whole_trips(4), whole_trips(5), whole_trips(6),
                   whole_trips(7), whole_trips(8)});
}

// What the pass reads: the alternative's zone, generator and rate tables; ZONE1 numbers its
// zones in ZAP.TEM.
struct PassInputs {
  const ZoneTables& zones;
  const SpgenTables& spgen;
  const RateTables& rates;
  int ZONE1;
};

// The files the pass reads and writes zone by zone.
struct PassFiles {
  InputFile& school;
  Record& school_record;
  OutputFile& autotem;
  LineSink& zap;
  LineSink& con;
};

// One internal zone, in the order its trip ends are built.
void zone_pass(const PassInputs& in, int I, const Cells& cells, std::span<const int> generators, PassFiles& f,
               PassTables& t, PassValues& v) {
  const ZoneTables& z = in.zones;
  const int a = z.AT(I);
  if (a > 5) f.con.stop({{byte_item(a), " is illegal area type  * fatal"}});
  const int J = in.ZONE1 + I - 1;

  const SchoolRecord sch = read_school(z, I, f.school, f.school_record, v, f.con);
  const float HMS = static_cast<float>(z.BHMOC(I)) + static_cast<float>(z.RHMOC(I)) + static_cast<float>(z.MHMOC(I));
  ZoneActivity work = zone_activity(z, I, HMS, t, v);
  SESPGEN(in.spgen, I, generators, work);

  Trips P{}, A{};
  AutoShares shares;
  household_productions(z, in.rates, I, J, cells, HMS, P, shares, t, v);
  f.autotem.write(kAutoShares, {I, shares.WS[0], shares.WS[1], shares.WS[2], shares.PS[0], shares.PS[1], shares.PS[2]});

  P[9] = static_cast<double>(static_cast<float>(in.spgen.PLANE(I)) * in.rates.ENPRAT);
  t.UNP(I, 9) = P[9];

  origin_weights(z, in.rates, I, a, work, t);
  attractions(z, in.rates, in.spgen, I, a, work, sch, A);
  for (int K = 10; K <= kPurposes; ++K) t.UNP(I, K) = A[K];

  PASPGEN(in.spgen, t, I, generators, P, A);
  // Truck productions equal truck attractions; a production generator shows only in GENP.
  for (int K = 10; K <= kPurposes; ++K) P[K] = A[K];

  if (I % 100 == 0) f.con.say({"PROCESSING ZONE ", I});
  store_zone(I, J, P, A, t, v, f.zap);
}

}  // namespace

void CALCPA65(State& s, LineSink& report, LineSink& zap) {
  const int ZONESI = s.alt.ZONESI;
  // HH.TEM is read only when the stratification did not keep its cells in memory.
  const WorkFiles& work = s.work;
  std::optional<HhFile> hh;
  if (!work.cells_held) hh.emplace(s.dir, HhFile::Mode::Read);
  InputFile school(s.dir, file_name(s.files.FSCHOOL));
  StationFile stations(s.dir, file_name(s.files.FZDATA4B));
  OutputFile autotem(s.dir, "AUTO.TEM");

  clear_totals(ZONESI, s.pass, s.pass_values);
  const GeneratorSlots generators(s.spgen, ZONESI);
  const PassInputs in{s.zones, s.spgen, s.rates, s.alt.ZONE1};
  Cells cells;
  Record school_record;
  PassFiles files{school, school_record, autotem, zap, s.con};
  for (int I = 1; I <= ZONESI; ++I) {
    int hh_zone;  // the record's own zone number is not compared with I
    const bool found = hh ? hh->read(hh_zone, cells.v) : I <= work.cells_written;
    if (found && !hh) held_cells(s.strat, I, cells.v);
    if (!found)
      s.con.stop({{"UNEXPECTED END OF hh.tem"},
                  {"FILE AT LINE ", I},
                  {"PER TRIVOK.CTL NUMBER OF INTERNAL ZONES = ", ZONESI},
                  {},
                  {"ABNORMAL STOP"}});
    placing([I] { return "zone " + std::to_string(I); },
            [&] { zone_pass(in, I, cells, generators.of(I), files, s.pass, s.pass_values); });
  }

  read_external_stations(s.alt, stations, s.pass, s.con);
  station_page(s.pass, report);

  if (hh) hh->close();
  platform::remove_file(s.dir, HhFile::kName);
  s.work.cells_held = false;
  autotem.close();
}

}  // namespace mirab65
