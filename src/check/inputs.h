// The checks of each input file, and what they learn of a file for the checks that compare
// files. Each reads its file as the run will read it and adds what it finds.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "control/control.h"
#include "check/findings.h"
#include "input/reference_read.h"

namespace mirab65::check {

// The alternative being checked and what holds for the whole run.
struct AltContext {
  const std::filesystem::path& dir;
  Alternative alt;
  AltFiles files;
  bool base = true;            // the scenario of PROFILE.MAS is BASE
  bool scenario_known = true;  // PROFILE.MAS could be read
  int area_zonesi = 0;   // the most internal zones of any alternative of this area in the run
  std::string control;   // the run control file
  long control_line = 0;  // the line of the alternative's first record there (the area code)
  std::string label() const { return alt.AREA + " " + alt.YRALT; }
};

// A zone of the zonal household file, as read.
struct ZoneData {
  int zone = 0, reference = 0;
  int hh[2] = {0, 0}, vehicles[2] = {0, 0}, workers[2] = {0, 0}, persons[2] = {0, 0};  // six columns each
  int hotel = 0;  // hotel/motel units
  long line = 0;
};

// Records after the ones the run reads.
struct Unread {
  std::string file, what;  // the file, and what its records are
  int read = 0;            // the records the run reads
  bool shared = false;     // the file serves several alternatives of the area
  long first_line = 0;
  std::vector<int> zones;  // the zone numbers of the records, where they convert
  int count = 0;
};

// What the zonal files hold for the checks across files.
struct Zonal {
  std::vector<int> area_type = std::vector<int>(5001, 5);  // by zone: its area type, 5 where the file lists none
  std::vector<ZoneData> households;           // records 1..ZONESI as the run reads them
  struct Jobs {
    int zone;
    int total;  // total employment
    long line;
  };
  std::vector<Jobs> jobs;                     // records 1..ZONESI as the run reads them
  std::vector<Unread> unread;
  std::set<int> stations;                     // the zones of the station file's records
};

// Whether a file exists; where it does not, one finding that says so and what the run does, with
// the name of a file that differs only in case. `effect`: what the run does without it.
bool check_present(Findings& out, const AltContext& c, const std::string& name, const std::string& effect);

// For an optional file that is missing: one finding where a file of the same name in another case
// is there. `effect`: what the run does without it.
void check_case(Findings& out, const AltContext& c, const std::string& name, const std::string& effect);

// Percentages (by purpose, or shares of 0, 1 and 2+ autos) in columns `first` on, `count` fields of
// `width` columns, that add up far from 100: a warning at the line, with what they are of and what
// the run does (`effect`, in which "{sum}" stands for their sum). Good files add up to 93-108
// where the percentages were rounded.
void check_percentages(Findings& out, const Where& where, std::string_view record, size_t first, int width, int count,
                       const std::string& what, const std::string& effect);

// How a file's first line is read, for the byte-order mark: as a record; as a record where it
// starts with its type (P, A, O, V, D), else passed over; likewise where it starts with 4; as a key
// where it starts with a blank, else passed over.
enum class MarkReading { record, typed, stations, keys };
// Where the file `name` begins with a UTF-8 byte-order mark, a finding at its line 1 that says so,
// with what the run does (`effect`, where it reads the first line) and the remedy; true then.
bool check_mark(Findings& out, const std::filesystem::path& dir, const std::string& name, MarkReading reading,
                const std::string& effect);

void check_area_types(Findings& out, const AltContext& c, Zonal& z);
void check_households(Findings& out, const AltContext& c, Zonal& z);
void check_employment(Findings& out, const AltContext& c, Zonal& z);
// The reference-zone file, checked on its own (on a thread of its own beside the other checks, as
// it is by far the largest input): what it finds, and the reference numbers that hold households.
struct ReferenceScan {
  std::vector<Finding> findings;
  // By reference number 0-4000: 1 where a record of that number holds households, 2 where the
  // file has records of that number but none with households.
  std::vector<char> holds = std::vector<char>(4001, 0);
  bool with_households(int number) const {
    return number >= 0 && static_cast<size_t>(number) < holds.size() && holds[static_cast<size_t>(number)] == 1;
  }
  bool has_record(int number) const {
    return number >= 0 && static_cast<size_t>(number) < holds.size() && holds[static_cast<size_t>(number)] != 0;
  }
};
ReferenceScan scan_reference_file(const std::filesystem::path& dir, const std::string& name);
// The same from the run's own reading of the file, with the same findings in the same order.
ReferenceScan scan_reference_read(const std::string& name, const ReferenceRead& read);
// A special generator as read, for the checks across files.
struct Generator {
  int zone = 0;
  char end = ' ', treatment = ' ';  // trip end kind (P, p, A, a) and treatment (+, -, T, t)
  int trips = 0;
  int percent[13] = {};  // by purpose 1-12
  long line = 0;
};
std::vector<Generator> check_generators(Findings& out, const AltContext& c);
// What the rate file gives, for the checks across files.
struct RateRecords {
  std::set<int> rated;  // the area types with attraction rates other than 0
  // By record type ('A' or 'O') and purpose: the line of the record of each area type 0-5, 0
  // where there is none.
  std::map<std::pair<char, int>, std::array<long, 6>> lines;
  // By purpose: the largest production rate of a household of each children class, and the sum of
  // the hotel/motel rates of a unit.
  float most[13][2] = {};
  float hotel[13] = {};
};
RateRecords check_rates(Findings& out, const AltContext& c);
void check_auto_ownership(Findings& out, const AltContext& c);
void check_school(Findings& out, const AltContext& c);
void check_stations(Findings& out, const AltContext& c, Zonal& z);

// The median of the values (0 for none).
double median_of(std::vector<double> values);

// The households of another alternative of the same area, for the checks that compare them.
struct OtherHouseholds {
  std::string label;
  const std::vector<ZoneData>* zones;
};
// Across the zonal files: counts far above those of the region's other zones, a warning where the
// zone's other fields do not follow them (against the region, and against the same zone in
// `others`), a note where they do.
void check_counts(Findings& out, const AltContext& c, const Zonal& z, const std::vector<OtherHouseholds>& others);

// Across files: generators' attractions of the non-home-based purposes beyond what the region
// can produce, which turn their balance factor negative.
void check_generator_totals(Findings& out, const AltContext& c, const Zonal& z, const std::vector<Generator>& generators,
                            const RateRecords& rates);

// Across files: plausibility of the zones' households, persons, workers and vehicles; zones
// whose seed has no households; employment that no rate attracts trips to.
void check_zones(Findings& out, const AltContext& c, const Zonal& z, const ReferenceScan& references,
                 const RateRecords& rates);

}  // namespace mirab65::check
