// The external station file: its station records and the two readings of them.
#include "input/input.h"

#include "record/read.h"
#include "record/text.h"

namespace mirab65 {

// The production pass: station zone, total productions and their percentages by purpose, total
// attractions and their percentages.
const Layout layouts::station_trips("4X,I4,2(I6,12I3)");
// The auto deck: station zone (a column wider), urban flag, HBW and other shares by autos.
const Layout layouts::station_deck("3X,I5,84X,7I3");

namespace {

constexpr size_t kRecordWidth = 140;

}  // namespace

StationFile::StationFile(const std::filesystem::path& dir, const std::string& name) : in_(dir, name) {}

bool StationFile::next() {
  while (in_.next_line(line_)) {
    if (!line_.empty() && line_[0] == '4') {
      text_ = pad(line_, kRecordWidth);
      return true;
    }
  }
  return false;
}

StationFile::Trips StationFile::trips() {
  parse_record(layouts::station_trips, text_, rec_, in_.where());
  Trips t{};
  t.zone = rec_.i(0);
  t.TP = rec_.i(1);
  t.TA = rec_.i(14);
  for (int K = 1; K <= kPurposes; ++K) {
    t.production_percent[K] = rec_.i(1 + static_cast<size_t>(K));
    t.attraction_percent[K] = rec_.i(14 + static_cast<size_t>(K));
  }
  return t;
}

StationFile::DeckShares StationFile::deck_shares() {
  parse_record(layouts::station_deck, text_, rec_, in_.where());
  DeckShares d{};
  d.zone = rec_.i(0);
  d.urban = rec_.i(1);
  for (int k = 0; k < 3; ++k) {
    d.hbw[k] = rec_.i(2 + static_cast<size_t>(k));
    d.other[k] = rec_.i(5 + static_cast<size_t>(k));
  }
  return d;
}

}  // namespace mirab65
