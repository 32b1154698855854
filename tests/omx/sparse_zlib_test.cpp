// zlib streams of mostly zero buffers, inflated back by zlib itself: runs of every length around
// the limits of a copy, given bytes at both ends and side by side, bytes of value 0, a buffer
// with no zero at all, and a large one; and the streams' sizes.
#include <gtest/gtest.h>

#if !MIRAB65_TEST_HAVE_ZLIB

// Without zlib the streams cannot be inflated to check them: the tests show as skipped.
TEST(SparseZlib, NeedsZlibToInflateTheStreams) { GTEST_SKIP() << "the tests were built without zlib"; }

#else

#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "omx/sparse_zlib.h"

namespace mirab65 {
namespace {

using omx::PlacedByte;

// The buffer the stream stands for, and the one zlib restores from it.
void expect_round_trip(uint32_t size, const std::vector<PlacedByte>& bytes, const std::string& what) {
  std::vector<unsigned char> want(size, 0);
  for (const PlacedByte& b : bytes) want[b.at] = b.value;
  std::vector<unsigned char> stream{0xAB};  // appended to what is there
  omx::append_sparse_zlib(size, bytes, stream);
  ASSERT_EQ(stream[0], 0xAB) << what;
  std::vector<unsigned char> got(size + 1, 0xEE);
  uLongf got_size = static_cast<uLongf>(got.size());
  ASSERT_EQ(uncompress(got.data(), &got_size, stream.data() + 1, static_cast<uLong>(stream.size() - 1)), Z_OK) << what;
  got.resize(got_size);
  EXPECT_EQ(got, want) << what;
}

TEST(SparseZlib, EveryRunLengthAndPlacementInflatesToTheBuffer) {
  for (uint32_t run : {0u, 1u, 2u, 3u, 4u, 5u, 257u, 258u, 259u, 260u, 261u, 516u, 517u, 1000u}) {
    const std::string what = "run " + std::to_string(run);
    expect_round_trip(run, {}, what + " of zeros alone");
    expect_round_trip(run + 1, {{0, 7}}, what + " after a byte");
    expect_round_trip(run + 1, {{run, 200}}, what + " before a byte");
    expect_round_trip(run + 2, {{0, 1}, {run + 1, 255}}, what + " between two bytes");
  }
  expect_round_trip(6, {{1, 9}, {2, 0}, {3, 144}, {4, 143}}, "bytes side by side, one of them 0");
  std::vector<PlacedByte> dense;
  for (uint32_t n = 0; n < 600; ++n) dense.push_back({n, static_cast<uint8_t>(n % 255 + 1)});
  expect_round_trip(600, dense, "no zero at all");
}

// The all-zero buffer: sizes around the longest copy and those of the OMX writer's chunks. Its
// copies of 258 bytes take two bits each, the fewer than 258 zeros after them two bits each, and
// the header and the check some 20 bytes.
TEST(SparseZlib, ZeroBufferInflatesAndIsSmall) {
  for (uint32_t size : {1u, 2u, 3u, 258u, 259u, 260u, 517u, 518u, 32768u, 131072u, 524288u, 1u << 22}) {
    std::vector<unsigned char> stream{0xAB};
    omx::append_zero_zlib(size, stream);
    ASSERT_EQ(stream[0], 0xAB) << size;
    std::vector<unsigned char> got(size + 1, 0xEE);
    uLongf got_size = static_cast<uLongf>(got.size());
    ASSERT_EQ(uncompress(got.data(), &got_size, stream.data() + 1, static_cast<uLong>(stream.size() - 1)), Z_OK) << size;
    got.resize(got_size);
    EXPECT_EQ(got, std::vector<unsigned char>(size, 0)) << size;
    EXPECT_LE(stream.size() - 1, size / 1032 + 257 / 4 + 24) << size;
  }
}

// A chunk with a few bytes costs little more than an empty one: the runs of zeros between its
// bytes go at the same two bits per 258 (not the 13 of deflate's fixed codes), and each byte
// with the run before it takes at most a few bytes of the stream.
TEST(SparseZlib, FewBytesInALargeBufferCostLittleMoreThanNone) {
  constexpr uint32_t kSize = 1u << 19;
  std::mt19937 random(11);
  std::vector<PlacedByte> bytes;
  for (uint32_t at = 17; at < kSize; at += 1000 + random() % 9000) bytes.push_back({at, static_cast<uint8_t>(1 + random() % 255)});
  expect_round_trip(kSize, bytes, "scattered");
  std::vector<unsigned char> zero, sparse;
  omx::append_zero_zlib(kSize, zero);
  omx::append_sparse_zlib(kSize, bytes, sparse);
  EXPECT_LE(sparse.size(), zero.size() + 64 + 5 * bytes.size());
}

TEST(SparseZlib, LargeBufferWithScatteredBytesInflatesToTheBuffer) {
  std::mt19937 random(7);
  std::vector<PlacedByte> bytes;
  for (uint32_t at = 3; at < (1u << 22); at += 1 + random() % 5000) bytes.push_back({at, static_cast<uint8_t>(random())});
  expect_round_trip(1u << 22, bytes, "4 MiB");
}

}  // namespace
}  // namespace mirab65

#endif
