// The export directory of a run: temporary names, the lists of renamed files, the removal of what
// earlier runs wrote and this one does not, and the manifest.
#include "export/directory.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <system_error>

#include "base/errors.h"
#include "export/sha256.h"
#include "platform/platform.h"

namespace mirab65::exports {

namespace fs = std::filesystem;

namespace {

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// A plain file name: never a path, never one that leads out of its folder.
bool plain_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos;
}

// A name that an earlier manifest may list and this run may remove: a plain file name in the
// directory (never the manifest itself) or in a folder of the legacy folder (legacy/FOLDER/NAME).
bool removable_name(const std::string& name) {
  if (plain_name(name)) return name != kManifestName;
  const std::string legacy = std::string(kLegacyFolder) + "/";
  if (name.rfind(legacy, 0) != 0) return false;
  const size_t slash = name.find('/', legacy.size());
  return slash != std::string::npos && plain_name(name.substr(legacy.size(), slash - legacy.size())) &&
         plain_name(name.substr(slash + 1));
}

// The folders of the legacy folder, as paths.
std::vector<fs::path> legacy_folders(const fs::path& dir) {
  std::vector<fs::path> out;
  std::error_code ec;
  const fs::path legacy = dir / kLegacyFolder;
  if (fs::symlink_status(legacy, ec).type() != fs::file_type::directory) return out;
  for (const fs::directory_entry& e : fs::directory_iterator(legacy, ec))
    if (e.symlink_status(ec).type() == fs::file_type::directory) out.push_back(e.path());
  return out;
}

// Removes the file `name` in `dir` where it is a file (a directory or link of that name stays).
void remove_plain_file(const fs::path& dir, const std::string& name) {
  std::error_code ec;
  const fs::path file = dir / platform::path_of(name);
  if (fs::symlink_status(file, ec).type() == fs::file_type::regular) fs::remove(file, ec);
}

// Writes `text` to `name` in `dir` under a temporary name and renames it; false on a failure.
bool write_whole(const fs::path& dir, const std::string& temporary, const std::string& name, const std::string& text) {
  std::FILE* out = platform::open_file(dir, temporary, "wb");
  if (!out) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  ok &= std::fclose(out) == 0;
  std::error_code ec;
  if (ok) fs::rename(dir / platform::path_of(temporary), dir / platform::path_of(name), ec);
  if (!ok || ec) {
    remove_plain_file(dir, temporary);
    return false;
  }
  return true;
}

}  // namespace

std::string new_run_id() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
#if defined(_WIN32)
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  std::random_device device;
  const unsigned long long bits = (static_cast<unsigned long long>(device()) << 32) ^ device() ^
                                  static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
  char text[96];
  std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ-%016llx", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, bits);
  return text;
}

ExportDirectory::ExportDirectory(fs::path dir, std::string run_id) : dir_(std::move(dir)), run_id_(std::move(run_id)) {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (!fs::is_directory(dir_, ec)) throw Diagnostic(dir_.string() + ": cannot make the directory for the exports");
  try {
    if (const std::optional<Manifest> m = read_manifest(dir_))
      for (const ManifestFile& f : m->files) earlier_.insert(f.path);
  } catch (const Diagnostic& d) {
    warning_ = std::string(d.what()) + ": no file of an earlier run is removed, save those this run writes anew";
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_, ec)) {
    const std::string name = entry.path().filename().string();
    if (starts_with(name, kTemporaryPrefix)) {
      remove_plain_file(dir_, name);
    } else if (starts_with(name, kListPrefix)) {
      std::ifstream list(entry.path(), std::ios::binary);
      std::string line;
      while (std::getline(list, line)) earlier_.insert(line);
      earlier_lists_.push_back(entry.path());
    }
  }
  for (const fs::path& folder : legacy_folders(dir_))
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
      if (const std::string name = entry.path().filename().string(); starts_with(name, kTemporaryPrefix))
        remove_plain_file(folder, name);
}

std::string ExportDirectory::temporary(const std::string& name) const {
  const size_t slash = name.rfind('/');
  const size_t leaf = slash == std::string::npos ? 0 : slash + 1;
  return name.substr(0, leaf) + kTemporaryPrefix + run_id_ + "-" + name.substr(leaf);
}

