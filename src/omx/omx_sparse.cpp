// OMX files of sparse matrices: square chunks, every one stored, those holding a cell shuffled
// and deflated here and handed to HDF5 whole, the others one all-zero chunk.
#include "omx/omx.h"

#include "omx/omx_parts.h"
#include "omx/sparse_zlib.h"

#if MIRAB65_HAVE_HDF5
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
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

SparseFile::SparseFile(const std::filesystem::path& file, int32_t, int32_t, const std::vector<std::string>&,
                       const std::vector<Lookup>&) {
  fail(file, "cannot write an OMX file: this program was built without the HDF5 library");
}

SparseFile::~SparseFile() = default;

void SparseFile::write(const std::vector<SparseMatrix>&, const Written&) {}

#else

// What the file made ahead keeps from its making to the writing of the cells (SparseFile::Open).
namespace sparse {

// Sparse matrices: chunks of kSparseTile x kSparseTile cells, every one stored, all of them first
// as the one all-zero chunk when the file is made. A chunk with a cell is shuffled and deflated
// here, as the dataset's two filters would do it, and handed to HDF5 whole (a direct chunk write)
// over its all-zero one. A chunk is nearly all zero, so it is never laid out: its bytes other
// than 0 are placed where the shuffle puts them and the zlib stream is made from them alone
// (sparse_zlib.h). Through HDF5's filters or zlib itself, the time would go with every byte of
// every chunk stored, and the chunks would be several times the work of the rest of the export.
// Readers undo the filters as for any other chunk.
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
    // the bytes come out in the order of their places. A byte that is 0 in every cell (the low
    // ones, in whole numbers of trips) is passed over at once.
    std::sort(touched_.begin(), touched_.end());
    bits_.clear();
    uint64_t any = 0;
    for (size_t p : touched_) {
      bits_.push_back(std::bit_cast<uint64_t>(values_[p]));
      any |= bits_.back();
      seen_[p] = 0;
    }
    bytes_.clear();
    for (size_t k = 0; k < sizeof(double); ++k) {
      const int shift = static_cast<int>(8 * k);
      if ((any >> shift & 0xFF) == 0) continue;
      for (size_t i = 0; i < touched_.size(); ++i) {
        const auto b = static_cast<uint8_t>(bits_[i] >> shift);
        if (b != 0) bytes_.push_back({static_cast<uint32_t>(k * cells_ + touched_[i]), b});
      }
    }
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
  std::vector<uint64_t> bits_;  // the touched cells' bits, in order
  std::vector<PlacedByte> bytes_;
  std::vector<unsigned char> packed_;
};

// The chunks of a rows x cols matrix, numbered row by row of chunks.
struct Chunking {
  Chunking(int32_t rows, int32_t cols)
      : dims{static_cast<hsize_t>(rows), static_cast<hsize_t>(cols)},
        chunk{static_cast<hsize_t>(std::min(rows, kSparseTile)), static_cast<hsize_t>(std::min(cols, kSparseTile))},
        shift{shift_of(rows), shift_of(cols)},
        across((dims[1] + chunk[1] - 1) / chunk[1]),
        count((dims[0] + chunk[0] - 1) / chunk[0] * across) {}
  hsize_t dims[2], chunk[2];
  int shift[2];           // a cell's row or column shifted right by this is its chunk's
  hsize_t across, count;  // chunks in a row of chunks, and in all
  // This runs twice for every cell: shifts, not divisions.
  hsize_t number_of(const SparseMatrix::Cell& c) const {
    return (static_cast<uint32_t>(c.row) >> shift[0]) * across + (static_cast<uint32_t>(c.col) >> shift[1]);
  }
  // The tile's where the side has more than one chunk; where it has one, every index gives 0.
  static int shift_of(int32_t side) { return side > kSparseTile ? std::countr_zero(static_cast<uint32_t>(kSparseTile)) : 31; }
  static_assert(std::has_single_bit(static_cast<uint32_t>(kSparseTile)), "the tile is a power of two");
  void origin_of(hsize_t number, hsize_t origin[2]) const {
    origin[0] = number / across * chunk[0];
    origin[1] = number % across * chunk[1];
  }
};

}  // namespace sparse

using sparse::ChunkPacker;
using sparse::Chunking;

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

void write_chunk(const Writer& w, hid_t dataset, const hsize_t origin[2], const std::vector<unsigned char>& bytes,
                 const std::string& name) {
  // The message is made only where it is needed: this runs once per chunk.
  if (H5Dwrite_chunk(dataset, H5P_DEFAULT, 0, origin, bytes.size(), bytes.data()) < 0)
    w.failed("write a chunk of matrix /data/" + name);
}

