// The public school trips as an OMX matrix file: one matrix per school type and one of all of
// them, origin zone by school zone, over all zones 1 to ZONESA, with the zone numbers as lookup.
#include <algorithm>
#include <stdexcept>

#include "base/errors.h"
#include "export/export.h"
#include "export/sha256.h"
#include "omx/omx.h"
#include "platform/platform.h"

namespace mirab65::exports {

namespace {

// A failure of the OMX writer names the file: a Diagnostic.
template <typename Do>
void as_diagnostic(Do what) {
  try {
    what();
  } catch (const std::runtime_error& e) {
    throw Diagnostic(e.what());
  }
}

// The matrices by school type (SchoolTables::Trip::type 1 to 3), then all of them.
const std::vector<std::string> kMatrices = {"grade_school", "middle_school", "high_school", "all_schools"};

}  // namespace

FileDigest write_school_matrices(const ExportTables& tables, const std::filesystem::path& dir, const std::string& name,
                                 const std::string& shown, std::vector<std::string>& warnings) {
  const int zones = tables.zonesa;
  std::vector<int32_t> numbers(static_cast<size_t>(std::max(zones, 0)));
  for (int z = 1; z <= zones; ++z) numbers[static_cast<size_t>(z - 1)] = z;
  std::vector<omx::SparseMatrix> matrices;
  for (const std::string& matrix : kMatrices) matrices.push_back({matrix, {}});
  // Each matrix's cells in one piece: memory new to the process costs a fault per page.
  size_t of_type[3] = {};
  for (const SchoolTables::Trip& t : tables.TRIPS)
    if (t.type >= 1 && t.type <= 3) ++of_type[t.type - 1];
  for (size_t k = 0; k < 3; ++k) matrices[k].cells.reserve(of_type[k]);
  matrices[3].cells.reserve(tables.TRIPS.size());
  long long outside = 0;
  for (const SchoolTables::Trip& t : tables.TRIPS) {
    if (t.school < 1 || t.school > zones) {
      ++outside;
      continue;
    }
    const omx::SparseMatrix::Cell cell{t.zone - 1, t.school - 1, static_cast<double>(t.trips)};
    matrices[static_cast<size_t>(t.type - 1)].cells.push_back(cell);
    matrices[3].cells.push_back(cell);
  }
  // The size and digest of the file's bytes as they are written, so that it is not read back.
  FileDigest digest;
  as_diagnostic([&] {
    omx::SparseFile file(dir / platform::path_of(name), zones, zones, kMatrices,
                         std::vector<omx::Lookup>{{"zone", std::move(numbers)}});
    file.write(matrices, [&](std::span<const unsigned char> bytes) {
      Sha256 sha;
      sha.add(bytes.data(), bytes.size());
      digest = FileDigest{bytes.size(), sha.hex()};
    });
  });
  if (outside > 0) {
    const std::string range = " outside 1 to " + std::to_string(zones);
    warnings.push_back(shown + ": " +
                       (outside == 1 ? "1 school trip record goes to a school zone" + range + " and is"
                                     : std::to_string(outside) + " school trip records go to school zones" + range +
                                           " and are") +
                       " left out of the matrices (the CSV table has every record)");
  }
  return digest;
}

}  // namespace mirab65::exports
