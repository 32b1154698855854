// SHA-256 (FIPS 180-4) of texts and files, for the export directory's manifest: the digest that
// lets a reader tell that a file is the one the run wrote.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace mirab65::exports {

// A digest made piece by piece: `add` any number of times, then `hex` once.
class Sha256 {
 public:
  // With the processor's SHA instructions where it has them and `extensions` is true.
  explicit Sha256(bool extensions = true);
  // Whether this processor has the SHA instructions that the digest uses where it can.
  static bool extensions_available();
  void add(const void* data, size_t size);
  void add(std::string_view text) { add(text.data(), text.size()); }
  // The digest as 64 lower-case hexadecimal digits; the object is spent afterwards.
  std::string hex();

 private:
  void blocks(const unsigned char* data, size_t count);
  bool extensions_;
  std::array<uint32_t, 8> h_;
  std::array<unsigned char, 64> pending_{};
  size_t pending_size_ = 0;
  uint64_t length_ = 0;  // bytes added
};

// The digest of a text.
std::string sha256_hex(std::string_view text);

// The size and digest of a file.
struct FileDigest {
  std::uintmax_t bytes = 0;
  std::string sha256;
};
// Reads the whole file `name` in `dir`; a file that cannot be read is a Diagnostic naming it.
FileDigest digest_file(const std::filesystem::path& dir, const std::string& name);

}  // namespace mirab65::exports
