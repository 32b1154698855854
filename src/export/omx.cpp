// Writes OMX 0.2 matrix files through the HDF5 C library: the root attributes, /data with one
// chunked, compressed float64 dataset per matrix (whole, or sparse: only the chunks that hold a
// cell) and /lookup with the lookups. Without HDF5 in the build, writing throws.
#include "omx.h"

#include "sparse_zlib.h"

#include <stdexcept>
#include <system_error>

#if MIRAB65_HAVE_HDF5
#include <hdf5.h>
#include <hdf5_hl.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <set>
#include <type_traits>
#include <utility>

#if !H5_VERSION_GE(1, 10, 3)
#error "the OMX writer needs HDF5 1.10.3 or later (H5Dwrite_chunk)"
#endif
#endif

namespace mirab65::omx {

namespace {

[[noreturn]] void fail(const std::filesystem::path& file, const std::string& what) {
  throw std::runtime_error(file.string() + ": " + what);
}

}  // namespace

#if !MIRAB65_HAVE_HDF5

bool available() { return false; }

void write_file(const std::filesystem::path& file, int32_t, int32_t, const std::vector<Matrix>&,
                const std::vector<Lookup>&) {
  fail(file, "cannot write an OMX file: this program was built without the HDF5 library");
}

void write_file(const std::filesystem::path& file, int32_t, int32_t, const std::vector<SparseMatrix>&,
                const std::vector<Lookup>&) {
  fail(file, "cannot write an OMX file: this program was built without the HDF5 library");
}

struct SparseFile::Open {};

SparseFile::SparseFile(const std::filesystem::path& file, int32_t, int32_t, const std::vector<Lookup>&) {
  fail(file, "cannot write an OMX file: this program was built without the HDF5 library");
}

SparseFile::~SparseFile() = default;

void SparseFile::write(const std::vector<SparseMatrix>&) {}

#else

static_assert(std::is_same_v<int32_t, int>, "lookups are written with HDF5's int functions");

bool available() { return true; }

namespace {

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

// Everything that can fail while the file is written reports here: the file's name, what was
// being done and HDF5's own word on the cause.
class Writer {
 public:
  explicit Writer(const std::filesystem::path& file) : file_(file) {}

