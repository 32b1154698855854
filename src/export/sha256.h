// SHA-256 of texts and files, for the export directory's manifest: the digest that lets a reader
// tell that a file is the one the run wrote. Made by the system's cryptographic library: nettle
// (which uses the processor's SHA instructions where it has them), on Windows the system's own
// CNG (bcrypt).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace mirab65::exports {

// A digest made piece by piece: `add` any number of times, then `hex` once.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void add(const void* data, size_t size);
  void add(std::string_view text) { add(text.data(), text.size()); }
  // The digest as 64 lower-case hexadecimal digits; the object is spent afterwards.
  std::string hex();

 private:
  struct Context;  // the library's
  std::unique_ptr<Context> context_;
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
