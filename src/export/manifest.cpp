// manifest.json written and read with the JSON library where the build found it.
#include "export/manifest.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "base/errors.h"
#include "platform/platform.h"

#if MIRAB65_HAVE_JSON
#include <nlohmann/json.hpp>
#endif

namespace mirab65::exports {

#if !MIRAB65_HAVE_JSON

// Callers need this to tell a directory without a manifest from a build that cannot read one,
// since read_manifest below returns nullopt in both cases.
bool manifests_available() { return false; }
std::string manifest_json(const Manifest&) { return ""; }
std::optional<Manifest> read_manifest(const std::filesystem::path&) { return std::nullopt; }
// The return type has no empty value, so unlike its neighbours this one throws; read_manifest in
// this branch does not call it.
Manifest parse_manifest(const std::string&, const std::string& name) {
  throw Diagnostic(name + ": this program was built without the JSON library");
}

#else

namespace {

using Json = nlohmann::ordered_json;

// Starting from Json::array() makes an empty list come out as [], where a default Json would come
// out as null.
Json files_json(const std::vector<ManifestFile>& files) {
  Json out = Json::array();
  // Each inner pair begins with a string, so the library builds an object from the braces, not an
  // array of arrays.
  for (const ManifestFile& f : files) out.push_back({{"path", f.path}, {"bytes", f.bytes}, {"sha256", f.sha256}});
  return out;
}

}  // namespace

bool manifests_available() { return true; }

// The key names must match those parse_manifest looks up. It reads most of them with at(), which
// throws on a missing key, so a part that does not apply is written as null instead of being left
// out.
std::string manifest_json(const Manifest& m) {
  Json j;
  j["run_id"] = m.run_id;
  j["started"] = m.started;
  j["finished"] = m.finished;
  j["program"] = m.program;
  j["command_line"] = m.command_line;
  j["exit_status"] = m.exit_status;
  if (m.stop) {
    // Empty text becomes null here and parse_manifest turns null back into empty text, so a stop
    // before the first alternative survives the round trip.
    Json area = m.stop->area.empty() ? Json(nullptr) : Json(m.stop->area);
    Json yralt = m.stop->yralt.empty() ? Json(nullptr) : Json(m.stop->yralt);
    j["stop"] = {{"area", area}, {"yralt", yralt}, {"message", m.stop->message}};
  } else {
    j["stop"] = nullptr;
  }
  Json alternatives = Json::array();
  for (const ManifestAlternative& a : m.alternatives) {
    Json findings = Json::array(), errors = Json::array();
    for (const ManifestFinding& f : a.findings)
      findings.push_back({{"file", f.file}, {"line", f.line}, {"message", f.message}, {"count", f.count}});
    for (const ManifestSchoolError& e : a.school_errors)
      errors.push_back({{"file", e.file}, {"zone", e.zone}, {"school_zone", e.school_zone}, {"message", e.message}});
    alternatives.push_back({{"area", a.area},
                            {"yralt", a.yralt},
                            {"status", a.status},
                            {"findings", std::move(findings)},
                            {"school_errors", std::move(errors)}});
  }
  j["alternatives"] = std::move(alternatives);
  Json comparisons = Json::array();
  for (const ManifestComparison& c : m.comparisons) {
    // The base alone decides both fields: with an empty base, kind is written as null whatever it
    // holds.
    const bool paired = !c.base.empty();
    comparisons.push_back({{"alternative", c.alternative},
                           {"base", paired ? Json(c.base) : Json(nullptr)},
                           {"kind", paired ? Json(c.kind) : Json(nullptr)},
                           {"reason", c.reason}});
  }
  j["comparisons"] = std::move(comparisons);
  if (m.baseline) {
    const auto known = [](const std::string& text) { return text.empty() ? Json(nullptr) : Json(text); };
    j["baseline"] = {{"directory", m.baseline->directory},
                     {"run_id", known(m.baseline->run_id)},
                     {"started", known(m.baseline->started)},
                     {"files", files_json(m.baseline->files)}};
  } else {
    j["baseline"] = nullptr;
  }
  j["inputs"] = files_json(m.inputs);
  j["files"] = files_json(m.files);
  // Indents by two spaces and leaves non-ASCII text as UTF-8. With the replace handler, a byte
  // that is not valid UTF-8, say in a path or message, becomes U+FFFD; the default handler would
  // throw and no manifest text would result. Such text therefore reads back changed.
  return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Missing keys, wrong types and malformed JSON all surface as exceptions of the library and leave
// through the one catch below. Keys not looked up here are ignored.
Manifest parse_manifest(const std::string& text, const std::string& name) {
  try {
    const Json j = Json::parse(text);
    Manifest m;
    m.run_id = j.at("run_id").get<std::string>();
    m.started = j.at("started").get<std::string>();
    m.finished = j.at("finished").get<std::string>();
    m.program = j.at("program").get<std::string>();
    m.command_line = j.at("command_line").get<std::vector<std::string>>();
    m.exit_status = j.at("exit_status").get<int>();
    if (const Json& stop = j.at("stop"); !stop.is_null()) {
      ManifestStop s;
      if (!stop.at("area").is_null()) s.area = stop.at("area").get<std::string>();
      if (!stop.at("yralt").is_null()) s.yralt = stop.at("yralt").get<std::string>();
      s.message = stop.at("message").get<std::vector<std::string>>();
      m.stop = std::move(s);
    }
    for (const Json& a : j.at("alternatives")) {
      // Filled by position, so the order must follow the fields of ManifestAlternative; swapping
      // two of its strings there would still compile and mix up the values.
      ManifestAlternative alt{a.at("area").get<std::string>(), a.at("yralt").get<std::string>(),
                              a.at("status").get<std::string>(), {}, {}};
      for (const Json& f : a.at("findings"))
        alt.findings.push_back({f.at("file").get<std::string>(), f.at("line").get<long>(),
                                f.at("message").get<std::string>(), f.at("count").get<int>()});
      for (const Json& e : a.at("school_errors"))
        alt.school_errors.push_back({e.at("file").get<std::string>(), e.at("zone").get<int>(),
                                     e.at("school_zone").get<int>(), e.at("message").get<std::string>()});
      m.alternatives.push_back(std::move(alt));
    }
    // Absent from the manifests of earlier versions.
    if (const auto c = j.find("comparisons"); c != j.end())
      for (const Json& e : *c) {
        // Base and kind start empty and stay so when base is null; kind is then not looked up at
        // all.
        ManifestComparison cmp{e.at("alternative").get<std::string>(), {}, {}, e.at("reason").get<std::string>()};
        if (!e.at("base").is_null()) {
          cmp.base = e.at("base").get<std::string>();
          cmp.kind = e.at("kind").get<std::string>();
        }
        m.comparisons.push_back(std::move(cmp));
      }
    // The inverse of files_json, keeping the order of the list.
    const auto files = [](const Json& list) {
      std::vector<ManifestFile> out;
      for (const Json& f : list)
        out.push_back({f.at("path").get<std::string>(), f.at("bytes").get<std::uintmax_t>(),
                       f.at("sha256").get<std::string>()});
      return out;
    };
    // Absent from the manifests of earlier versions.
    if (const auto b = j.find("baseline"); b != j.end() && !b->is_null()) {
      const auto known = [](const Json& v) { return v.is_null() ? std::string() : v.get<std::string>(); };
      // An absent key and a null both leave m.baseline without a value.
      m.baseline = ManifestBaseline{b->at("directory").get<std::string>(), known(b->at("run_id")),
                                    known(b->at("started")), files(b->at("files"))};
    }
    m.inputs = files(j.at("inputs"));
    m.files = files(j.at("files"));
    return m;
  } catch (const nlohmann::json::exception& e) {
    // ordered_json throws the same exception classes as nlohmann::json, so the catch covers every
    // parse and lookup above.
    throw Diagnostic(name + ": not a manifest of this program (" + e.what() + ")");
  }
}

// Only a missing file gives nullopt. An empty one reaches the parser, which rejects it, and ends
// as a Diagnostic.
std::optional<Manifest> read_manifest(const std::filesystem::path& dir) {
  if (!platform::file_exists(dir, kManifestName)) return std::nullopt;
  std::ifstream in(dir / kManifestName, std::ios::binary);
  const std::string name = (dir / kManifestName).string();
  if (!in) throw Diagnostic(name + ": cannot read the manifest");
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parse_manifest(text, name);
}

#endif

}  // namespace mirab65::exports
