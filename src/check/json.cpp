// The findings as one JSON document, for the tools that read them (--check --format json).
#include <ostream>

#include "check/check.h"

#if MIRAB65_HAVE_JSON
#include <nlohmann/json.hpp>
#endif

namespace mirab65::check {

#if MIRAB65_HAVE_JSON

bool json_available() { return true; }

void print_json(const Report& report, std::ostream& out) {
  using Json = nlohmann::ordered_json;
  Json findings = Json::array();
  for (const Finding& f : report.all) {
    Json j;
    j["file"] = f.file.empty() ? Json(nullptr) : Json(f.file);
    j["line"] = f.line > 0 ? Json(f.line) : Json(nullptr);
    j["severity"] = f.severity();
    j["kind"] = f.kind;
    j["alternative"] = f.alternative.empty() ? Json(nullptr) : Json(f.alternative);
    j["message"] = f.message;
    findings.push_back(std::move(j));
  }
  Json doc;
  doc["findings"] = std::move(findings);
  doc["warnings"] = report.total;
  doc["notes"] = report.notes;
  // Bytes that are not UTF-8 (a file's own characters quoted in a message) are replaced, so
  // that the document is always valid JSON.
  out << doc.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
  out.flush();
}

#else

bool json_available() { return false; }

void print_json(const Report&, std::ostream&) {}

#endif

}  // namespace mirab65::check
