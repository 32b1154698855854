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

// The literal/length codes of the sparse streams' block, codes of its own (RFC 1951 section
// 3.2.7) made for buffers that are mostly runs of zeros: the copy of 258 bytes (symbol 285) 1 bit,
// symbols 0-226 9 bits, 227-284 (the end of the block and the other copy lengths among them) 10
// bits, a complete code. With the one distance code (0, distance 1) of 1 bit, a copy of 258 zeros
// takes 2 bits, where the fixed codes take 13; and as canonical codes give the shortest code the
// value 0, it is two zero bits.
constexpr int kOwnSymbols = 286;
constexpr int kNineBitSymbols = 227;
constexpr int own_length(int symbol) { return symbol == 285 ? 1 : symbol < kNineBitSymbols ? 9 : 10; }

constexpr std::array<Code, kOwnSymbols> own_codes() {
  // Canonical codes (RFC 1951 section 3.2.2): the 1-bit code is 0, the 9-bit codes start at
  // (0 + 1) << 8, the 10-bit codes at (that + the 9-bit codes) << 1.
  std::array<Code, kOwnSymbols> codes{};
  int next9 = 1 << 8, next10 = ((1 << 8) + kNineBitSymbols) << 1;
  for (int s = 0; s < kOwnSymbols; ++s) {
    const int length = own_length(s);
    const int code = length == 1 ? 0 : length == 9 ? next9++ : next10++;
    codes[static_cast<size_t>(s)] = {reversed(static_cast<uint16_t>(code), length), static_cast<uint8_t>(length)};
  }
  return codes;
}
constexpr std::array<Code, kOwnSymbols> kOwn = own_codes();
static_assert(((1 << 8) + kNineBitSymbols) * 2 + (kOwnSymbols - 1 - kNineBitSymbols) == 1 << 10,
              "the sparse streams' literal/length code is complete");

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

// Fills the stream from the least significant bit up, 32 bits at a time, into room made at the
// end of the output ahead (`expected` bytes, more where they are needed).
class BitWriter {
 public:
  BitWriter(std::vector<unsigned char>& out, size_t expected) : out_(out), at_(out.size()) {
    out_.resize(at_ + expected);
  }
  // `count` bits, at most 32.
  void put(uint32_t bits, int count) {
    pending_ |= static_cast<uint64_t>(bits) << filled_;
    filled_ += count;
    if (filled_ >= 32) {
      if (at_ + 4 > out_.size()) [[unlikely]]
        grow(4);
      unsigned char* p = out_.data() + at_;
      for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(pending_ >> (8 * k));
      at_ += 4;
      pending_ >>= 32;
      filled_ -= 32;
    }
  }
  // `count` zero bits, any number: whole bytes of them go in one piece.
  void zeros(uint64_t count) {
    if (count < 64) {
      for (; count > 0; count -= std::min<uint64_t>(count, 32)) put(0, static_cast<int>(std::min<uint64_t>(count, 32)));
      return;
    }
    const int to_byte = (8 - filled_ % 8) % 8;
    put(0, to_byte);
    count -= static_cast<uint64_t>(to_byte);
    whole_bytes();  // nothing is pending now
    const size_t n = static_cast<size_t>(count / 8);
    room(n);
    std::fill_n(out_.data() + at_, n, static_cast<unsigned char>(0));
    at_ += n;
    put(0, static_cast<int>(count % 8));
  }
  void symbol(int s) { put(kOwn[static_cast<size_t>(s)].bits, kOwn[static_cast<size_t>(s)].length); }

