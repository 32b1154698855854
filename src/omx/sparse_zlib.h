// A zlib stream of a buffer that is almost all zero, made from its other bytes alone: the OMX
// writer's chunks of sparse matrices, compressed without scanning the zeros.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace mirab65::omx {

// A byte of the buffer and where it stands.
struct PlacedByte {
  uint32_t at;
  uint8_t value;
};

// Appends to `out` the zlib stream (RFC 1950) of a buffer of `size` bytes that are 0 but for
// `bytes`, given in increasing order of position, each position once, all below `size`: one
// deflate block (RFC 1951) with codes of its own made for runs of zeros, the given bytes as
// literals, each run of zeros as a literal 0 and copies of distance 1 (a copy of 258 bytes in 2
// bits), and the Adler-32 sum of the whole buffer. Any zlib inflater, HDF5's deflate filter among
// them, restores the buffer.
void append_sparse_zlib(uint32_t size, std::span<const PlacedByte> bytes, std::vector<unsigned char>& out);

// Appends to `out` the zlib stream of `size` zero bytes (`size` at least 1): the same copies of
// 258 bytes in 2 bits, with a shorter header of codes for the three symbols it needs.
void append_zero_zlib(uint32_t size, std::vector<unsigned char>& out);

}  // namespace mirab65::omx
