// The export directory of a run (--export DIR): its files written under temporary names and
// renamed when complete, what earlier runs of the program wrote there and this run does not
// removed, and the manifest written last.
#pragma once

#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "export/manifest.h"
#include "export/sha256.h"

namespace mirab65::exports {

// A run id: the UTC date and time and 64 random bits, "20261214T231500Z-3f9a0c1d2e4b5a69".
std::string new_run_id();

// The prefix of every temporary name in an export directory: a file under it is part of a file
// that a run had not finished, and the next run removes it.
inline constexpr const char* kTemporaryPrefix = ".mirab65-tmp-";
// The prefix of the list of the files a run has renamed to their names so far; removed once its
// manifest is written, and read by the next run where a killed run left it.
inline constexpr const char* kListPrefix = ".mirab65-run-";
// The folder of the alternatives' legacy files: a run writes files in its folders
// (legacy/AREA_YRALT/NAME) as it does in the directory itself, and removes them as it does those.
inline constexpr const char* kLegacyFolder = "legacy";

class ExportDirectory {
 public:
  // Makes the directory where it is missing, notes the files that earlier runs listed there (in
  // their manifest, or in the list of a run killed before its manifest), and removes the
  // temporary files that a killed run left. A directory that cannot be made is a Diagnostic; a
  // manifest that cannot be read leaves a warning() and lists nothing.
  ExportDirectory(std::filesystem::path dir, std::string run_id);
  ExportDirectory(const ExportDirectory&) = delete;
  ExportDirectory& operator=(const ExportDirectory&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  const std::string& run_id() const { return run_id_; }

  // The name under which the file `name` is written until it is complete (in the folder of
  // `name` where it has one, so that the rename stays in the folder).
  std::string temporary(const std::string& name) const;
  // The file `name` is complete under its temporary name: its size and SHA-256. Reads the file
  // on the calling thread (any thread).
  ManifestFile seal(const std::string& name) const;
  // The same with the size and digest taken while the file was written.
  static ManifestFile seal(const std::string& name, const FileDigest& d) { return ManifestFile{name, d.bytes, d.sha256}; }
  // Renames sealed files to their names, all of them noted in the run's list before the first is
  // renamed, so that a run killed after a rename still has the file listed. A file that cannot take its name is a
  // Diagnostic naming it.
  void commit(const std::vector<ManifestFile>& files);
  // Removes the temporary file of `name` where it is there.
  void discard(const std::string& name) const noexcept;

  // The files this run has renamed to their names, in that order.
  const std::vector<ManifestFile>& written() const { return written_; }
  // What went wrong with the manifest of an earlier run, for a warning; empty when nothing did.
  const std::string& warning() const { return warning_; }
  // The files that earlier runs listed, by name.
  const std::set<std::string>& earlier() const { return earlier_; }

  // The end of the run: every file that an earlier run listed and this run did not write is
  // removed (and a legacy folder left empty), then `m` is written as the manifest with `files` = written(), then the lists of
  // earlier runs and of this one are removed. A manifest that cannot be written is a Diagnostic.
  void close(Manifest m);
  // The end of a writing without a manifest: this run's list is removed, nothing else.
  void close_without_manifest() noexcept;

 private:
  // Adds the files' names to the run's list, in one write.
  void note(const std::vector<ManifestFile>& files);
  std::filesystem::path dir_;
  std::string run_id_;
  std::set<std::string> earlier_;                   // names that earlier runs wrote
  std::vector<std::filesystem::path> earlier_lists_;  // the lists of killed runs, removed at the end
  std::vector<ManifestFile> written_;
  std::string warning_;
  bool listed_ = false;  // this run's list is begun
  // The files that the renames replaced, held open and closed on threads of their own (one per
  // commit, all waited for when the directory object goes): the system frees a large file's
  // space when its last name and handle go, which takes a while, and the run goes on meanwhile.
  std::vector<std::future<void>> released_;
};

}  // namespace mirab65::exports