// The matrix's dataset, with no chunk yet.
hid_t create_sparse_matrix(const Writer& w, hid_t data, const Chunking& c, const std::string& name) {
  Handle space(w.need(H5Screate_simple(2, c.dims, nullptr), "make the matrix dataspace"), H5Sclose);
  Handle properties(w.need(H5Pcreate(H5P_DATASET_CREATE), "make the matrix dataset properties"), H5Pclose);
  w.need_ok(H5Pset_chunk(properties, 2, c.chunk), "set the matrix chunks");
  w.need_ok(H5Pset_shuffle(properties), "set the shuffle filter");
  w.need_ok(H5Pset_deflate(properties, 1), "set the deflate filter");
  const double zero = 0.0;
  w.need_ok(H5Pset_fill_value(properties, H5T_NATIVE_DOUBLE, &zero), "set the matrix fill value");
  untimed(w, properties);
  // Chunks are only ever written whole, past the chunk cache: it is not needed.
  Handle access(w.need(H5Pcreate(H5P_DATASET_ACCESS), "make the matrix dataset access properties"), H5Pclose);
  w.need_ok(H5Pset_chunk_cache(access, 0, 0, H5D_CHUNK_CACHE_W0_DEFAULT), "turn off the chunk cache");
  return w.need(H5Dcreate2(data, name.c_str(), H5T_IEEE_F64LE, space, H5P_DEFAULT, properties, access),
                "create matrix /data/" + name);
}

// Every chunk of the matrix stored as `empty`, the all-zero chunk.
void store_empty_chunks(const Writer& w, hid_t dataset, const Chunking& c, const std::vector<unsigned char>& empty,
                        const std::string& name) {
  hsize_t origin[2];
  for (hsize_t number = 0; number < c.count; ++number) {
    c.origin_of(number, origin);
    write_chunk(w, dataset, origin, empty, name);
  }
}

// The chunks of `m` that hold a cell, written over the all-zero ones.
void write_sparse_cells(const Writer& w, hid_t dataset, const Chunking& c, const SparseMatrix& m, ChunkPacker& packer,
                        std::vector<uint32_t>& starts, std::vector<uint32_t>& order, std::vector<uint32_t>& next) {
  // The cells by chunk, in the order given within a chunk (a counting sort).
  starts.assign(static_cast<size_t>(c.count) + 1, 0);
  for (const SparseMatrix::Cell& cell : m.cells) ++starts[static_cast<size_t>(c.number_of(cell)) + 1];
  for (size_t n = 1; n < starts.size(); ++n) starts[n] += starts[n - 1];
  order.resize(m.cells.size());
  next.assign(starts.begin(), starts.end() - 1);
  for (uint32_t i = 0; i < m.cells.size(); ++i) order[next[static_cast<size_t>(c.number_of(m.cells[i]))]++] = i;
  hsize_t origin[2];
  for (hsize_t number = 0; number < c.count; ++number) {
    const uint32_t first = starts[static_cast<size_t>(number)], end = starts[static_cast<size_t>(number) + 1];
    if (first == end) continue;
    c.origin_of(number, origin);
    for (uint32_t k = first; k < end; ++k) {
      const SparseMatrix::Cell& cell = m.cells[order[k]];
      packer.add(static_cast<size_t>((static_cast<hsize_t>(cell.row) - origin[0]) * c.chunk[1] +
                                     (static_cast<hsize_t>(cell.col) - origin[1])),
                 cell.value);
    }
    write_chunk(w, dataset, origin, packer.pack(), m.name);
  }
}

}  // namespace

void write_file(const std::filesystem::path& file, int32_t rows, int32_t cols,
                const std::vector<SparseMatrix>& matrices, const std::vector<Lookup>& lookups) {
  check_arguments(file, rows, cols, matrices, lookups);
  std::vector<std::string> names;
  for (const SparseMatrix& m : matrices) names.push_back(m.name);
  SparseFile(file, rows, cols, names, lookups).write(matrices);
}

// The file made ahead: its temporary file created, the file in memory with /data and its
// matrices open for the cells. The memory that writing the cells needs is had here too, and
// touched: memory new to the process costs a page fault as it is first touched (a large page of
// the heap, milliseconds), better taken while the cells are still being worked out.
struct SparseFile::Open {
  Open(const std::filesystem::path& file, int32_t rows, int32_t cols, const std::vector<std::string>& names)
      : file(file), partial(partial_name(file)), w(file), rows(rows), cols(cols), names(names),
        packer(static_cast<size_t>(Chunking(rows, cols).chunk[0] * Chunking(rows, cols).chunk[1])),
        starts(static_cast<size_t>(Chunking(rows, cols).count) + 1) {}
  ~Open() {
    if (out) std::fclose(out);
  }
  std::filesystem::path file, partial;
  Writer w;
  int32_t rows, cols;
  std::vector<std::string> names;
  std::FILE* out = nullptr;
  std::optional<Handle> id, data;
  std::deque<Handle> matrices;  // in the order of `names`
  ChunkPacker packer;
  std::vector<uint32_t> starts, order, next;  // the cells of a matrix by chunk
  std::vector<unsigned char> image;           // the file's bytes
};

