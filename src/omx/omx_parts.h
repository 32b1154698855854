// The pieces the OMX writer's source files share: omx_file.cpp (the file, its checks, its root
// attributes, groups and lookups, and its temporary name), omx.cpp (whole matrices) and
// omx_sparse.cpp (sparse ones). Only for builds with HDF5, but for `fail`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "omx/omx.h"

#if MIRAB65_HAVE_HDF5
#include <hdf5.h>
#endif

namespace mirab65::omx {

// The exception every failure of the writer becomes: the file's name, then what.
[[noreturn]] void fail(const std::filesystem::path& file, const std::string& what);

#if MIRAB65_HAVE_HDF5

// HDF5 prints its error stack to stderr by default. While a file is written that printing is
// off, and a failure becomes one exception naming the file; the caller's setting comes back after.
class QuietErrors {
 public:
  QuietErrors() {
    H5Eget_auto2(H5E_DEFAULT, &saved_func_, &saved_data_);
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  }
  ~QuietErrors() { H5Eset_auto2(H5E_DEFAULT, saved_func_, saved_data_); }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;

 private:
  H5E_auto2_t saved_func_ = nullptr;
  void* saved_data_ = nullptr;
};

// Everything that can fail while the file is written reports here: the file's name, what was
// being done and HDF5's own word on the cause.
class Writer {
 public:
  explicit Writer(const std::filesystem::path& file) : file_(file) {}

  [[noreturn]] void failed(const std::string& doing) const;
  hid_t need(hid_t id, const std::string& doing) const {
    if (id < 0) failed(doing);
    return id;
  }
  void need_ok(herr_t status, const std::string& doing) const {
    if (status < 0) failed(doing);
  }

 private:
  std::filesystem::path file_;
};

// An HDF5 identifier that is closed when it goes out of scope, on every path.
class Handle {
 public:
  Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  ~Handle() {
    if (id_ >= 0) close_(id_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  operator hid_t() const { return id_; }

  // Closes now, for the file whose closing writes what is still buffered and may fail.
  herr_t close() {
    herr_t status = close_(id_);
    id_ = -1;
    return status;
  }

 private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

// Matrix and lookup names become HDF5 link names: one per dataset, so none empty, no two alike,
// no '/' (a path separator) and not ".".
void check_names(const std::filesystem::path& file, const std::string& kind, const std::string& kinds,
                 const std::vector<std::string>& names);

void check_shape(const std::filesystem::path& file, int32_t rows, int32_t cols);

template <typename M>
void check_matrix_names(const std::filesystem::path& file, const std::vector<M>& matrices) {
  std::vector<std::string> names;
  for (const M& m : matrices) names.push_back(m.name);
  check_names(file, "matrix", "matrices", names);
}

// Lookup names and lengths, and the directory the file goes into.
void check_lookups_and_directory(const std::filesystem::path& file, int32_t rows, int32_t cols,
                                 const std::vector<Lookup>& lookups);

// A new file, with the root attributes the format asks for.
hid_t create_file(const Writer& w, const std::filesystem::path& path);
// A new file made in memory alone, its memory grown `increment` bytes at a time: the caller
// takes its image (H5Fget_file_image) and writes it in one piece, where HDF5 would write each
// chunk apart (thousands of writes for a large region). `path` only names it.
hid_t create_file_in_memory(const Writer& w, const std::filesystem::path& path, size_t increment);
void write_root_attributes(const Writer& w, hid_t file, int32_t rows, int32_t cols);

// /data and /lookup keep the order in which their datasets were created, so that readers that
// list matrices in creation order when it is tracked list them in the order written.
// Datasets made with these creation properties carry no time of their own: the same matrices
// make the same bytes whenever they are written, so that two runs' files compare equal.
void untimed(const Writer& w, hid_t properties);
hid_t make_group(const Writer& w, hid_t file, const char* name);

void write_lookups(const Writer& w, hid_t lookup, const std::vector<Lookup>& lookups);

// The temporary name a file is written under. A file of that name left by a write that was
// killed goes; anything else of that name is not the writer's to remove, and creating the file
// over it fails.
std::filesystem::path partial_name(const std::filesystem::path& file);
void remove_partial(const std::filesystem::path& partial);
// The complete file takes its name.
void rename_complete(const std::filesystem::path& partial, const std::filesystem::path& file);

#endif

}  // namespace mirab65::omx
