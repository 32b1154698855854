// Trip rates and household stratification: the trip rate file, the disaggregation curves, the
// Fratar balancing and the split of every zone's households into life-style cells.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>

#include "model/strat_tables.h"
#include "record/layout.h"

namespace mirab65 {

struct State;

// Record layouts of the trip rate file and the auto ownership file, shared by their readers and
// the input checker.
namespace layouts {
extern const Layout rate_production;  // P: purpose, children class, autos, five rates
extern const Layout rate_attraction;  // A and O: purpose, area type, seven rates
extern const Layout rate_averages;    // V: children class, vehicles, workers, persons per household
extern const Layout rate_curve;       // D: children class, curve numbers, four coefficients
extern const Layout auto_ownership;   // aown_<area>.csv: zone, eight auto shares
}  // namespace layouts

// A curve vector: one value per curve number 0-4 of a family.
using Curve = std::array<float, 5>;
enum class CurveKind { Vehicles = 1, Workers = 2, Persons = 3 };

// Reads the trip rate file of the alternative.
void READRATE(State& s);

// Evaluates one family of curves for both children classes at x0 (class 0) and x1 (class 1);
// on return x0 and x1 hold the values centred on the family's averages.
void GETCURV(float& x0, float& x1, const Table<float, 3>& coefficients, CurveKind kind, const Table<float, 1>& averages,
             Curve& c0, Curve& c1);

// Zone averages per household: vehicles, workers and persons, each for class 0 and class 1.
struct ZoneAverages {
  float veh0, veh1, wrk0, wrk1, per0, per1;
};
// One family of curves taken out of its tables: coefficients 1-4 of curves 0-4 of each children
// class, and the class averages.
struct CurveFamily {
  float c[2][5][5];
  float average[2];
  CurveKind kind;

  CurveFamily(const Table<float, 3>& coefficients, CurveKind k, const Table<float, 1>& averages);
  // GETCURV on the copied coefficients.
  void curves(float& x0, float& x1, Curve& c0, Curve& c1) const;
};

// The three families of the rate tables, taken out once for all the zones of an alternative.
struct CurveFamilies {
  CurveFamily vehicles, workers, persons;
  explicit CurveFamilies(const RateTables& rates);
};

// Target shares of one zone from its seed and its averages; `shares` holds the previous call's
// shares on entry and this call's on return.
void GETSUM(const Table<float, 2>& SEEDW, const Table<float, 2>& SEEDP, const ZoneAverages& averages,
            const CurveFamilies& curves, Shares& shares);
void GETSUM(const Table<float, 2>& SEEDW, const Table<float, 2>& SEEDP, const ZoneAverages& averages,
            const RateTables& rates, Shares& shares);

// One Fratar balancing of a 4 x 4 table (autos by workers or persons): four averaged
// row/column adjustments, no rescaling.
using Matrix4 = std::array<std::array<float, 4>, 4>;
void FRAT(Matrix4& M, const std::array<float, 4>& R, const std::array<float, 4>& C);
// Balances the zone's four seed tables to the target shares and rescales each to 100.
void PREFRAT(Table<float, 2>& SEEDW, Table<float, 2>& SEEDP, const Shares& shares);

// HH.TEM, the binary work file that carries each zone's balanced cells from the stratification
// to the production pass: per internal zone, the zone number (32-bit integer) and the 56
// single-precision percentages SEEDW(1..12,0), SEEDW(1..12,1), SEEDP(1..16,0), SEEDP(1..16,1).
class HhFile {
 public:
  enum class Mode { Read, Write };
  static constexpr const char* kName = "HH.TEM";
  HhFile(const std::filesystem::path& dir, Mode mode);
  ~HhFile();
  HhFile(const HhFile&) = delete;
  HhFile& operator=(const HhFile&) = delete;

  void write(int zone, const Table<float, 2>& SEEDW, const Table<float, 2>& SEEDP);
  void write(int zone, const std::array<float, 56>& cells);
  // False at the end of the file.
  bool read(int& zone, std::array<float, 56>& cells);
  void close();

 private:
  std::FILE* file_ = nullptr;
};

// The HH.TEM record of internal zone `zone` as the stratification kept it in ZONEW and ZONEP.
void held_cells(const StratTables& st, int zone, std::array<float, 56>& cells);
// Writes HH.TEM from the cells the stratification keeps for the production pass, when it keeps
// them (see model/work_files.h).
void write_held_cells(const State& s);

// Splits every internal zone's households into life-style cells; writes HH.TEM and the
// household cell listing and sums the regional cell totals HHW and HHP.
void MAKESEED(State& s);

}  // namespace mirab65