  // What has been written so far, whole bytes and the bits after them, to begin other streams with.
  struct Start {
    std::vector<unsigned char> bytes;
    uint32_t bits;
    int count;
  };
  Start start() const {
    return {std::vector<unsigned char>(out_.begin(), out_.begin() + static_cast<std::ptrdiff_t>(at_)),
            static_cast<uint32_t>(pending_), filled_};
  }
  // Writes `s`; nothing is written before it.
  void append(const Start& s) {
    room(s.bytes.size());
    std::copy(s.bytes.begin(), s.bytes.end(), out_.begin() + static_cast<std::ptrdiff_t>(at_));
    at_ += s.bytes.size();
    put(s.bits, s.count);
  }
  // The rest of the last byte is filled with zero bits and the output ends there.
  void finish() {
    if (filled_ % 8 != 0) put(0, 8 - filled_ % 8);
    whole_bytes();
    out_.resize(at_);
  }

 private:
  void room(size_t n) {
    if (at_ + n > out_.size()) grow(n);
  }
  [[gnu::noinline]] void grow(size_t n) { out_.resize(std::max(out_.size() * 2, at_ + n)); }
  // The whole bytes pending go out.
  void whole_bytes() {
    for (; filled_ >= 8; filled_ -= 8, pending_ >>= 8) {
      room(1);
      out_[at_++] = static_cast<unsigned char>(pending_);
    }
  }
  std::vector<unsigned char>& out_;
  size_t at_;  // the end of what is written
  uint64_t pending_ = 0;
  int filled_ = 0;
};

// Bits of the stream made once and put as one piece, at most 32.
struct Piece {
  uint32_t bits = 0;
  int count = 0;
  constexpr void add(uint32_t more, int more_count) {
    bits |= more << count;
    count += more_count;
  }
  constexpr void add(const Code& code) { add(code.bits, code.length); }
};

// The codes of the n zeros that follow a byte other than 0 (or begin the buffer), for n up to a
// copy of 258 after the literal 0: what Encoder::zeros writes for them, made once.
constexpr uint32_t kShortRuns = kLongestCopy + 2;
constexpr std::array<Piece, kShortRuns> short_runs() {
  std::array<Piece, kShortRuns> runs{};
  for (uint32_t n = 1; n < kShortRuns; ++n) {
    Piece& p = runs[n];
    p.add(kOwn[0]);  // the literal 0, the byte a copy of distance 1 starts from
    if (n - 1 < 3) {
      for (uint32_t k = 1; k < n; ++k) p.add(kOwn[0]);
      continue;
    }
    const Length& code = kLengths[n - 1];
    p.add(kOwn[code.symbol]);
    p.add(code.extra, code.extra_bits);
    p.add(0, 1);  // distance code 0: distance 1
  }
  return runs;
}
constexpr std::array<Piece, kShortRuns> kShortRunCodes = short_runs();

// Writes the buffer's bytes in order with the sparse streams' codes; the zeros between the given
// bytes go as runs.
class Encoder {
 public:
  explicit Encoder(BitWriter& bits) : bits_(bits) {}

  void literal(uint8_t value) {
    bits_.symbol(value);
    last_is_zero_ = value == 0;
  }

  // `n` zeros: copies of the byte before (distance 1) once that byte is a zero, a literal 0 first
  // where it is not, literals where a copy would be shorter than 3.
  void zeros(uint32_t n) {
    if (n == 0) return;
    if (!last_is_zero_ && n < kShortRuns) {  // the usual run between two bytes, in one piece
      bits_.put(kShortRunCodes[n].bits, kShortRunCodes[n].count);
      last_is_zero_ = true;
      return;
    }
    if (!last_is_zero_) {
      literal(0);
      --n;
    }
    // The copies of 258: symbol 285 and distance code 0, two zero bits each.
    bits_.zeros(2 * static_cast<uint64_t>(n / kLongestCopy));
    n %= kLongestCopy;
    if (n >= 3) {
      const Length& code = kLengths[n];
      bits_.symbol(code.symbol);
      bits_.put(code.extra, code.extra_bits);
      bits_.put(0, 1);  // distance code 0: distance 1
    } else {
      for (; n > 0; --n) literal(0);
    }
  }

 private:
  BitWriter& bits_;
  bool last_is_zero_ = false;
};

