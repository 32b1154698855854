// The CSV tables of an alternative: trip ends, household cells, the auto deck, zero-auto
// productions and school trips. One header row of lower-case names, then one row per record;
// fields separated by commas, no padding; whole numbers as integers, single-precision values as
// the shortest text that reads back to the same float; lines end with CR LF as in every output
// file (and as RFC 4180 has it).
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "export/csv_file.h"
#include "export/export.h"
#include "platform/platform.h"
#include "model/state.h"
#include "tripgen/tripgen.h"

namespace mirab65::exports {

void append_csv_field(std::string& row, std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    row.append(text);
    return;
  }
  row += '"';
  for (char c : text) {
    if (c == '"') row += '"';
    row += c;
  }
  row += '"';
}

namespace {

const char* kind(bool station) { return station ? "station" : "internal"; }

}  // namespace

FileDigest write_trip_ends(const AlternativeResults& r, const std::filesystem::path& dir, const std::string& name) {
  CsvFile csv(dir, name);
  csv << "zone" << "kind" << "area_type";
  for (size_t k = 1; k <= size_t{kPurposes}; ++k) {
    const std::string code = lower_code(static_cast<int>(k));
    csv << code + "_productions" << code + "_attractions";
  }
  csv.end_row();
  for (const ZoneResult& z : r.zones) {
    csv << z.zone << kind(z.station);
    if (z.station)
      csv.none();
    else
      csv << z.area_type;
    for (size_t k = 1; k <= size_t{kPurposes}; ++k) csv << z.productions[k] << z.attractions[k];
    csv.end_row();
  }
  return csv.close();
}

FileDigest write_zone_inputs(const AlternativeResults& r, const std::filesystem::path& dir, const std::string& name) {
  CsvFile csv(dir, name);
  csv << "zone" << "households" << "persons" << "workers" << "vehicles" << "employment";
  csv.end_row();
  for (const ZoneResult& z : r.zones) {
    if (z.station) continue;
    csv << z.zone << z.households << z.persons << z.workers << z.vehicles << z.employment;
    csv.end_row();
  }
  return csv.close();
}

FileDigest write_households(const ExportTables& t, const std::filesystem::path& dir, const std::string& name) {
  CsvFile csv(dir, name);
  csv << "zone" << "cell_group" << "children" << "cell" << "autos" << "workers" << "persons" << "percent"
      << "households";
  csv.end_row();
  // The fields from cell_group to persons of each of a zone's 56 rows, in the order of the rows:
  // worker cells 1-12 without, then with children; person cells 1-16 without, then with children.
  struct Cell {
    std::string fields;
    const Table<float, 3>* percent;
    int cell, children;
  };
  std::vector<Cell> cells;
  for (int k = 0; k <= 1; ++k)
    for (int c = 1; c <= kWorkerCells; ++c)
      cells.push_back({"workers," + std::to_string(k) + "," + std::to_string(c) + "," + std::to_string((c - 1) / 3) +
                           "," + std::to_string((c - 1) % 3) + ",",
                       &t.ZONEW, c, k});
  for (int k = 0; k <= 1; ++k)
    for (int c = 1; c <= kPersonCells; ++c)
      cells.push_back({"persons," + std::to_string(k) + "," + std::to_string(c) + "," + std::to_string((c - 1) / 4) +
                           ",," + std::to_string((c - 1) % 4 + 1),
                       &t.ZONEP, c, k});

  // A zone's rows at a time, made in the file's buffer (its 56 rows take 112 floats to text, most
  // of the file's time).
  for (int zone = 1; zone <= t.zonesi; ++zone) {
    char number[16];
    const std::string_view zone_text(number, static_cast<size_t>(std::to_chars(number, number + sizeof number, zone).ptr - number));
    // A cell's households as the stratification sums them: percent x households / 100.
    const float households[2] = {static_cast<float>(t.HH0C(zone)), static_cast<float>(t.HHWC(zone))};
    csv.rows([&](std::string& text) {
      for (const Cell& c : cells) {
        const float percent = (*c.percent)(zone, c.cell, c.children);
        text.append(zone_text);
        text += ',';
        text.append(c.fields);
        text += ',';
        append_float(text, percent);
        text += ',';
        append_float(text, percent * households[c.children] / 100.0f);
        text.append("\r\n", 2);
      }
    });
  }
  return csv.close();
}

FileDigest write_auto_ownership(const ExportTables& t, const std::filesystem::path& dir, const std::string& name) {
  CsvFile csv(dir, name);
  csv << "zone" << "kind" << "terminal_code" << "ppk" << "popk" << "worker_trips_no_auto" << "worker_trips_one_auto"
      << "worker_trips_two_plus_autos" << "person_trips_no_auto" << "person_trips_one_auto"
      << "person_trips_two_plus_autos" << "exurb";
  csv.end_row();
  for (const DeckRecord& d : t.DECK) {
    csv << d.zone << kind(d.station) << d.KTERM << d.PPK << d.POPK << d.hbw[0] << d.hbw[1] << d.hbw[2] << d.other[0]
        << d.other[1] << d.other[2] << d.EXURB;
    csv.end_row();
  }
  return csv.close();
}

FileDigest write_zero_auto(const ExportTables& t, const std::filesystem::path& dir, const std::string& name) {
  CsvFile csv(dir, name);
  csv << "zone" << "combined_zone";
  for (size_t k = 1; k <= 8; ++k) csv << lower_code(static_cast<int>(k)) + "_productions";
  csv.end_row();
  for (int zone = 1; zone <= t.zonesi; ++zone) {
    const int combined = t.zone1 + zone - 1;
    csv << zone << combined;
    for (int k = 1; k <= 8; ++k) csv << zero_auto_trips(t.ZAP(combined, k));
    csv.end_row();
  }
  return csv.close();
}

FileDigest write_school_trips(const ExportTables& tables, const std::filesystem::path& dir, const std::string& name) {
  CsvFile csv(dir, name);
  csv << "origin_zone" << "school_zone" << "school_type" << "trips";
  csv.end_row();
  for (const SchoolTables::Trip& t : tables.TRIPS) {
    csv << t.zone << t.school << kSchoolTypes[static_cast<size_t>(t.type)] << t.trips;
    csv.end_row();
  }
  return csv.close();
}

}  // namespace mirab65::exports
