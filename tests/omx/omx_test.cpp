// OMX files as written, read back through the HDF5 C library: the root attributes and their
// types, the groups, each matrix's type, shape, chunks, filters and cells bit for bit, the
// lookups; replacing a file, and the errors that leave no file behind.
#include <gtest/gtest.h>

#if !MIRAB65_HAVE_HDF5

// A build without HDF5 has no OMX writer: the tests show as skipped.
TEST(OmxFile, NeedsTheHdf5Library) { GTEST_SKIP() << "this build has no HDF5 library, so no OMX writer"; }

#else

#include <hdf5.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "omx/omx.h"
#include "../support/temp_dir.h"

namespace mirab65 {
namespace {

using testing::TempDir;

// Closes an HDF5 identifier at the end of the scope; a negative identifier fails the test.
class Id {
 public:
  // EXPECT_GE reports a failed open but lets the test run on, so the object can hold a negative
  // identifier; the destructor allows for that.
  Id(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) { EXPECT_GE(id, 0); }
  ~Id() {
    // HDF5 returns a negative identifier when a call fails, and there is then nothing to close.
    if (id_ >= 0) close_(id_);
  }
  // A copy would close the same identifier twice. Functions such as open_file can still return an
  // Id, because the returned temporary is built directly in the caller's variable.
  Id(const Id&) = delete;
  Id& operator=(const Id&) = delete;
  // Lets an Id stand wherever an HDF5 call takes a hid_t. The Id keeps ownership, so the plain
  // value must not be used after the Id's scope ends. Within a test, later Ids are destroyed
  // first, which closes attributes and datasets before their file.
  operator hid_t() const { return id_; }

