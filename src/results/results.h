// What an alternative leaves for the files beside the legacy ones (--export): its identity, the
// figures of its statistics page, its trip totals and factors by purpose, and the results of its
// zones, taken from the state right after its last step (exports::collect) and kept after the
// next alternative has replaced the tables. The exports, the zone layers and the summary page
// read it; it knows none of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/purposes.h"

namespace mirab65 {

// Purposes 1-9 are trips of persons; 10-12 are the truck classes.
inline constexpr size_t kLastPersonPurpose = 9;

// An input file the alternative read.
struct InputFileInfo {
  std::string name;
  std::uintmax_t bytes = 0;
};

// An error the school step listed in the school error file.
struct SchoolErrorInfo {
  std::string file;               // the school error file
  int zone = 0, school_zone = 0;  // the zone and school zone concerned; 0 where none
  std::string message;            // the error file's line
};

// One zone's balanced trip ends by purpose, element 0 unused.
struct ZoneResult {
  int zone = 0;
  bool station = false;
  int area_type = -1;  // internal zones only; -1 for a station
  // The zone's inputs (zonal household and employment files); 0 for a station.
  long long households = 0;  // HH0C + HHWC
  long long persons = 0;     // P0C + PWC
  long long workers = 0;     // W0C + WWC
  long long vehicles = 0;    // V0C + VWC
  long long employment = 0;  // ETOT
  std::array<int, kPurposeSlots> productions{};
  std::array<int, kPurposeSlots> attractions{};
};

struct AlternativeResults {
  // Identity, from the run control file and the profile.
  std::string area, yralt, title;  // title without trailing blanks
  int zonesi = 0, zonesa = 0;
  std::string scenario;  // without trailing blanks
  int balattr = 0;
  std::string program;  // the version line of the program that wrote the results, handed by the driver
  std::string run_id;   // the run's id (the export directory's manifest), handed by the driver

  // The statistics page, each figure as the page prints it (households, population and the
  // others as whole numbers; the ratios as the single-precision values the page rounds to two
  // decimals).
  struct Statistics {
    // Households by cell as the page shows them: each cell truncated, [class 0-1][autos 0-3][cell
    // within the row], and the row and column totals of the truncated cells.
    std::array<std::array<std::array<int, 3>, 4>, 2> households_by_workers{};
    std::array<std::array<std::array<int, 4>, 4>, 2> households_by_persons{};
    long long population = 0, population_without_children = 0, population_with_children = 0;
    long long households = 0, households_without_children = 0, households_with_children = 0;
    long long vehicles = 0, vehicles_without_children = 0, vehicles_with_children = 0;
    long long workers = 0, workers_without_children = 0, workers_with_children = 0;
    long long employment = 0, industrial_employment = 0, commercial_employment = 0, service_employment = 0;
    long long public_school_enrollment = 0, non_public_school_enrollment = 0, college_enrollment = 0;
    std::array<long long, 4> public_school_enrollment_by_type{};  // types 1-3: grade, middle, high
    long long hotel_motel_units = 0;
    long long home_based_productions = 0, home_based_attractions = 0, productions = 0, attractions = 0;
    float population_per_household = 0, employment_per_population = 0, service_to_total_employment = 0;
    float trips_per_household = 0, trips_per_employee = 0;
    // Beside the page: the balanced productions of the person purposes (1-9, the truck classes
    // left out) of the internal zones, and those per household.
    long long internal_person_productions = 0;
    double internal_person_trips_per_household = 0;
  } statistics;

  // Trips by purpose (element 0 unused): before balancing (all zones, stations and special
  // generators included: the listing's unadjusted totals) and after (sums of the files).
  std::array<double, kPurposeSlots> unbalanced_productions{}, unbalanced_attractions{};
  std::array<long long, kPurposeSlots> balanced_productions{}, balanced_attractions{};
  // Balance factors: BALF by purpose (of attractions; of productions for 4 and 5), and the
  // production factors of NHBW and NHBO applied to the origin weights.
  std::array<double, kPurposeSlots> balance_factors{};
  std::array<double, 3> origin_factors{};  // 1 NHBW, 2 NHBO

  std::vector<ZoneResult> zones;  // 1..ZONESA in order
  // Public school trips by type 1-3 (element 0 unused): the sum of the trip table's records.
  std::array<long long, 4> school_trips_by_type{};

  std::vector<InputFileInfo> inputs;  // the input files the alternative read, in the order read
  int input_warnings = 0;             // findings of the input checker in those files
  std::vector<SchoolErrorInfo> school_errors;  // those the school step listed for the alternative
};

}  // namespace mirab65
