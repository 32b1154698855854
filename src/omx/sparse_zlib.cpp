// zlib streams of mostly zero buffers, written from their other bytes: the time goes with the
// number of those bytes and of the runs of zeros between them, not with the size of the buffer.
#include "omx/sparse_zlib.h"

#include <algorithm>
#include <array>

namespace mirab65::omx {

namespace {

// A Huffman code as deflate puts it in the stream: its bits in reverse order (the stream is
// filled from the least significant bit up, a code from its most significant bit).
struct Code {
  uint16_t bits;
  uint8_t length;
};

constexpr uint16_t reversed(uint16_t code, int length) {
  uint16_t r = 0;
  for (int k = 0; k < length; ++k) r = static_cast<uint16_t>(r | (((code >> k) & 1u) << (length - 1 - k)));
  return r;
}

// The fixed literal/length codes of RFC 1951 section 3.2.6, symbols 0-287.
constexpr std::array<Code, 288> fixed_codes() {
  std::array<Code, 288> codes{};
  for (int s = 0; s < 288; ++s) {
    int code = 0, length = 0;
    if (s < 144) code = 0x30 + s, length = 8;
    else if (s < 256) code = 0x190 + (s - 144), length = 9;
    else if (s < 280) code = s - 256, length = 7;
    else code = 0xC0 + (s - 280), length = 8;
    codes[static_cast<size_t>(s)] = {reversed(static_cast<uint16_t>(code), length), static_cast<uint8_t>(length)};
  }
  return codes;
}
constexpr std::array<Code, 288> kFixed = fixed_codes();

// A copy length 3-258: its symbol and extra bits (RFC 1951 section 3.2.5).
struct Length {
  uint16_t symbol;
  uint8_t extra_bits;
  uint8_t extra;
};

constexpr std::array<Length, 259> length_codes() {
  constexpr int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  constexpr int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  std::array<Length, 259> lengths{};
  for (int n = 3; n <= 258; ++n) {
    int c = 28;
    while (base[c] > n) --c;
    lengths[static_cast<size_t>(n)] = {static_cast<uint16_t>(257 + c), static_cast<uint8_t>(extra[c]),
                                       static_cast<uint8_t>(n - base[c])};
  }
  return lengths;
}
constexpr std::array<Length, 259> kLengths = length_codes();

constexpr uint32_t kLongestCopy = 258;
constexpr uint32_t kAdlerBase = 65521;

class BitWriter {
 public:
  explicit BitWriter(std::vector<unsigned char>& out) : out_(out) {}
  void put(uint32_t bits, int count) {
    pending_ |= static_cast<uint64_t>(bits) << filled_;
    filled_ += count;
    while (filled_ >= 8) {
      out_.push_back(static_cast<unsigned char>(pending_));
      pending_ >>= 8;
      filled_ -= 8;
    }
  }
  void symbol(int s) { put(kFixed[static_cast<size_t>(s)].bits, kFixed[static_cast<size_t>(s)].length); }
  // The rest of the last byte is filled with zero bits.
  void finish() {
    if (filled_ > 0) put(0, 8 - filled_);
  }

 private:
  std::vector<unsigned char>& out_;
  uint64_t pending_ = 0;
  int filled_ = 0;
};

// Writes the buffer's bytes in order; the zeros between the given bytes go as runs.
class Encoder {
 public:
  explicit Encoder(BitWriter& bits) : bits_(bits) {}

  void literal(uint8_t value) {
    bits_.symbol(value);
    last_is_zero_ = value == 0;
    started_ = true;
  }

  // `n` zeros: copies of the byte before (distance 1) once that byte is a zero, literals where a
  // copy would be shorter than 3.
  void zeros(uint32_t n) {
    while (n > 0) {
      if (!started_ || !last_is_zero_ || n < 3) {
        literal(0);
        --n;
        continue;
      }
      const uint32_t length = std::min(n, kLongestCopy);
      const Length& code = kLengths[length];
      bits_.symbol(code.symbol);
      bits_.put(code.extra, code.extra_bits);
      bits_.put(0, 5);  // distance code 0: distance 1
      n -= length;
    }
  }

