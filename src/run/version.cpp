// The version of the program, from the build, and the optional features this build has.
#include "run/version.h"

#include "export/export.h"
#include "gis/gis.h"
#include "omx/omx.h"
#include "version_info.h"

namespace mirab65 {

std::string version_text() {
  std::string text = "mirab65 " MIRAB65_VERSION;
  const std::string describe = MIRAB65_GIT_DESCRIBE;
  if (!describe.empty()) text += " (" + describe + ")";
  text += "\n";
  text += std::string("OMX export: ") + (omx::available() ? "built in" : "not built in (no HDF5 library)") + "\n";
  text += std::string("JSON export: ") + (exports::Formats::built_in().json ? "built in" : "not built in (no JSON library)") +
          "\n";
  text += std::string("Zone layers: ") + (gis::available() ? "built in" : "not built in (no GDAL library)") + "\n";
  return text;
}

std::string version_line() {
  const std::string text = version_text();
  return text.substr(0, text.find('\n'));
}

}  // namespace mirab65
