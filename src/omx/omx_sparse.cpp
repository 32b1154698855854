// OMX files of sparse matrices: square chunks, of which only those holding a cell are stored,
// each shuffled and deflated here and handed to HDF5 whole.
#include "omx/omx.h"

#include "omx/omx_parts.h"
#include "omx/sparse_zlib.h"

#if MIRAB65_HAVE_HDF5
#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>

#if !H5_VERSION_GE(1, 10, 3)
#error "the OMX writer needs HDF5 1.10.3 or later (H5Dwrite_chunk)"
#endif
#endif

namespace mirab65::omx {

#if !MIRAB65_HAVE_HDF5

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

namespace {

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

// Sparse matrices: chunks of kSparseTile x kSparseTile cells, every one stored. A chunk with a cell is shuffled and deflated here, as the dataset's two filters would do it,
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
    // The shuffle puts byte k of cell p at k x cells + p: with the cells in order, byte by byte,
    // the bytes come out in the order of their places.
    std::sort(touched_.begin(), touched_.end());
    bytes_.clear();
    for (size_t k = 0; k < sizeof(double); ++k)
      for (size_t p : touched_) {
        unsigned char b[sizeof(double)];
        std::memcpy(b, &values_[p], sizeof b);
        if (b[k] != 0) bytes_.push_back({static_cast<uint32_t>(k * cells_ + p), b[k]});
      }
    for (size_t p : touched_) seen_[p] = 0;
    touched_.clear();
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
  // Every chunk is stored, those without a cell as one all-zero chunk packed once: a reader that
  // does not take a chunk never written as the fill value still reads every cell right.
  std::vector<unsigned char> empty;
  append_zero_zlib(static_cast<uint32_t>(chunk[0] * chunk[1] * sizeof(double)), empty);
  const hsize_t chunks = (dims[0] + chunk[0] - 1) / chunk[0] * chunk_cols;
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
    size_t next = 0;
    for (hsize_t number = 0; number < chunks; ++number) {
      const hsize_t origin[2] = {number / chunk_cols * chunk[0], number % chunk_cols * chunk[1]};
      const std::vector<unsigned char>* packed = &empty;
      if (next < order.size() && order[next].first == number) {
        for (; next < order.size() && order[next].first == number; ++next) {
          const SparseMatrix::Cell& c = m.cells[order[next].second];
          packer.add(static_cast<size_t>((static_cast<hsize_t>(c.row) - origin[0]) * chunk[1] +
                                         (static_cast<hsize_t>(c.col) - origin[1])),
                     c.value);
        }
        packed = &packer.pack();
      }
      // The message is made only where it is needed: this runs once per chunk.
      if (H5Dwrite_chunk(dataset, H5P_DEFAULT, 0, origin, packed->size(), packed->data()) < 0)
        w.failed("write a chunk of " + where);
    }
  }
}

}  // namespace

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
    o.id.emplace(create_file_in_memory(o.w, o.partial), H5Fclose);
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
