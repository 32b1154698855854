// The OMX file itself: its checks, its root attributes, groups and lookups, its temporary name,
// and HDF5's word on a failure.
#include "omx/omx_parts.h"

#include <stdexcept>
#include <system_error>

#if MIRAB65_HAVE_HDF5
#include <hdf5_hl.h>

#include <set>
#include <type_traits>
#endif

namespace mirab65::omx {

void fail(const std::filesystem::path& file, const std::string& what) {
  throw std::runtime_error(file.string() + ": " + what);
}

#if !MIRAB65_HAVE_HDF5

bool available() { return false; }

#else

static_assert(std::is_same_v<int32_t, int>, "lookups are written with HDF5's int functions");

bool available() { return true; }

namespace {

// The description of the innermost error on HDF5's stack, the one nearest its cause
// ("unable to open file: ... errno = 2, error message = 'No such file or directory' ..."); the
// stack is cleared.
std::string hdf5_cause() {
  std::string cause;
  H5Ewalk2(
      H5E_DEFAULT, H5E_WALK_UPWARD,
      [](unsigned n, const H5E_error2_t* error, void* data) -> herr_t {
        if (n == 0 && error->desc) *static_cast<std::string*>(data) = error->desc;
        return 0;
      },
      &cause);
  H5Eclear2(H5E_DEFAULT);
  return cause;
}

// OMX_VERSION as the format's reference reader expects it. That reader stands on PyTables, which
// returns a fixed-length ASCII string attribute as bytes and compares it with b"0.2"; a UTF-8
// string would come back as text and fail the comparison. Three bytes with no terminator, the
// way the reference writer stores it.
void write_version(const Writer& w, hid_t file) {
  static const char version[] = "0.2";
  Handle type(w.need(H5Tcopy(H5T_C_S1), "make the OMX_VERSION string type"), H5Tclose);
  w.need_ok(H5Tset_size(type, sizeof version - 1), "size the OMX_VERSION string type");
  w.need_ok(H5Tset_strpad(type, H5T_STR_NULLTERM), "set the OMX_VERSION string padding");
  w.need_ok(H5Tset_cset(type, H5T_CSET_ASCII), "set the OMX_VERSION character set");
  Handle space(w.need(H5Screate(H5S_SCALAR), "make the OMX_VERSION dataspace"), H5Sclose);
  Handle attribute(w.need(H5Acreate2(file, "OMX_VERSION", type, space, H5P_DEFAULT, H5P_DEFAULT),
                          "create the OMX_VERSION attribute"),
                   H5Aclose);
  w.need_ok(H5Awrite(attribute, type, version), "write the OMX_VERSION attribute");
}

}  // namespace

void Writer::failed(const std::string& doing) const {
  std::string cause = hdf5_cause();
  fail(file_, "cannot " + doing + (cause.empty() ? "" : ": " + cause));
}

// Matrix and lookup names become HDF5 link names: one per dataset, so none empty, no two alike,
// no '/' (a path separator) and not ".".
void check_names(const std::filesystem::path& file, const std::string& kind, const std::string& kinds,
                 const std::vector<std::string>& names) {
  std::set<std::string> seen;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name.empty()) fail(file, kind + " " + std::to_string(i + 1) + " has no name");
    if (name == "." || name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
      fail(file, kind + " name '" + name + "' cannot name an HDF5 dataset (a '/', a null or '.')");
    if (!seen.insert(name).second) fail(file, "two " + kinds + " are named '" + name + "'");
  }
}

void check_shape(const std::filesystem::path& file, int32_t rows, int32_t cols) {
  if (rows < 1 || cols < 1)
    fail(file, "a matrix needs at least one row and one column, not " + std::to_string(rows) + " x " +
                   std::to_string(cols));
}