  [[noreturn]] void failed(const std::string& doing) const {
    std::string cause = hdf5_cause();
    fail(file_, "cannot " + doing + (cause.empty() ? "" : ": " + cause));
  }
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

template <typename M>
void check_matrix_names(const std::filesystem::path& file, const std::vector<M>& matrices) {
  std::vector<std::string> names;
  for (const M& m : matrices) names.push_back(m.name);
  check_names(file, "matrix", "matrices", names);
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

void check_arguments(const std::filesystem::path& file, int32_t rows, int32_t cols, const std::vector<Matrix>& matrices,
                     const std::vector<Lookup>& lookups) {
  check_shape(file, rows, cols);
  const uint64_t cells = static_cast<uint64_t>(rows) * static_cast<uint64_t>(cols);
  check_matrix_names(file, matrices);
  for (const Matrix& m : matrices) {
    if (m.cells.size() != cells)
      fail(file, "matrix '" + m.name + "' has " + std::to_string(m.cells.size()) + " cells, not " +
                     std::to_string(rows) + " x " + std::to_string(cols) + " = " + std::to_string(cells));
  }
  check_lookups_and_directory(file, rows, cols, lookups);
}

void check_sparse_matrices(const std::filesystem::path& file, int32_t rows, int32_t cols,
                           const std::vector<SparseMatrix>& matrices) {
  check_matrix_names(file, matrices);
  for (const SparseMatrix& m : matrices)
    for (size_t i = 0; i < m.cells.size(); ++i) {
      const SparseMatrix::Cell& c = m.cells[i];
      if (c.row < 0 || c.row >= rows || c.col < 0 || c.col >= cols)
        fail(file, "matrix '" + m.name + "' cell " + std::to_string(i + 1) + " (row " + std::to_string(c.row) +
                       ", column " + std::to_string(c.col) + ") is outside the " + std::to_string(rows) + " x " +
                       std::to_string(cols) + " matrix");
    }
}

void check_arguments(const std::filesystem::path& file, int32_t rows, int32_t cols,
                     const std::vector<SparseMatrix>& matrices, const std::vector<Lookup>& lookups) {
  check_shape(file, rows, cols);
  check_sparse_matrices(file, rows, cols, matrices);
  check_lookups_and_directory(file, rows, cols, lookups);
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

// /data and /lookup keep the order in which their datasets were created, so that readers that
// list matrices in creation order when it is tracked list them in the order written.
hid_t make_group(const Writer& w, hid_t file, const char* name) {
  Handle properties(w.need(H5Pcreate(H5P_GROUP_CREATE), std::string("make the properties of group /") + name),
                    H5Pclose);
  w.need_ok(H5Pset_link_creation_order(properties, H5P_CRT_ORDER_TRACKED),
            std::string("track the creation order of group /") + name);
  return w.need(H5Gcreate2(file, name, H5P_DEFAULT, properties, H5P_DEFAULT), std::string("create group /") + name);
}

// No attribute marks the matrices for the reference reader. It lists them as the CArray nodes
// of /data, and PyTables takes a dataset without its own CLASS attribute for a CArray when the
// dataset is chunked and of fixed size (which_class, asked by Group._g_get_child_leaf_class); a
// contiguous dataset would be an Array and go unseen. Hence the chunked layout and no maximum
// dimensions beyond the shape.
void write_matrices(const Writer& w, hid_t data, int32_t rows, int32_t cols, const std::vector<Matrix>& matrices) {
  const hsize_t dims[2] = {static_cast<hsize_t>(rows), static_cast<hsize_t>(cols)};
  // Chunks of whole rows, about 64 KiB of them: a reader going row by row finds each row in one
  // chunk, and zlib gets enough of a mostly empty trip table to compress it well.
  const hsize_t row_bytes = dims[1] * sizeof(double);
  const hsize_t chunk[2] = {std::clamp<hsize_t>(65536 / row_bytes, 1, dims[0]), dims[1]};

  Handle space(w.need(H5Screate_simple(2, dims, nullptr), "make the matrix dataspace"), H5Sclose);
  Handle properties(w.need(H5Pcreate(H5P_DATASET_CREATE), "make the matrix dataset properties"), H5Pclose);
  w.need_ok(H5Pset_chunk(properties, 2, chunk), "set the matrix chunks");
  // The compression the format recommends: the shuffle filter, then zlib at level 1.
  w.need_ok(H5Pset_shuffle(properties), "set the shuffle filter");
  w.need_ok(H5Pset_deflate(properties, 1), "set the deflate filter");

  for (const Matrix& m : matrices) {
    const std::string where = "matrix /data/" + m.name;
    Handle dataset(w.need(H5Dcreate2(data, m.name.c_str(), H5T_IEEE_F64LE, space, H5P_DEFAULT, properties, H5P_DEFAULT),
                          "create " + where),
                   H5Dclose);
    w.need_ok(H5Dwrite(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, m.cells.data()), "write " + where);
  }
}

// Sparse matrices: chunks of kSparseTile x kSparseTile cells, each stored only when it holds a
// cell. A stored chunk is shuffled and deflated here, as the dataset's two filters would do it,
// and handed to HDF5 whole (a direct chunk write). A chunk is nearly all zero, so it is never
// laid out: its bytes other than 0 are placed where the shuffle puts them and the zlib stream is
// made from them alone (sparse_zlib.h). Through HDF5's filters or zlib itself, the time would go
// with every byte of every chunk stored, and the chunks would be several times the work of the
// rest of the export. Readers undo the filters as for any other chunk.
static_assert(std::endian::native == std::endian::little, "the cells are stored in the bytes of H5T_IEEE_F64LE");

class ChunkPacker {
 public:
  explicit ChunkPacker(size_t cells) : cells_(cells), values_(cells), seen_(cells) {}

  // A cell of the chunk in hand, by its position in the chunk (row-major); given twice, it adds.
  void add(size_t position, double value) {
    if (seen_[position]) {
      values_[position] += value;
    } else {
      seen_[position] = 1;
      values_[position] = value;
      touched_.push_back(position);
    }
  }

  // The chunk in hand, shuffled (byte k of every cell, then byte k + 1...) and deflated; the
  // packer is empty again afterwards.
  const std::vector<unsigned char>& pack() {
    bytes_.clear();
    for (size_t p : touched_) {
      unsigned char b[sizeof(double)];
      std::memcpy(b, &values_[p], sizeof b);
      for (size_t k = 0; k < sizeof b; ++k)
        if (b[k] != 0) bytes_.push_back({static_cast<uint32_t>(k * cells_ + p), b[k]});
      seen_[p] = 0;
    }
    touched_.clear();
    std::sort(bytes_.begin(), bytes_.end(), [](const PlacedByte& x, const PlacedByte& y) { return x.at < y.at; });
    packed_.clear();
    append_sparse_zlib(static_cast<uint32_t>(cells_ * sizeof(double)), bytes_, packed_);
    return packed_;
  }

 private:
  size_t cells_;
  std::vector<double> values_;
  std::vector<unsigned char> seen_;
  std::vector<size_t> touched_;
  std::vector<PlacedByte> bytes_;
  std::vector<unsigned char> packed_;
};

void write_sparse_matrices(const Writer& w, hid_t data, int32_t rows, int32_t cols,
                           const std::vector<SparseMatrix>& matrices) {
  const hsize_t dims[2] = {static_cast<hsize_t>(rows), static_cast<hsize_t>(cols)};
  const hsize_t chunk[2] = {static_cast<hsize_t>(std::min(rows, kSparseTile)),
                            static_cast<hsize_t>(std::min(cols, kSparseTile))};
  const hsize_t chunk_cols = (dims[1] + chunk[1] - 1) / chunk[1];

  Handle space(w.need(H5Screate_simple(2, dims, nullptr), "make the matrix dataspace"), H5Sclose);
  Handle properties(w.need(H5Pcreate(H5P_DATASET_CREATE), "make the matrix dataset properties"), H5Pclose);
  w.need_ok(H5Pset_chunk(properties, 2, chunk), "set the matrix chunks");
  w.need_ok(H5Pset_shuffle(properties), "set the shuffle filter");
  w.need_ok(H5Pset_deflate(properties, 1), "set the deflate filter");
  const double zero = 0.0;
  w.need_ok(H5Pset_fill_value(properties, H5T_NATIVE_DOUBLE, &zero), "set the matrix fill value");

  ChunkPacker packer(static_cast<size_t>(chunk[0] * chunk[1]));
  std::vector<std::pair<hsize_t, size_t>> order;  // (chunk number, cell number), sorted
  for (const SparseMatrix& m : matrices) {
    const std::string where = "matrix /data/" + m.name;
    Handle dataset(w.need(H5Dcreate2(data, m.name.c_str(), H5T_IEEE_F64LE, space, H5P_DEFAULT, properties, H5P_DEFAULT),
                          "create " + where),
                   H5Dclose);
    order.clear();
    for (size_t i = 0; i < m.cells.size(); ++i) {
      const SparseMatrix::Cell& c = m.cells[i];
      order.emplace_back(static_cast<hsize_t>(c.row) / chunk[0] * chunk_cols + static_cast<hsize_t>(c.col) / chunk[1], i);
    }
    std::sort(order.begin(), order.end());
    for (size_t first = 0; first < order.size();) {
      const hsize_t number = order[first].first;
      const hsize_t origin[2] = {number / chunk_cols * chunk[0], number % chunk_cols * chunk[1]};
      size_t next = first;
      for (; next < order.size() && order[next].first == number; ++next) {
        const SparseMatrix::Cell& c = m.cells[order[next].second];
        packer.add(static_cast<size_t>((static_cast<hsize_t>(c.row) - origin[0]) * chunk[1] +
                                       (static_cast<hsize_t>(c.col) - origin[1])),
                   c.value);
      }
      const std::vector<unsigned char>& packed = packer.pack();
      w.need_ok(H5Dwrite_chunk(dataset, H5P_DEFAULT, 0, origin, packed.size(), packed.data()), "write a chunk of " + where);
      first = next;
    }
  }
}

void write_lookups(const Writer& w, hid_t lookup, const std::vector<Lookup>& lookups) {
  for (const Lookup& l : lookups) {
    const hsize_t length = l.values.size();
    w.need_ok(H5LTmake_dataset_int(lookup, l.name.c_str(), 1, &length, l.values.data()),
              "write lookup /lookup/" + l.name);
  }
}

hid_t create_file(const Writer& w, const std::filesystem::path& path) {
  return w.need(H5Fcreate(path.string().c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT), "create the file");
}

void write_root_attributes(const Writer& w, hid_t file, int32_t rows, int32_t cols) {
  write_version(w, file);
  const int shape[2] = {rows, cols};
  w.need_ok(H5LTset_attribute_int(file, "/", "SHAPE", shape, 2), "write the SHAPE attribute");
}

template <typename WriteMatrices>
void write_contents(const Writer& w, const std::filesystem::path& path, int32_t rows, int32_t cols,
                    const WriteMatrices& write_matrices, const std::vector<Lookup>& lookups) {
  Handle file(create_file(w, path), H5Fclose);
  write_root_attributes(w, file, rows, cols);
  {
    Handle data(make_group(w, file, "data"), H5Gclose);
    write_matrices(w, data);
  }
  {
    Handle lookup(make_group(w, file, "lookup"), H5Gclose);
    write_lookups(w, lookup, lookups);
  }
  w.need_ok(file.close(), "finish writing the file");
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

// Writes the file under a temporary name and renames it when complete.
template <typename WriteMatrices>
void write_whole_file(const std::filesystem::path& file, int32_t rows, int32_t cols,
                      const WriteMatrices& write_matrices, const std::vector<Lookup>& lookups) {
  QuietErrors quiet;
  Writer w(file);
  const std::filesystem::path partial = partial_name(file);
  try {
    write_contents(w, partial, rows, cols, write_matrices, lookups);
  } catch (...) {
    remove_partial(partial);
    throw;
  }
  rename_complete(partial, file);
}

}  // namespace

void write_file(const std::filesystem::path& file, int32_t rows, int32_t cols, const std::vector<Matrix>& matrices,
                const std::vector<Lookup>& lookups) {
  check_arguments(file, rows, cols, matrices, lookups);
  write_whole_file(
      file, rows, cols, [&](const Writer& w, hid_t data) { write_matrices(w, data, rows, cols, matrices); }, lookups);
}

void write_file(const std::filesystem::path& file, int32_t rows, int32_t cols,
                const std::vector<SparseMatrix>& matrices, const std::vector<Lookup>& lookups) {
  check_arguments(file, rows, cols, matrices, lookups);
  SparseFile(file, rows, cols, lookups).write(matrices);
}

// The file made ahead: open under its temporary name, with /data open for the matrices.
struct SparseFile::Open {
  Open(const std::filesystem::path& file, int32_t rows, int32_t cols)
      : file(file), partial(partial_name(file)), w(file), rows(rows), cols(cols) {}
  std::filesystem::path file, partial;
  Writer w;
  int32_t rows, cols;
  std::optional<Handle> id, data;
};

void SparseFile::discard() {
  const std::filesystem::path partial = open_->partial;
  open_.reset();
  remove_partial(partial);
}

SparseFile::SparseFile(const std::filesystem::path& file, int32_t rows, int32_t cols,
                       const std::vector<Lookup>& lookups) {
  check_shape(file, rows, cols);
  check_lookups_and_directory(file, rows, cols, lookups);
  QuietErrors quiet;
  open_ = std::make_unique<Open>(file, rows, cols);
  try {
    Open& o = *open_;
    o.id.emplace(create_file(o.w, o.partial), H5Fclose);
    write_root_attributes(o.w, *o.id, rows, cols);
    o.data.emplace(make_group(o.w, *o.id, "data"), H5Gclose);
    Handle lookup(make_group(o.w, *o.id, "lookup"), H5Gclose);
    write_lookups(o.w, lookup, lookups);
  } catch (...) {
    discard();
    throw;
  }
}

SparseFile::~SparseFile() {
  if (!open_) return;
  QuietErrors quiet;
  discard();
}

void SparseFile::write(const std::vector<SparseMatrix>& matrices) {
  if (!open_) throw std::logic_error("an OMX file's matrices are written once");
  Open& o = *open_;
  check_sparse_matrices(o.file, o.rows, o.cols, matrices);
  QuietErrors quiet;
  try {
    write_sparse_matrices(o.w, *o.data, o.rows, o.cols, matrices);
    o.data.reset();
    o.w.need_ok(o.id->close(), "finish writing the file");
  } catch (...) {
    discard();
    throw;
  }
  const std::filesystem::path partial = o.partial, file = o.file;
  open_.reset();
  rename_complete(partial, file);
}

#endif

}  // namespace mirab65::omx