ManifestFile ExportDirectory::seal(const std::string& name) const {
  const FileDigest d = digest_file(dir_, temporary(name));
  return ManifestFile{name, d.bytes, d.sha256};
}

void ExportDirectory::note(const std::vector<ManifestFile>& files) {
  const std::string list = kListPrefix + run_id_ + ".list";
  std::string lines;
  for (const ManifestFile& f : files) lines += f.path + "\n";
  std::FILE* out = platform::open_file(dir_, list, listed_ ? "ab" : "wb");
  bool ok = out != nullptr;
  if (ok) {
    ok = std::fwrite(lines.data(), 1, lines.size(), out) == lines.size();
    ok &= std::fclose(out) == 0;
  }
  if (!ok) throw Diagnostic(list + ": cannot write the list of this run's files in " + dir_.string());
  listed_ = true;
}

void ExportDirectory::commit(const std::vector<ManifestFile>& files) {
  // The files of an earlier run that these replace, held open so that the renames do not free
  // their space on this thread (where an open file cannot be replaced, they are not held).
  std::vector<std::FILE*> replaced;
#if !defined(_WIN32)
  for (const ManifestFile& f : files)
    if (std::FILE* old = platform::open_file(dir_, f.path, "rb")) replaced.push_back(old);
#endif
  struct Release {
    ExportDirectory& dir;
    std::vector<std::FILE*>& files;
    ~Release() {
      if (files.empty()) return;
      const auto close_all = [](const std::vector<std::FILE*>& open) {
        for (std::FILE* f : open) std::fclose(f);
      };
      std::future<void> closing;
      try {
        closing = std::async(std::launch::async, [close_all, files = files] { close_all(files); });
      } catch (...) {
        // No thread or no memory for one, and a destructor throws nothing: closed here, then.
        close_all(files);
        return;
      }
      try {
        dir.released_.push_back(std::move(closing));
      } catch (...) {
        // No room to keep it (a destructor throws nothing): the future waits for its thread as it
        // goes.
      }
    }
  } release{*this, replaced};
  note(files);
  for (size_t i = 0; i < files.size(); ++i) {
    const ManifestFile& f = files[i];
    std::error_code ec;
    fs::rename(dir_ / platform::path_of(temporary(f.path)), dir_ / platform::path_of(f.path), ec);
    if (!ec) continue;
    // The files go together or not at all: those renamed are taken back, the others discarded.
    for (size_t k = 0; k < files.size(); ++k) {
      if (k < i) remove_plain_file(dir_, files[k].path);
      else discard(files[k].path);
    }
    throw Diagnostic(f.path + ": cannot write the file in " + dir_.string() + " (" + ec.message() + ")");
  }
  written_.insert(written_.end(), files.begin(), files.end());
}

void ExportDirectory::discard(const std::string& name) const noexcept { remove_plain_file(dir_, temporary(name)); }

void ExportDirectory::close(Manifest m) {
  std::error_code ec;
  std::set<std::string> now;
  for (const ManifestFile& f : written_) now.insert(f.path);
  for (const std::string& name : earlier_)
    if (removable_name(name) && !now.count(name) && !starts_with(name, kTemporaryPrefix) && !starts_with(name, kListPrefix))
      remove_plain_file(dir_, name);
  // A legacy folder that no file is left in goes too, and the legacy folder with the last.
  for (const fs::path& folder : legacy_folders(dir_)) fs::remove(folder, ec);
  fs::remove(dir_ / kLegacyFolder, ec);
  m.files = written_;
  std::string text;
  for (const char c : manifest_json(m)) {
    if (c == '\n') text += '\r';
    text += c;
  }
  if (!write_whole(dir_, temporary(kManifestName), kManifestName, text))
    throw Diagnostic((dir_ / kManifestName).string() + ": cannot write the manifest");
  for (const fs::path& list : earlier_lists_) fs::remove(list, ec);
  close_without_manifest();
}

void ExportDirectory::close_without_manifest() noexcept {
  if (listed_) remove_plain_file(dir_, kListPrefix + run_id_ + ".list");
  listed_ = false;
}

}  // namespace mirab65::exports