void check_lookups_and_directory(const std::filesystem::path& file, int32_t rows, int32_t cols,
                                 const std::vector<Lookup>& lookups) {
  std::vector<std::string> names;
  for (const Lookup& l : lookups) names.push_back(l.name);
  check_names(file, "lookup", "lookups", names);
  for (const Lookup& l : lookups) {
    const size_t n = l.values.size();
    if (n != static_cast<size_t>(rows) && n != static_cast<size_t>(cols))
      fail(file, "lookup '" + l.name + "' has " + std::to_string(n) + " values, not one per row (" +
                     std::to_string(rows) + ") or per column (" + std::to_string(cols) + ")");
  }
  std::filesystem::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) fail(file, "directory '" + dir.string() + "' does not exist");
}

hid_t create_file(const Writer& w, const std::filesystem::path& path) {
  return w.need(H5Fcreate(path.string().c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), "create the file");
}

hid_t create_file_in_memory(const Writer& w, const std::filesystem::path& path, size_t increment) {
  Handle access(w.need(H5Pcreate(H5P_FILE_ACCESS), "make the file access properties"), H5Pclose);
  // No backing store: HDF5 neither creates nor writes `path`.
  w.need_ok(H5Pset_fapl_core(access, increment, false), "keep the file in memory");
  return w.need(H5Fcreate(path.string().c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access), "create the file");
}

void write_root_attributes(const Writer& w, hid_t file, int32_t rows, int32_t cols) {
  write_version(w, file);
  const int shape[2] = {rows, cols};
  w.need_ok(H5LTset_attribute_int(file, "/", "SHAPE", shape, 2), "write the SHAPE attribute");
}

void untimed(const Writer& w, hid_t properties) {
  w.need_ok(H5Pset_obj_track_times(properties, false), "leave the times out of the file");
}

// /data and /lookup keep the order in which their datasets were created, so that readers that
// list matrices in creation order when it is tracked list them in the order written.
hid_t make_group(const Writer& w, hid_t file, const char* name) {
  Handle properties(w.need(H5Pcreate(H5P_GROUP_CREATE), std::string("make the properties of group /") + name),
                    H5Pclose);
  w.need_ok(H5Pset_link_creation_order(properties, H5P_CRT_ORDER_TRACKED),
            std::string("track the creation order of group /") + name);
  return w.need(H5Gcreate2(file, name, H5P_DEFAULT, properties, H5P_DEFAULT), std::string("create group /") + name);
}

void write_lookups(const Writer& w, hid_t lookup, const std::vector<Lookup>& lookups) {
  for (const Lookup& l : lookups) {
    const std::string where = "lookup /lookup/" + l.name;
    const hsize_t length = l.values.size();
    Handle space(w.need(H5Screate_simple(1, &length, nullptr), "make the dataspace of " + where), H5Sclose);
    Handle properties(w.need(H5Pcreate(H5P_DATASET_CREATE), "make the properties of " + where), H5Pclose);
    untimed(w, properties);
    Handle dataset(w.need(H5Dcreate2(lookup, l.name.c_str(), H5T_STD_I32LE, space, H5P_DEFAULT, properties, H5P_DEFAULT),
                          "create " + where),
                   H5Dclose);
    w.need_ok(H5Dwrite(dataset, H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, l.values.data()), "write " + where);
  }
}

// The temporary name a file is written under. A file of that name left by a write that was
// killed goes; anything else of that name is not the writer's to remove, and creating the file
// over it fails.
std::filesystem::path partial_name(const std::filesystem::path& file) {
  std::filesystem::path partial = file;
  partial += ".partial";
  std::error_code ec;
  if (std::filesystem::is_regular_file(partial, ec)) std::filesystem::remove(partial, ec);
  return partial;
}

void remove_partial(const std::filesystem::path& partial) {
  std::error_code ec;
  if (std::filesystem::is_regular_file(partial, ec)) std::filesystem::remove(partial, ec);
}

// The complete file takes its name.
void rename_complete(const std::filesystem::path& partial, const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::rename(partial, file, ec);
  if (ec) {
    const std::string cause = ec.message();
    std::filesystem::remove(partial, ec);
    fail(file, "cannot replace the file with the one written: " + cause);
  }
}

#endif

}  // namespace mirab65::omx
