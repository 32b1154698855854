// Each completed alternative's legacy output files copied into the export directory.
#include "export/legacy_files.h"

#include <system_error>

#include "base/errors.h"
#include "platform/platform.h"

namespace mirab65::exports {

namespace fs = std::filesystem;

std::string legacy_folder(const std::string& area, const std::string& yralt) {
  return std::string(kLegacyFolder) + "/" + area + "_" + yralt;
}

std::vector<std::string> legacy_output_names(const Alternative& alt, const AltFiles& files) {
  // The household cell listing is named by the area code as it stands (MAKESEED's name).
  return {file_name(files.FPRODS),  file_name(files.FATTRS), file_name(files.FPBSCH),
          file_name(files.FA1DECK), file_name(files.FGEN),   file_name(files.FSCHERR),
          "hhcells" + alt.AREA + ".txt"};
}

std::vector<ManifestFile> keep_legacy_files(ExportDirectory& dir, const fs::path& run_dir, const std::string& area,
                                            const std::string& yralt, const std::vector<std::string>& names) {
  const std::string folder = legacy_folder(area, yralt);
  std::error_code ec;
  fs::create_directories(dir.path() / platform::path_of(folder), ec);
  if (ec) throw Diagnostic((dir.path() / platform::path_of(folder)).string() + ": cannot make the directory (" +
                           ec.message() + ")");
  std::vector<std::string> begun;
  try {
    std::vector<ManifestFile> sealed;
    for (const std::string& name : names) {
      const std::string kept = folder + "/" + name;
      begun.push_back(kept);
      const fs::path from = run_dir / platform::path_of(name);
      if (!fs::copy_file(from, dir.path() / platform::path_of(dir.temporary(kept)), ec) || ec)
        throw Diagnostic(from.string() + ": cannot keep a copy in " + (dir.path() / platform::path_of(folder)).string() +
                         " (" + ec.message() + ")");
      sealed.push_back(dir.seal(kept));
    }
    dir.commit(sealed);
    return sealed;
  } catch (...) {
    // Whatever stops the copying, none of the copies begun is left behind; the stop goes on.
    for (const std::string& kept : begun) dir.discard(kept);
    throw;
  }
}

}  // namespace mirab65::exports