 private:
  hid_t id_;
  // Must match the kind of identifier, such as H5Aclose for an attribute or H5Sclose for a
  // dataspace.
  herr_t (*close_)(hid_t);
};

Id open_file(const std::filesystem::path& path) {
  return Id(H5Fopen(path.string().c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
}

std::vector<hsize_t> dims_of(hid_t dataset) {
  // The rank is asked for first because the second call writes one length per dimension into the
  // vector, which must already be that long.
  Id space(H5Dget_space(dataset), H5Sclose);
  std::vector<hsize_t> dims(static_cast<size_t>(H5Sget_simple_extent_ndims(space)));
  H5Sget_simple_extent_dims(space, dims.data(), nullptr);
  return dims;
}

// The names in a group, in the order they were created.
std::vector<std::string> names_in(hid_t file, const char* group) {
  std::vector<std::string> names;
  // Iterating by creation order needs a group that was written with creation order tracked.
  // Without that index the iteration fails and the list stays empty, which the callers see as a
  // mismatch with the names they expect.
  H5Literate_by_name(
      file, group, H5_INDEX_CRT_ORDER, H5_ITER_INC, nullptr,
      [](hid_t, const char* name, const H5L_info_t*, void* data) -> herr_t {
        // The callback is a C function pointer, so the lambda can capture nothing and the vector
        // arrives through the void pointer. Returning 0 goes on to the next link; a positive value
        // would end the iteration early.
        static_cast<std::vector<std::string>*>(data)->push_back(name);
        return 0;
      },
      &names, H5P_DEFAULT);
  return names;
}

// Cells whose bits a conversion would change: negative zero, a subnormal, a NaN with a payload,
// the extremes, and numbers with no short decimal form.
std::vector<double> awkward_cells() {
  // The exponent bits are all ones and the top fraction bit is set, which makes a quiet NaN; the
  // low bits 0x123 are the payload that has to survive.
  uint64_t payload_bits = 0x7ff8000000000123u;
  double payload_nan;
  // Copies the bit pattern; an assignment would convert the integer to a double of about the same
  // numeric value.
  std::memcpy(&payload_nan, &payload_bits, sizeof payload_nan);
  // Sixteen values, to fill the 4 x 4 sample matrix. 4.9e-324 becomes the smallest positive
  // subnormal double.
  return {0.0, -0.0, 0.1, 1.0 / 3.0, 4.9e-324, -1e300, std::numeric_limits<double>::max(), payload_nan,
          12.5, 0.0, 0.0, 7.0, 2.0, 1e-7, 3.0, 0.0};
}

std::vector<double> sequence(size_t n, double step) {
  std::vector<double> cells(n);
  // The steps used here (0.25, 1 and 2) give exact doubles, so results can be compared with ==.
  // For example, 16 cells at step 0.25 run from 0 to 3.75.
  for (size_t i = 0; i < n; ++i) cells[i] = static_cast<double>(i) * step;
  return cells;
}

// A 4 x 4 file of two matrices, created in other than alphabetical order, and a zone lookup.
std::vector<omx::Matrix> sample_matrices() {
  // "walk" comes before "bus" so that a file listing its matrices alphabetically would differ from
  // one that keeps the order given.
  return {{"walk", awkward_cells()}, {"bus", sequence(16, 0.25)}};
}
// Four values, because a lookup must have one value per row or per column of the 4 x 4 matrices.
const std::vector<omx::Lookup> sample_lookups = {{"zone", {101, 102, 205, 9999}}};

TEST(OmxFile, RootHoldsVersionAsFixedAsciiStringAndShapeAsTwoInt32) {
  ASSERT_TRUE(omx::available());
  TempDir dir;
  const auto path = dir.path() / "trips.omx";
  omx::write_file(path, 4, 4, sample_matrices(), sample_lookups);

  Id file = open_file(path);
  Id version(H5Aopen(file, "OMX_VERSION", H5P_DEFAULT), H5Aclose);
  Id version_type(H5Aget_type(version), H5Tclose);
  EXPECT_EQ(H5Tget_class(version_type), H5T_STRING);
  EXPECT_EQ(H5Tis_variable_str(version_type), 0);
  // Three bytes hold "0.2" with no room for a terminating null.
  EXPECT_EQ(H5Tget_size(version_type), 3u);
  EXPECT_EQ(H5Tget_cset(version_type), H5T_CSET_ASCII);
  EXPECT_EQ(H5Tget_strpad(version_type), H5T_STR_NULLTERM);
  Id version_space(H5Aget_space(version), H5Sclose);
  EXPECT_EQ(H5Sget_simple_extent_type(version_space), H5S_SCALAR);
  char text[3] = {};
  // Reading with the attribute's own type copies the three bytes unconverted. As no null follows
  // them, the string below is built with an explicit length.
  ASSERT_GE(H5Aread(version, version_type, text), 0);
  EXPECT_EQ(std::string(text, 3), "0.2");

  Id shape(H5Aopen(file, "SHAPE", H5P_DEFAULT), H5Aclose);
  Id shape_type(H5Aget_type(shape), H5Tclose);
  // H5Tequal returns a positive number for equal, 0 for different and a negative number on
  // failure, so a plain truth test would take a failure for a match. The comparison is with the
  // stored little-endian type, whatever the byte order of the machine.
  EXPECT_GT(H5Tequal(shape_type, H5T_STD_I32LE), 0);
  Id shape_space(H5Aget_space(shape), H5Sclose);
  hsize_t shape_length = 0;
  // One variable is enough only because the attribute has a single dimension; the call writes one
  // length for each.
  H5Sget_simple_extent_dims(shape_space, &shape_length, nullptr);
  EXPECT_EQ(shape_length, 2u);
  int32_t rows_cols[2] = {};
  ASSERT_GE(H5Aread(shape, H5T_NATIVE_INT32, rows_cols), 0);
  EXPECT_EQ(rows_cols[0], 4);
  EXPECT_EQ(rows_cols[1], 4);

  // Each temporary opens its group and closes it at once. A missing group gives a negative
  // identifier, which fails in the constructor.
  for (const char* group : {"data", "lookup"}) Id(H5Gopen2(file, group, H5P_DEFAULT), H5Gclose);
  EXPECT_EQ(names_in(file, "data"), (std::vector<std::string>{"walk", "bus"}));
  EXPECT_EQ(names_in(file, "lookup"), (std::vector<std::string>{"zone"}));
}

TEST(OmxFile, MatricesAreChunkedShuffledDeflatedFloat64WithTheirCellsBitForBit) {
  TempDir dir;
  const auto path = dir.path() / "trips.omx";
  const auto matrices = sample_matrices();
  omx::write_file(path, 4, 4, matrices, sample_lookups);

  Id file = open_file(path);
  for (const omx::Matrix& m : matrices) {
    SCOPED_TRACE(m.name);
    Id dataset(H5Dopen2(file, ("/data/" + m.name).c_str(), H5P_DEFAULT), H5Dclose);
    Id type(H5Dget_type(dataset), H5Tclose);
    EXPECT_GT(H5Tequal(type, H5T_IEEE_F64LE), 0);
    EXPECT_EQ(dims_of(dataset), (std::vector<hsize_t>{4, 4}));

    Id properties(H5Dget_create_plist(dataset), H5Pclose);
    EXPECT_EQ(H5Pget_layout(properties), H5D_CHUNKED);
    // Filters run in index order on writing. Shuffle has to come first: it puts bytes of equal
    // significance next to each other, which helps deflate find repeats.
    ASSERT_EQ(H5Pget_nfilters(properties), 2);
    unsigned flags = 0;
    // Goes in as the room in values and comes back as the number of parameters the filter has, so
    // it is set again before the second call.
    size_t count = 4;
    unsigned values[4] = {};
    EXPECT_EQ(H5Pget_filter2(properties, 0, &flags, &count, values, 0, nullptr, nullptr), H5Z_FILTER_SHUFFLE);
    count = 4;
    EXPECT_EQ(H5Pget_filter2(properties, 1, &flags, &count, values, 0, nullptr, nullptr), H5Z_FILTER_DEFLATE);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(values[0], 1u);  // the level

    std::vector<double> cells(16);
    ASSERT_GE(H5Dread(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, cells.data()), 0);
    // Compares bytes because == would accept 0.0 for -0.0 and would reject the NaN even when its
    // bits are unchanged.
    EXPECT_EQ(std::memcmp(cells.data(), m.cells.data(), sizeof(double) * 16), 0);
  }
}

TEST(OmxFile, LookupIsOneInt32PerZone) {
  TempDir dir;
  const auto path = dir.path() / "trips.omx";
  omx::write_file(path, 4, 4, sample_matrices(), sample_lookups);

  Id file = open_file(path);
  Id dataset(H5Dopen2(file, "/lookup/zone", H5P_DEFAULT), H5Dclose);
  Id type(H5Dget_type(dataset), H5Tclose);
  EXPECT_GT(H5Tequal(type, H5T_STD_I32LE), 0);
  EXPECT_EQ(dims_of(dataset), (std::vector<hsize_t>{4}));
  std::vector<int32_t> values(4);
  ASSERT_GE(H5Dread(dataset, H5T_NATIVE_INT32, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()), 0);
  EXPECT_EQ(values, sample_lookups[0].values);
}

// The shape is rows then columns and the cells row-major, which only a matrix that is not
// square shows; chunks are blocks of whole rows of about 64 KiB, never more rows than the matrix.
TEST(OmxFile, ShapeIsRowsByColumnsAndChunksAreWholeRowsWithinTheMatrix) {
  struct Case {
    int32_t rows, cols;
    hsize_t chunk_rows;
  };
  // Worked for 8-byte cells: a row of 100 takes 800 bytes and 65536 / 800 = 81.92, giving 81 rows.
  // A row of 9000 takes 72000 bytes, more than the target, so the chunk is the minimum of one row.
  // The two small matrices would fit many times over and are held to their own row count.
  const Case cases[] = {{1, 1, 1}, {2, 3, 2}, {100, 100, 81}, {3, 9000, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    TempDir dir;
    const auto path = dir.path() / "shape.omx";
    const size_t n = static_cast<size_t>(c.rows) * static_cast<size_t>(c.cols);
    const std::vector<double> cells = sequence(n, 1.0);
    // Sized by rows, so the lookup is valid for the matrices that are not square too. The repeated
    // 7 shows that lookup values need not be distinct.
    std::vector<int32_t> row_zones(static_cast<size_t>(c.rows), 7);
    omx::write_file(path, c.rows, c.cols, {{"m", cells}}, {{"origin", row_zones}});

    Id file = open_file(path);
    Id shape(H5Aopen(file, "SHAPE", H5P_DEFAULT), H5Aclose);
    int32_t rows_cols[2] = {};
    ASSERT_GE(H5Aread(shape, H5T_NATIVE_INT32, rows_cols), 0);
    EXPECT_EQ(rows_cols[0], c.rows);
    EXPECT_EQ(rows_cols[1], c.cols);

    Id dataset(H5Dopen2(file, "/data/m", H5P_DEFAULT), H5Dclose);
    EXPECT_EQ(dims_of(dataset), (std::vector<hsize_t>{hsize_t(c.rows), hsize_t(c.cols)}));
    Id properties(H5Dget_create_plist(dataset), H5Pclose);
    hsize_t chunk[2] = {};
    ASSERT_EQ(H5Pget_chunk(properties, 2, chunk), 2);
    EXPECT_EQ(chunk[0], c.chunk_rows);
    EXPECT_EQ(chunk[1], hsize_t(c.cols));

    std::vector<double> read(n);
    ASSERT_GE(H5Dread(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, read.data()), 0);
    // Whole numbers without a NaN or a negative zero, so == is as strict as a byte comparison
    // here.
    EXPECT_EQ(read, cells);
  }
}

TEST(OmxFile, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  TempDir dir;
  dir.put("trips.omx", "an older file, not HDF5 at all");
  const auto path = dir.path() / "trips.omx";
  // The first write replaces a file HDF5 could not open, the second a valid OMX file. Finding
  // "rail" alone afterwards shows that old matrices are not carried over.
  omx::write_file(path, 4, 4, sample_matrices(), sample_lookups);
  omx::write_file(path, 4, 4, {{"rail", sequence(16, 2.0)}}, sample_lookups);

  // Counts the directory entries; the empty braces are the end iterator. A leftover temporary file
  // would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  Id file = open_file(path);
  EXPECT_EQ(names_in(file, "data"), (std::vector<std::string>{"rail"}));
}

// Returns the message of a std::runtime_error or a type derived from it. Another kind of exception
// passes through and fails the test, and "no error" matches none of the expected messages.
std::string error_of(const std::function<void()>& write) {
  try {
    write();
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "no error";
}

TEST(OmxFile, BadArgumentsAreRejectedNamingTheFileAndLeaveNoFile) {
  TempDir dir;
  const auto path = dir.path() / "trips.omx";
  const std::string file = path.string() + ": ";
  const auto four = sequence(16, 1.0);
  struct Case {
    int32_t rows, cols;
    std::vector<omx::Matrix> matrices;
    std::vector<omx::Lookup> lookups;
    std::string message;
  };
  // Messages count matrices and lookups from 1, so an empty name in second place is "matrix 2".
  // Where a fault sits in the second entry, the first is valid, which shows that checking goes on
  // past it.
  const Case cases[] = {
      {0, 4, {}, {}, "a matrix needs at least one row and one column, not 0 x 4"},
      {4, -1, {}, {}, "a matrix needs at least one row and one column, not 4 x -1"},
      {4, 4, {{"walk", four}, {"bus", sequence(15, 1.0)}}, {}, "matrix 'bus' has 15 cells, not 4 x 4 = 16"},
      {4, 4, {{"walk", four}, {"", four}}, {}, "matrix 2 has no name"},
      {4, 4, {{"walk", four}, {"walk", four}}, {}, "two matrices are named 'walk'"},
      {4, 4, {{"a/b", four}}, {}, "matrix name 'a/b' cannot name an HDF5 dataset (a '/', a null or '.')"},
      {4, 4, {{".", four}}, {}, "matrix name '.' cannot name an HDF5 dataset (a '/', a null or '.')"},
      {2, 3, {}, {{"zone", {1, 2, 3, 4}}}, "lookup 'zone' has 4 values, not one per row (2) or per column (3)"},
      {4, 4, {}, {{"zone", {1, 2, 3, 4}}, {"zone", {1, 2, 3, 4}}}, "two lookups are named 'zone'"},
      {4, 4, {}, {{"", {1, 2, 3, 4}}}, "lookup 1 has no name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of([&] { omx::write_file(path, c.rows, c.cols, c.matrices, c.lookups); }), file + c.message);
    // The directory is shared by the cases, so a file or temporary file left by one would show
    // here.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << c.message;
  }

  const auto nowhere = dir.path() / "missing" / "trips.omx";
  EXPECT_EQ(error_of([&] { omx::write_file(nowhere, 4, 4, sample_matrices(), sample_lookups); }),
            nowhere.string() + ": directory '" + (dir.path() / "missing").string() + "' does not exist");
  // Also shows that the writer did not create the missing directory.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A failure inside HDF5 (here the temporary file cannot be created, its name being taken by a
// directory) is one exception naming the file, with nothing printed on stderr, and the file
// that was there stays as it was.
TEST(OmxFile, FailureInsideHdf5IsOneQuietErrorAndKeepsTheOldFile) {
  TempDir dir;
  dir.put("trips.omx", "the previous run's file");
  // Takes the name the writer uses for its temporary file, so creating that file fails inside
  // HDF5.
  std::filesystem::create_directory(dir.path() / "trips.omx.partial");
  const auto path = dir.path() / "trips.omx";

  ::testing::internal::CaptureStderr();
  const std::string error = error_of([&] { omx::write_file(path, 4, 4, sample_matrices(), sample_lookups); });
  // HDF5 prints its error stack on stderr by default, so the writer has to silence that for this
  // to hold.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // rfind with start position 0 can match only at the beginning, so this tests the prefix and
  // leaves the HDF5 detail after it open.
  EXPECT_EQ(error.rfind(path.string() + ": cannot create the file: ", 0), 0u) << error;
  EXPECT_EQ(dir.get("trips.omx"), "the previous run's file");
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "trips.omx.partial"));
}

// Sparse matrices: a matrix whose sides are no multiple of the tile, cells given out of order,
// one given twice (the values add), cells in the last partial chunks; the cells read back where
// they were given and 0 elsewhere, and only the chunks that hold a cell are stored.
TEST(OmxFile, SparseMatrixReadsBackAsItsCellsWithZeroElsewhereAndStoresEveryChunk) {
  struct Case {
    int32_t rows, cols;
    std::vector<omx::SparseMatrix::Cell> cells;
    hsize_t chunk[2];
    hsize_t stored;
  };
  constexpr int32_t T = omx::kSparseTile;
  constexpr hsize_t t = static_cast<hsize_t>(T);
  const Case cases[] = {
      {2 * T + 6,
       T + 13,
       {{2 * T + 5, T + 12, 1.5}, {0, 0, 2.0}, {T + 1, 1, -4.0}, {0, 0, 0.25}, {2 * T, T, 1e-7}, {T - 1, T - 1, 7.0},
        {10, T + 8, 3.0}},
       {t, t},
       6},
      {5, 3, {{4, 2, 9.0}, {0, 1, 3.0}}, {5, 3}, 1},
      {T + 8, T + 8, {}, {t, t}, 4},
      // Sides of one tile exactly and of one cell more: one chunk, and a second of one row.
      {T, T, {{T - 1, T - 1, 5.0}, {0, T - 1, 6.0}}, {t, t}, 1},
      {T + 1, 1, {{T, 0, 8.0}, {T - 1, 0, 9.0}}, {t, 1}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols));
    TempDir dir;
    const auto path = dir.path() / "sparse.omx";
    omx::write_file(path, c.rows, c.cols, std::vector<omx::SparseMatrix>{{"trips", c.cells}}, {});

    std::vector<double> want(static_cast<size_t>(c.rows) * static_cast<size_t>(c.cols), 0.0);
    for (const auto& cell : c.cells) want[static_cast<size_t>(cell.row) * static_cast<size_t>(c.cols) + static_cast<size_t>(cell.col)] += cell.value;

    Id file = open_file(path);
    Id dataset(H5Dopen2(file, "/data/trips", H5P_DEFAULT), H5Dclose);
    Id type(H5Dget_type(dataset), H5Tclose);
    EXPECT_GT(H5Tequal(type, H5T_IEEE_F64LE), 0);
    EXPECT_EQ(dims_of(dataset), (std::vector<hsize_t>{hsize_t(c.rows), hsize_t(c.cols)}));
    Id properties(H5Dget_create_plist(dataset), H5Pclose);
    hsize_t chunk[2] = {};
    ASSERT_EQ(H5Pget_chunk(properties, 2, chunk), 2);
    EXPECT_EQ(chunk[0], c.chunk[0]);
    EXPECT_EQ(chunk[1], c.chunk[1]);
    ASSERT_EQ(H5Pget_nfilters(properties), 2);
    unsigned flags = 0, level[1] = {};
    size_t count = 1;
    EXPECT_EQ(H5Pget_filter2(properties, 0, &flags, &count, level, 0, nullptr, nullptr), H5Z_FILTER_SHUFFLE);
    count = 1;
    EXPECT_EQ(H5Pget_filter2(properties, 1, &flags, &count, level, 0, nullptr, nullptr), H5Z_FILTER_DEFLATE);
    EXPECT_EQ(level[0], 1u);
    Id space(H5Dget_space(dataset), H5Sclose);
    hsize_t stored = 0;
    ASSERT_GE(H5Dget_num_chunks(dataset, space, &stored), 0);
    EXPECT_EQ(stored, c.stored);

    std::vector<double> cells(want.size(), -1.0);
    ASSERT_GE(H5Dread(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, cells.data()), 0);
    EXPECT_EQ(cells, want);
  }
}

// The file made in two goes: matrices named ahead, cells given later for some of them and in
// another order. The file lists the matrices as named; one without cells reads as all zero; the
// bytes `written` sees are the file's.
TEST(OmxFile, SparseFileMadeAheadHoldsItsMatricesAsNamedAndShowsItsBytes) {
  TempDir dir;
  const auto path = dir.path() / "ahead.omx";
  constexpr int32_t n = omx::kSparseTile + 3;
  std::vector<unsigned char> seen;
  {
    omx::SparseFile file(path, n, n, {"walk", "bus", "rail"}, {{"zone", std::vector<int32_t>(n, 7)}});
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "ahead.omx.partial"));
    file.write({{"rail", {{n - 1, 0, 2.5}}}, {"walk", {{1, n - 1, 4.0}, {1, n - 1, 1.0}}}},
               [&](std::span<const unsigned char> bytes) { seen.assign(bytes.begin(), bytes.end()); });
  }
  EXPECT_EQ(dir.get("ahead.omx"), std::string(seen.begin(), seen.end()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

  Id file = open_file(path);
  EXPECT_EQ(names_in(file, "data"), (std::vector<std::string>{"walk", "bus", "rail"}));
  const auto cells_of = [&](const char* name) {
    Id dataset(H5Dopen2(file, name, H5P_DEFAULT), H5Dclose);
    std::vector<double> cells(static_cast<size_t>(n) * n, -1.0);
    EXPECT_GE(H5Dread(dataset, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, cells.data()), 0);
    return cells;
  };
  std::vector<double> walk(static_cast<size_t>(n) * n, 0.0), bus = walk, rail = walk;
  walk[1 * n + n - 1] = 5.0;
  rail[static_cast<size_t>(n - 1) * n] = 2.5;
  EXPECT_EQ(cells_of("/data/walk"), walk);
  EXPECT_EQ(cells_of("/data/bus"), bus);
  EXPECT_EQ(cells_of("/data/rail"), rail);
}

// The same matrices written a second later make the same bytes: the file holds no time of its
// own, so that two runs' files compare equal.
TEST(OmxFile, SameMatricesMakeTheSameBytesWhenWrittenLater) {
  TempDir dir;
  constexpr int32_t n = omx::kSparseTile + 3;
  const auto sparse = [&](const char* name) {
    omx::SparseFile file(dir.path() / name, n, n, {"walk", "bus"}, {{"zone", std::vector<int32_t>(n, 7)}});
    file.write({{"walk", {{1, n - 1, 4.0}}}});
    return dir.get(name);
  };
  const auto dense = [&](const char* name) {
    omx::write_file(dir.path() / name, 4, 4, sample_matrices(), sample_lookups);
    return dir.get(name);
  };
  const std::string sparse_first = sparse("a.omx"), dense_first = dense("c.omx");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // the times HDF5 keeps are in seconds
  EXPECT_EQ(sparse("b.omx"), sparse_first);
  EXPECT_EQ(dense("d.omx"), dense_first);
}

// Cells for a matrix that the file was not made with, or a file given up before its cells: an
// error naming the file or none, and in either case no file left.
TEST(OmxFile, SparseFileGivenUpOrGivenAnotherMatrixLeavesNoFile) {
  TempDir dir;
  const auto path = dir.path() / "ahead.omx";
  EXPECT_EQ(error_of([&] {
              omx::SparseFile file(path, 4, 4, {"walk"}, {});
              file.write({{"bus", {{0, 0, 1.0}}}});
            }),
            path.string() + ": matrix 'bus' is not one of the file's");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  { omx::SparseFile file(path, 4, 4, {"walk"}, {}); }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_EQ(error_of([&] { omx::SparseFile(path, 4, 4, {"walk", "walk"}, {}); }),
            path.string() + ": two matrices are named 'walk'");
}

TEST(OmxFile, SparseCellOutsideTheMatrixIsRejectedAndLeavesNoFile) {
  TempDir dir;
  const auto path = dir.path() / "sparse.omx";
  // Rows and columns count from 0 but the message counts cells from 1. The second cell has a valid
  // row 2 and a column 4 that is one past the last, 3.
  const std::vector<omx::SparseMatrix> matrices{{"trips", {{0, 0, 1.0}, {2, 4, 1.0}}}};
  EXPECT_EQ(error_of([&] { omx::write_file(path, 4, 4, matrices, {}); }),
            path.string() + ": matrix 'trips' cell 2 (row 2, column 4) is outside the 4 x 4 matrix");
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace mirab65

#endif
