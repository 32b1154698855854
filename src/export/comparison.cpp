// The pairs of alternatives compared, and the zone-by-zone changes of their trip ends and inputs
// as CSV tables.
#include "export/comparison.h"

#include <algorithm>

#include "export/csv_file.h"

namespace mirab65::exports {

namespace {

// The form for messages, with a space: "XY 35A". The tables use table_name, which joins the same
// parts with an underscore.
std::string shown_name(const AlternativeResults& a) { return a.area + " " + a.yralt; }

// The run's own pairs: the first alternative of each area is the base of the later ones.
std::vector<Pair> pairs_in_run(const std::vector<AlternativeResults>& run) {
  std::vector<Pair> pairs;
  for (size_t i = 0; i < run.size(); ++i) {
    Pair p;
    p.alternative = i;
    // The search starts at the front and stops at the first match, so the base is the area's first
    // alternative and not the one just before: with three of one area, the second and the third
    // are both paired with the first. Looking only below i keeps an alternative from being its own
    // base.
    for (size_t j = 0; j < i && !p.paired(); ++j)
      if (run[j].area == run[i].area) p.base = j;
    if (p.paired()) {
      p.why = "the first alternative of area " + run[i].area + " in the run";
    } else {
      // Reached only by an area's first alternative. Whether others follow changes nothing in the
      // pairing, only the reason given.
      const bool later = std::any_of(run.begin() + static_cast<std::ptrdiff_t>(i) + 1, run.end(),
                                     [&](const AlternativeResults& a) { return a.area == run[i].area; });
      p.why = later ? "the first alternative of area " + run[i].area + " in the run: the base of the others"
                    : "the run's only alternative of area " + run[i].area + ": nothing to compare it with "
                      "(only alternatives of one area are compared; --baseline compares with an earlier run)";
    }
    pairs.push_back(p);
  }
  return pairs;
}

// Tries three choices from the closest to the loosest, each only when those before it found
// nothing. The pair is marked as the baseline's even when no base is found, and `why` is filled on
// every path.
Pair pair_with_baseline(const std::vector<AlternativeResults>& run, size_t i, const Baseline& b) {
  Pair p;
  p.alternative = i;
  p.from_baseline = true;
  const std::vector<AlternativeResults>& earlier = b.alternatives;
  const AlternativeResults& a = run[i];
  for (size_t j = 0; j < earlier.size() && !p.paired(); ++j)
    if (earlier[j].area == a.area && earlier[j].yralt == a.yralt) {
      p.base = j;
      p.why = "the baseline's alternative of the same area and year/alternative code";
    }
  for (size_t j = 0; j < earlier.size() && !p.paired(); ++j)
    if (earlier[j].area == a.area) {
      p.base = j;
      p.why = "the baseline's first alternative of area " + a.area + " (none has year/alternative code " + a.yralt + ")";
    }
  // A lone alternative of another area is accepted as the base because there is no choice to make.
  // With two or more the pick would be arbitrary, so the pair stays without a base and the reason
  // names them.
  if (!p.paired() && earlier.size() == 1) {
    p.base = 0;
    p.why = "the baseline's only alternative (it has none of area " + a.area + ")";
  }
  if (!p.paired()) {
    if (earlier.empty()) {
      p.why = "the baseline holds no completed alternative";
    } else {
      std::string names;
      for (const AlternativeResults& e : earlier) names += (names.empty() ? "" : ", ") + shown_name(e);
      p.why = "the baseline has no alternative of area " + a.area + " and more than one of others (" + names +
              "): none is the base";
    }
  }
  return p;
}

// The value of a zone's trip end, when the alternative has the zone.
const ZoneResult* zone_of(const AlternativeResults& a, int zone) {
  return zone >= 1 && static_cast<size_t>(zone) <= a.zones.size() ? &a.zones[static_cast<size_t>(zone) - 1] : nullptr;
}

// A value and the other side's: both fields, empty where a side lacks the zone, and the change,
// a missing side counting as 0.
void value_pair(CsvFile& csv, const ZoneResult* base, const ZoneResult* alt, long long ZoneResult::*field) {
  if (base) csv << base->*field; else csv.none();
  if (alt) csv << alt->*field; else csv.none();
  // With no base and 40 in the alternative the three fields are empty, 40 and 40; with 40 in the
  // base and no such zone in the alternative they are 40, empty and -40.
  csv << (alt ? alt->*field : 0) - (base ? base->*field : 0);
}

FileDigest write_trip_changes(const std::vector<AlternativeResults>& run, const std::vector<Pair>& pairs,
                        const Baseline* baseline, const std::filesystem::path& dir, const std::string& name) {
  CsvFile csv(dir, name);
  csv << "base" << "alternative" << "zone" << "purpose" << "end" << "base_trips" << "trips" << "change";
  csv.end_row();
  // The empty entry at 0 lets the codes be indexed by purpose number, from 1.
  std::vector<std::string> codes{""};
  for (int k = 1; k <= kPurposes; ++k) codes.push_back(lower_code(k));
  for (const Pair& p : pairs) {
    const AlternativeResults* base = base_of(p, run, baseline);
    // An alternative without a base has no rows in the table; its reason is found in the
    // manifest's comparisons.
    if (!base) continue;
    const AlternativeResults& alt = run[p.alternative];
    // The fields every row of the pair begins with.
    std::string names;
    // Made once per pair, as the same two fields begin many rows. They are quoted here if they
    // need it, because CsvFile::fields copies its text unchanged.
    append_csv_field(names, base_name(p, run, baseline));
    names += ',';
    append_csv_field(names, table_name(alt));
    // Runs to the larger of the two zone counts, so that zones found on one side only are listed
    // too. Stations are included, unlike in the input changes.
    const int zones = std::max(static_cast<int>(base->zones.size()), static_cast<int>(alt.zones.size()));
    for (int zone = 1; zone <= zones; ++zone) {
      const ZoneResult* b = zone_of(*base, zone);
      const ZoneResult* a = zone_of(alt, zone);
      for (size_t k = 1; k <= size_t{kPurposes}; ++k)
        for (int end = 0; end < 2; ++end) {
          const auto trips = [&](const ZoneResult* z) { return end == 0 ? z->productions[k] : z->attractions[k]; };
          // One call writes two columns, base and alternative, since `names` already holds the
          // comma between them.
          csv.fields(names) << zone;
          csv.fields(codes[k]) << (end == 0 ? "P" : "A");
          if (b) csv << trips(b); else csv.none();
          if (a) csv << trips(a); else csv.none();
          csv << (a ? trips(a) : 0) - (b ? trips(b) : 0);
          csv.end_row();
        }
    }
  }
  return csv.close();
}

FileDigest write_input_changes(const std::vector<AlternativeResults>& run, const std::vector<Pair>& pairs,
                         const Baseline* baseline, const std::filesystem::path& dir, const std::string& name) {
  // The header and the rows both walk this list, so the columns and their values stay in the same
  // order when an entry is added or moved.
  static const std::pair<const char*, long long ZoneResult::*> inputs[] = {
      {"households", &ZoneResult::households}, {"persons", &ZoneResult::persons}, {"workers", &ZoneResult::workers},
      {"vehicles", &ZoneResult::vehicles},     {"employment", &ZoneResult::employment}};
  CsvFile csv(dir, name);
  csv << "base" << "alternative" << "zone";
  for (const auto& [name, field] : inputs) csv << std::string("base_") + name << name << std::string(name) + "_change";
  csv.end_row();
  for (const Pair& p : pairs) {
    const AlternativeResults* base = base_of(p, run, baseline);
    if (!base) continue;
    const AlternativeResults& alt = run[p.alternative];
    // A base from this run counts as known. `baseline` is used only for a pair marked as the
    // baseline's, for which base_of has just returned an alternative and so shown the pointer and
    // the index to be good.
    const bool base_known = !p.from_baseline || baseline->has_inputs[p.base];
    const int zones = std::max(base->zonesi, alt.zonesi);
    for (int zone = 1; zone <= zones; ++zone) {
      // Limited to zonesi because the entries after it are stations. If the base has 100 internal
      // zones and the alternative 103, zones 101 to 103 have empty base fields even where the base
      // has stations with those numbers.
      const ZoneResult* b = zone <= base->zonesi && base_known ? zone_of(*base, zone) : nullptr;
      const ZoneResult* a = zone <= alt.zonesi ? zone_of(alt, zone) : nullptr;
      csv << base_name(p, run, baseline) << table_name(alt) << zone;
      for (const auto& [name, field] : inputs) {
        // Kept apart from value_pair, which counts a missing base as 0 and would show the
        // alternative's whole value as its change.
        if (!base_known) {
          // The baseline's export holds no inputs: neither they nor their change are known.
          csv.none();
          if (a) csv << a->*field; else csv.none();
          csv.none();
          continue;
        }
        value_pair(csv, b, a, field);
      }
      csv.end_row();
    }
  }
  return csv.close();
}

}  // namespace

std::vector<Pair> pair_alternatives(const std::vector<AlternativeResults>& run, const Baseline* baseline) {
  if (!baseline) return pairs_in_run(run);
  std::vector<Pair> pairs;
  for (size_t i = 0; i < run.size(); ++i) pairs.push_back(pair_with_baseline(run, i, *baseline));
  return pairs;
}

// `base` is an index into one of two vectors, and from_baseline tells which. The result points
// into that vector, so it holds only while the vector is left unchanged. An index out of range
// gives null, like a pair without a base.
const AlternativeResults* base_of(const Pair& p, const std::vector<AlternativeResults>& run, const Baseline* baseline) {
  if (!p.paired()) return nullptr;
  if (p.from_baseline) return baseline && p.base < baseline->alternatives.size() ? &baseline->alternatives[p.base] : nullptr;
  return p.base < run.size() ? &run[p.base] : nullptr;
}

std::string table_name(const AlternativeResults& a) { return a.area + "_" + a.yralt; }

std::string base_name(const Pair& p, const std::vector<AlternativeResults>& run, const Baseline* baseline) {
  const AlternativeResults* base = base_of(p, run, baseline);
  // The empty name is also a signal: manifest_comparisons takes it to mean that there is no base.
  if (!base) return "";
  return (p.from_baseline ? "baseline:" : "") + table_name(*base);
}

std::vector<ManifestComparison> manifest_comparisons(const std::vector<AlternativeResults>& run,
                                                     const std::vector<Pair>& pairs, const Baseline* baseline) {
  std::vector<ManifestComparison> out;
  for (const Pair& p : pairs) {
    ManifestComparison c{table_name(run[p.alternative]), base_name(p, run, baseline), "", p.why};
    // Without a base the kind stays empty, and only `why` tells the reader more.
    if (!c.base.empty()) c.kind = p.from_baseline ? "baseline" : "run";
    out.push_back(std::move(c));
  }
  return out;
}

std::pair<FileDigest, FileDigest> write_changes(const std::vector<AlternativeResults>& run, const std::vector<Pair>& pairs,
                                                const Baseline* baseline, const std::filesystem::path& dir,
                                                const std::string& prefix) {
  // The trip table is written and closed before the input table is begun, so if it fails the
  // second file is not created.
  FileDigest trips = write_trip_changes(run, pairs, baseline, dir, prefix + kTripChanges);
  return {std::move(trips), write_input_changes(run, pairs, baseline, dir, prefix + kInputChanges)};
}

}  // namespace mirab65::exports