 private:
  BitWriter& bits_;
  bool started_ = false, last_is_zero_ = false;
};

}  // namespace

void append_zero_zlib(uint32_t size, std::vector<unsigned char>& out) {
  out.push_back(0x78);
  out.push_back(0x01);
  BitWriter bits(out);
  bits.put(1, 1);  // the last block
  bits.put(2, 2);  // codes of its own
  // Three literal/length symbols have a code: the copy of 258 (285) 1 bit, the literal 0 and the
  // end of the block (256) 2 bits each; one distance code (0, distance 1) of 1 bit. The code
  // lengths themselves are written with the code length code: 18 (a run of 11-138 zeros) 1 bit,
  // lengths 1 and 2 two bits each.
  bits.put(286 - 257, 5);  // HLIT: symbols 0-285
  bits.put(1 - 1, 5);      // HDIST: one distance code
  // The code length code's lengths in the order of RFC 1951 up to the length of symbol 1.
  constexpr int kOrder[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
  bits.put(18 - 4, 4);  // HCLEN
  for (int symbol : kOrder) bits.put(symbol == 18 ? 1 : symbol == 1 || symbol == 2 ? 2 : 0, 3);
  // Canonical codes of the code length code: 18 is 0, 1 is 10, 2 is 11.
  const auto length = [&](int n) { bits.put(reversed(n == 1 ? 0b10 : 0b11, 2), 2); };
  const auto zero_run = [&](int n) {  // n zeros, 11 to 138
    bits.put(0, 1);
    bits.put(static_cast<uint32_t>(n - 11), 7);
  };
  length(2);                           // literal 0
  zero_run(138), zero_run(255 - 138);  // literals 1-255
  length(2);                           // 256, the end of the block
  zero_run(28);                        // lengths 257-284
  length(1);                           // 285, the copy of 258
  length(1);                           // distance code 0
  // Canonical codes: 285 is 0, literal 0 is 10, 256 is 11; the distance code is 0.
  const auto literal_zero = [&] { bits.put(reversed(0b10, 2), 2); };
  literal_zero();
  uint32_t left = size - 1;
  for (; left >= kLongestCopy; left -= kLongestCopy) bits.put(0, 2);  // 285 and distance 1
  for (; left > 0; --left) literal_zero();
  bits.put(reversed(0b11, 2), 2);  // the end of the block
  bits.finish();
  // Adler-32 of zeros: s1 = 1, s2 = size.
  const uint32_t adler = (size % kAdlerBase) << 16 | 1u;
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(adler >> shift));
}

void append_sparse_zlib(uint32_t size, std::span<const PlacedByte> bytes, std::vector<unsigned char>& out) {
  // Header: deflate with a 32 KiB window, no dictionary, the check bits making 0x7801 a multiple
  // of 31.
  out.push_back(0x78);
  out.push_back(0x01);
  BitWriter bits(out);
  bits.put(1, 1);  // the last block
  bits.put(1, 2);  // fixed Huffman codes
  Encoder encoder(bits);
  // Adler-32: s1 = 1 + the sum of the bytes, s2 = the sum of s1 after each byte, which for a
  // buffer of zeros elsewhere is size + the sum of each byte times the bytes from it to the end.
  uint64_t s1 = 1, s2 = size % kAdlerBase;
  uint32_t next = 0;
  for (const PlacedByte& b : bytes) {
    encoder.zeros(b.at - next);
    encoder.literal(b.value);
    s1 += b.value;
    s2 = (s2 + static_cast<uint64_t>(b.value) * (size - b.at)) % kAdlerBase;
    next = b.at + 1;
  }
  encoder.zeros(size - next);
  bits.symbol(256);  // end of the block
  bits.finish();
  const uint32_t adler = static_cast<uint32_t>(s2 << 16 | (s1 % kAdlerBase));
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(adler >> shift));
}

}  // namespace mirab65::omx
