// OMX matrix files (open matrix format 0.2, on HDF5): the writer that exports trip tables for
// today's matrix tools. Built with HDF5 where the build found it; elsewhere writing reports that
// it is not available.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace mirab65::omx {

// True when the program was built with HDF5 and so can write OMX files.
bool available();

// One matrix: rows x columns cells in row-major order, row = origin zone index, column =
// destination zone index. Written as a float64 dataset /data/<name>.
struct Matrix {
  std::string name;
  std::vector<double> cells;
};

// A mostly empty matrix (a trip table of a large region), given by its cells other than 0: row
// and column indexes from 0, in any order; a cell given more than once holds the sum of its
// values. Written like a Matrix, as a float64 dataset /data/<name>, but in square chunks of
// kSparseTile x kSparseTile cells (fewer where the matrix is smaller), every one stored: those
// without a given cell as one all-zero chunk compressed once, so that every reader, also one that
// does not take a chunk never written as the fill value, reads each cell right.
struct SparseMatrix {
  struct Cell {
    int32_t row, col;
    double value;
  };
  std::string name;
  std::vector<Cell> cells;
};
constexpr int32_t kSparseTile = 256;

// One lookup: a value per row or per column (usually the zone numbers). Written as a 32-bit
// integer dataset /lookup/<name>.
struct Lookup {
  std::string name;
  std::vector<int32_t> values;
};

// Writes an OMX file of rows x cols matrices, replacing the file if it exists. The file is
// written under a temporary name beside it and renamed when complete, so a failed write leaves
// no half-written file and the old file, if any, as it was.
// Throws std::runtime_error naming the file and what is wrong or what failed: no HDF5 in this
// build, rows or cols below 1, a matrix whose cell count is not rows x cols, a lookup whose
// length is neither rows nor cols, an empty, duplicate or unusable (containing '/', or ".")
// matrix or lookup name, a directory that does not exist, or any error of the HDF5 library.
void write_file(const std::filesystem::path& file, int32_t rows, int32_t cols,
                const std::vector<Matrix>& matrices, const std::vector<Lookup>& lookups);
// The same for sparse matrices. A cell outside the matrix is an error too. The work grows with the
// cells given and the number of chunks, not with rows x cols.
void write_file(const std::filesystem::path& file, int32_t rows, int32_t cols,
                const std::vector<SparseMatrix>& matrices, const std::vector<Lookup>& lookups);

// The same file of sparse matrices made in two goes: the file with its attributes, its lookups
// and its matrices, every chunk of them stored as zero, when the object is made; the matrices'
// cells once they are known, where only the chunks that hold a cell are written again. Making
// the file and storing the thousands of chunks of a large region is most of the work, so it can
// be done ahead, on another thread, while the cells are still being worked out. The temporary
// file is created with the object and holds the file once `write` has completed; an object
// destroyed before that removes it. Throws as write_file does: the constructor for the file,
// its shape, the matrix names and its lookups, `write` for the matrices.
class SparseFile {
 public:
  // `names`: the matrices, in the order the file lists them.
  SparseFile(const std::filesystem::path& file, int32_t rows, int32_t cols, const std::vector<std::string>& names,
             const std::vector<Lookup>& lookups);
  ~SparseFile();
  SparseFile(const SparseFile&) = delete;
  SparseFile& operator=(const SparseFile&) = delete;

  // The file's bytes, the whole file in one piece, once they are on their way to the disk.
  using Written = std::function<void(std::span<const unsigned char>)>;

  // Writes the matrices' cells, writes the file and renames it; once only. Each matrix is one of
  // those named when the object was made, given at most once; one not given stays all zero. The
  // file is made in memory and written to its temporary name in one piece; `written`, where
  // given, sees those bytes (so that they need not be read back to take a digest of the file).
  void write(const std::vector<SparseMatrix>& matrices, const Written& written = {});

 private:
  struct Open;
  std::unique_ptr<Open> open_;
  // Closes what is open and removes the temporary file.
  void discard();
};

}  // namespace mirab65::omx