void SparseFile::discard() {
  const std::filesystem::path partial = open_->partial;
  open_.reset();
  remove_partial(partial);
}

SparseFile::SparseFile(const std::filesystem::path& file, int32_t rows, int32_t cols,
                       const std::vector<std::string>& names, const std::vector<Lookup>& lookups) {
  check_shape(file, rows, cols);
  check_names(file, "matrix", "matrices", names);
  check_lookups_and_directory(file, rows, cols, lookups);
  QuietErrors quiet;
  open_ = std::make_unique<Open>(file, rows, cols, names);
  try {
    Open& o = *open_;
    // The temporary file now, so that a name that cannot be had fails before the work.
    o.out = std::fopen(o.partial.string().c_str(), "wb");
    if (!o.out) fail(file, std::string("cannot create the file: ") + std::strerror(errno));
    const Chunking c(rows, cols);
    std::vector<unsigned char> empty;
    append_zero_zlib(static_cast<uint32_t>(c.chunk[0] * c.chunk[1] * sizeof(double)), empty);
    // The file's memory in one piece: its all-zero chunks, each with its entry in the chunk index
    // (some 60 bytes), the lookups and the rest, and half as much again for the chunks that
    // hold cells (a third more for a large region's trip tables), so that it does not grow once
    // the cells are known. The image that it is copied into is made as large.
    const size_t start = static_cast<size_t>(c.count) * names.size() * (empty.size() + 64) + (size_t{1} << 16) +
                         static_cast<size_t>(std::max(rows, cols)) * sizeof(int32_t) * lookups.size();
    const size_t increment = start + start / 2;
    o.image.resize(increment);
    o.id.emplace(create_file_in_memory(o.w, o.partial, increment), H5Fclose);
    write_root_attributes(o.w, *o.id, rows, cols);
    o.data.emplace(make_group(o.w, *o.id, "data"), H5Gclose);
    {
      Handle lookup(make_group(o.w, *o.id, "lookup"), H5Gclose);
      write_lookups(o.w, lookup, lookups);
    }
    for (const std::string& name : names) {
      o.matrices.emplace_back(create_sparse_matrix(o.w, *o.data, c, name), H5Dclose);
      store_empty_chunks(o.w, o.matrices.back(), c, empty, name);
    }
  } catch (...) {
    // Whatever failed (the HDF5 library, the disk, memory), the temporary file goes with it.
    discard();
    throw;
  }
}

SparseFile::~SparseFile() {
  if (!open_) return;
  QuietErrors quiet;
  discard();
}

void SparseFile::write(const std::vector<SparseMatrix>& matrices, const Written& written) {
  if (!open_) throw std::logic_error("an OMX file's matrices are written once");
  Open& o = *open_;
  check_sparse_matrices(o.file, o.rows, o.cols, matrices);
  std::vector<size_t> index;
  for (const SparseMatrix& m : matrices) {
    const auto at = std::find(o.names.begin(), o.names.end(), m.name);
    if (at == o.names.end()) fail(o.file, "matrix '" + m.name + "' is not one of the file's");
    index.push_back(static_cast<size_t>(at - o.names.begin()));
  }
  QuietErrors quiet;
  try {
    const Chunking c(o.rows, o.cols);
    for (size_t i = 0; i < matrices.size(); ++i)
      write_sparse_cells(o.w, o.matrices[index[i]], c, matrices[i], o.packer, o.starts, o.order, o.next);
    o.matrices.clear();
    o.data.reset();
    // The file complete in memory (the flush writes out what HDF5 still holds): its image, then
    // the file closed.
    o.w.need_ok(H5Fflush(*o.id, H5F_SCOPE_LOCAL), "finish the file");
    const ssize_t size = H5Fget_file_image(*o.id, nullptr, 0);
    if (size < 0) o.w.failed("take the file's image");
    std::vector<unsigned char>& image = o.image;
    image.resize(static_cast<size_t>(size));
    if (H5Fget_file_image(*o.id, image.data(), image.size()) != size) o.w.failed("take the file's image");
    o.w.need_ok(o.id->close(), "close the file");
    // Written here and then read by `written` from the cache: a thread of its own for the write
    // costs as much as it saves.
    const bool ok = std::fwrite(image.data(), 1, image.size(), o.out) == image.size();
    const int error = errno;
    const int closed = std::fclose(o.out);
    o.out = nullptr;
    if (!ok || closed != 0) fail(o.file, std::string("cannot write the file: ") + std::strerror(ok ? errno : error));
    if (written) written(image);
  } catch (...) {
    // Whatever failed (the HDF5 library, the disk, memory), the temporary file goes with it.
    discard();
    throw;
  }
  const std::filesystem::path partial = o.partial, file = o.file;
  open_.reset();
  rename_complete(partial, file);
}

#endif

}  // namespace mirab65::omx
