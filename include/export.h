// Files for today's tools beside the legacy ones (--export): per alternative, its trip ends,
// household cells, auto deck, zero-auto productions and school trips as CSV tables, the school
// trips as an OMX matrix file, and a JSON summary.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "results.h"

namespace mirab65 {

struct State;

namespace exports {

// The results of the alternative just run, from the state after its last step.
AlternativeResults collect(const State& s);

// Writes the alternative's files, named AREA_YRALT_*, into `dir`. A file that cannot be written
// is a Diagnostic naming it; a part this build cannot write (OMX files without HDF5) leaves one
// line in `warnings` and the other files are written.
void write_alternative(const State& s, const AlternativeResults& r, const std::filesystem::path& dir,
                       std::vector<std::string>& warnings);

}  // namespace exports
}  // namespace mirab65