// The block header of the sparse streams: a block with codes of its own, their lengths (own_length
// and the distance code's 1) written with the code length code.
void write_own_codes_header(BitWriter& bits) {
  bits.put(1, 1);                 // the last block
  bits.put(2, 2);                 // codes of its own
  bits.put(kOwnSymbols - 257, 5);  // HLIT: symbols 0-285
  bits.put(1 - 1, 5);              // HDIST: one distance code
  // The code length code: lengths 1, 9 and 10, and 16 (the length before, 3-6 times more), 2 bits
  // each, canonical codes in that order; its lengths go in the order of RFC 1951 up to that of 1.
  constexpr int kOrder[18] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1};
  bits.put(18 - 4, 4);  // HCLEN
  for (int symbol : kOrder) bits.put(symbol == 16 || symbol == 1 || symbol == 9 || symbol == 10 ? 2 : 0, 3);
  const auto code_length = [&](int code) { bits.put(reversed(static_cast<uint16_t>(code), 2), 2); };
  const auto length = [&](int n) { code_length(n == 1 ? 0b00 : n == 9 ? 0b01 : 0b10); };
  // `length` for `count` symbols: once, then repeated (16) 3 to 6 times at a go.
  const auto lengths = [&](int n, int count) {
    length(n);
    for (int left = count - 1; left > 0;) {
      if (left < 3) {
        length(n), --left;
        continue;
      }
      int take = std::min(left, 6);
      if (left - take > 0 && left - take < 3) take = left - 3;
      code_length(0b11);
      bits.put(static_cast<uint32_t>(take - 3), 2);
      left -= take;
    }
  };
  lengths(9, kNineBitSymbols);
  lengths(10, kOwnSymbols - 1 - kNineBitSymbols);
  lengths(1, 1);  // 285
  lengths(1, 1);  // distance code 0
}

// The same header, the same in every stream, made once.
const BitWriter::Start& own_codes_header() {
  static const BitWriter::Start header = [] {
    std::vector<unsigned char> out;
    BitWriter bits(out, 64);
    write_own_codes_header(bits);
    return bits.start();
  }();
  return header;
}

}  // namespace

void append_zero_zlib(uint32_t size, std::vector<unsigned char>& out) {
  out.push_back(0x78);
  out.push_back(0x01);
  BitWriter bits(out, 32 + size / 1024);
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
  const uint32_t left = size - 1;
  bits.zeros(2 * static_cast<uint64_t>(left / kLongestCopy));  // 285 and distance 1, code 0 each
  for (uint32_t n = left % kLongestCopy; n > 0; --n) literal_zero();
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
  // Each given byte takes at most 5 bytes of the stream with the zeros before it, but for the
  // copies of 258.
  BitWriter bits(out, 64 + 5 * (bytes.size() + 1) + size / 1024);
  bits.append(own_codes_header());
  Encoder encoder(bits);
  // Adler-32: s1 = 1 + the sum of the bytes, s2 = the sum of s1 after each byte, which for a
  // buffer of zeros elsewhere is size + the sum of each byte times the bytes from it to the end.
  // A term of s2 is below 2^40, so the sums are reduced only when they grow near 2^64.
  uint64_t s1 = 1, s2 = size % kAdlerBase;
  uint32_t next = 0;
  for (const PlacedByte& b : bytes) {
    encoder.zeros(b.at - next);
    encoder.literal(b.value);
    s1 += b.value;
    s2 += static_cast<uint64_t>(b.value) * (size - b.at);
    if (s2 >= uint64_t{1} << 62) s2 %= kAdlerBase;
    next = b.at + 1;
  }
  s1 %= kAdlerBase;
  s2 %= kAdlerBase;
  encoder.zeros(size - next);
  bits.symbol(256);  // end of the block
  bits.finish();
  const uint32_t adler = static_cast<uint32_t>(s2 << 16 | s1);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(adler >> shift));
}

}  // namespace mirab65::omx
