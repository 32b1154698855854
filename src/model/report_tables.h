// What the report steps keep for the exports: the records of the auto deck.
#pragma once

#include <vector>

namespace mirab65 {

// The records of the auto deck in the order written, kept for the exports: per zone the percent
// of HBW (worker-cell) trips and of the other (person-cell) trips from households with 0, 1 and
// 2+ autos, and the zone codes (0 for a station).
struct DeckRecord {
  int zone, KTERM, PPK, POPK;
  int hbw[3], other[3];
  int EXURB;
  bool station;
};
struct ReportTables {
  std::vector<DeckRecord> DECK;
};

}  // namespace mirab65
