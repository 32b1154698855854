// The legacy output files of each alternative kept in the export directory (--export): the
// working directory holds only the last alternative of an area's files, which the next one of
// that area replaces; the export directory keeps every completed alternative's, as the run
// wrote them at its end, under legacy/AREA_YRALT/.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "export/directory.h"
#include "export/manifest.h"
#include "model/alternative.h"

namespace mirab65::exports {

// The folder of an alternative's legacy files in the export directory: "legacy/" and the area
// code, "_" and the year/alternative code, as they stand (blanks included), like export_name.
std::string legacy_folder(const std::string& area, const std::string& yralt);

// The legacy output files an alternative writes in the working directory, by their names there:
// its productions, attractions, public school trips, auto deck, report, school errors and
// household cells.
std::vector<std::string> legacy_output_names(const Alternative& alt, const AltFiles& files);

// Copies each file of `names` from `run_dir`, byte for byte, to legacy_folder(area, yralt)/NAME
// in the export directory: each under a temporary name, then all renamed together. Returns them
// as the manifest lists them. A file that cannot be read or written is a Diagnostic naming it,
// and none of the alternative's legacy files is left.
std::vector<ManifestFile> keep_legacy_files(ExportDirectory& dir, const std::filesystem::path& run_dir,
                                            const std::string& area, const std::string& yralt,
                                            const std::vector<std::string>& names);

}  // namespace mirab65::exports
