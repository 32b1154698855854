// Writes OMX 0.2 matrix files through the HDF5 C library: the root attributes, /data with one
// chunked, compressed float64 dataset per matrix and /lookup with the lookups. Without HDF5 in
// the build, writing throws.
#include "omx/omx.h"

#include "omx/omx_parts.h"

#if MIRAB65_HAVE_HDF5
#include <algorithm>
#endif

namespace mirab65::omx {

#if !MIRAB65_HAVE_HDF5

void write_file(const std::filesystem::path& file, int32_t, int32_t, const std::vector<Matrix>&,
                const std::vector<Lookup>&) {
  fail(file, "cannot write an OMX file: this program was built without the HDF5 library");
}

#else

namespace {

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
  untimed(w, properties);

  for (const Matrix& m : matrices) {
    const std::string where = "matrix /data/" + m.name;
    Handle dataset(w.need(H5Dcreate2(data, m.name.c_str(), H5T_IEEE_F64LE, space, H5P_DEFAULT, properties, H5P_DEFAULT),
                          "create " + where),
                   H5Dclose);
    w.need_ok(H5Dwrite(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, m.cells.data()), "write " + where);
  }
}

// Writes the file under a temporary name and renames it when complete.
void write_whole_file(const std::filesystem::path& path, int32_t rows, int32_t cols, const std::vector<Matrix>& matrices,
                      const std::vector<Lookup>& lookups) {
  QuietErrors quiet;
  Writer w(path);
  const std::filesystem::path partial = partial_name(path);
  try {
    Handle file(create_file(w, partial), H5Fclose);
    write_root_attributes(w, file, rows, cols);
    {
      Handle data(make_group(w, file, "data"), H5Gclose);
      write_matrices(w, data, rows, cols, matrices);
    }
    {
      Handle lookup(make_group(w, file, "lookup"), H5Gclose);
      write_lookups(w, lookup, lookups);
    }
    w.need_ok(file.close(), "finish writing the file");
  } catch (...) {
    // Whatever failed (the HDF5 library, the disk, memory), the temporary file goes with it.
    remove_partial(partial);
    throw;
  }
  rename_complete(partial, path);
}

}  // namespace

void write_file(const std::filesystem::path& file, int32_t rows, int32_t cols, const std::vector<Matrix>& matrices,
                const std::vector<Lookup>& lookups) {
  check_arguments(file, rows, cols, matrices, lookups);
  write_whole_file(file, rows, cols, matrices, lookups);
}

#endif

}  // namespace mirab65::omx
