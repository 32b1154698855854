// Where the trips changed: each alternative of a run paired with its base (the first alternative
// of its area in the run, or an earlier run's alternative read back from that run's export
// directory, --baseline), and the zone-by-zone changes of their balanced trip ends and inputs
// written as CSV tables.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "export/manifest.h"
#include "results/results.h"
#include "export/sha256.h"

namespace mirab65::exports {

// An earlier run's export directory read back (--baseline): each alternative it holds complete
// with its identity, its zones' balanced trip ends (from AREA_YRALT_trip_ends.csv) and inputs
// (AREA_YRALT_zone_inputs.csv), and its trips by purpose summed from them.
struct Baseline {
  std::string shown;                               // the directory as the command line gave it
  std::string run_id;                              // the run that wrote it, from its manifest; "" unknown
  std::string started;                             // when that run started (ISO 8601, from its manifest); "" unknown
  std::string program;                             // the version line of the program that wrote it; "" unknown
  std::vector<ManifestFile> files;                 // every file read from it, path relative to it, as read
  bool stopped = false;                            // the earlier run did not complete
  std::vector<AlternativeResults> alternatives;    // in the order of that run
  std::vector<bool> has_inputs;                    // per alternative: its zone inputs were there
  std::vector<std::string> notes;                  // what a reader of the comparison must know
};

// Reads the export directory `dir` (`shown` as given) through its manifest.json: the alternatives
// it lists as completed and their files, each of which must have the size and SHA-256 that the
// manifest lists (a file changed since is not that run's). A directory without a manifest is read
// from its *_trip_ends.csv files, with a note. `this_program` is this program's version line: a
// baseline of another version is used with a note, as is one of a run that stopped. A directory
// or file that cannot be read, a file that is not as listed, or a table that is not one of these
// exports, is a Diagnostic naming it.
Baseline read_baseline(const std::filesystem::path& dir, const std::string& shown, const std::string& this_program);

// The baseline as the manifest records it.
ManifestBaseline manifest_baseline(const Baseline& b);

// An alternative of the run and its base.
struct Pair {
  static constexpr size_t none = static_cast<size_t>(-1);
  size_t alternative = 0;      // index in the run's alternatives
  size_t base = none;          // index in the run's alternatives, or the baseline's; none: no base
  bool from_baseline = false;
  std::string why;             // how the base was chosen, or why there is none
  bool paired() const { return base != none; }
};

// The pairs of the run's alternatives, one per alternative in run order. Without a baseline each
// alternative is compared with the first alternative of its area in the run (that one has none);
// with one, with the baseline's alternative of the same AREA_YRALT, else the first of the same
// area, else its only alternative.
std::vector<Pair> pair_alternatives(const std::vector<AlternativeResults>& run, const Baseline* baseline);

// The base of a pair (null when it has none) and its name in the tables: "XY_35A", or
// "baseline:XY_35A" for a baseline's.
const AlternativeResults* base_of(const Pair& p, const std::vector<AlternativeResults>& run, const Baseline* baseline);
std::string table_name(const AlternativeResults& a);
std::string base_name(const Pair& p, const std::vector<AlternativeResults>& run, const Baseline* baseline);

// The pairs as the manifest lists them: each alternative, its base as the tables name it, whether
// the base is of this run or of the baseline, and how it was chosen or why there is none.
std::vector<ManifestComparison> manifest_comparisons(const std::vector<AlternativeResults>& run,
                                                     const std::vector<Pair>& pairs, const Baseline* baseline);

// Writes changes_by_zone.csv and input_changes_by_zone.csv into `dir`, each name after `prefix`
// (a temporary name's): one row per pair, zone, purpose and trip end; one row per pair and
// internal zone. A file that cannot be written is a Diagnostic naming it.
inline constexpr const char* kTripChanges = "changes_by_zone.csv";
inline constexpr const char* kInputChanges = "input_changes_by_zone.csv";
// Returns the two files' sizes and digests, in that order.
std::pair<FileDigest, FileDigest> write_changes(const std::vector<AlternativeResults>& run, const std::vector<Pair>& pairs,
                                                const Baseline* baseline, const std::filesystem::path& dir,
                                                const std::string& prefix = "");

}  // namespace mirab65::exports
