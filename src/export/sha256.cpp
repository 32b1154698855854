// SHA-256 from nettle, or on Windows from CNG (bcrypt.dll, part of every Windows since Vista).
#include "export/sha256.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <bcrypt.h>
#else
#include <nettle/sha2.h>
#endif

#include "base/errors.h"
#include "platform/platform.h"

namespace mirab65::exports {

namespace {

// Computes SHA-256 digests as hexadecimal text through one interface over two system libraries,
// chosen at compile time. Data flows from add into the hidden Context and comes out once through
// hex, with both variants sharing hex_of for the text. The text and file helpers each drive a
// Sha256 of their own from start to finish, so they share no state.
constexpr size_t kDigestBytes = 32;

std::string hex_of(const unsigned char (&digest)[kDigestBytes]) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * kDigestBytes);
  for (unsigned char byte : digest) {
    // High half first, and zeros are kept: byte 0x0c gives "0c", so the text has 64 digits
    // whatever the digest.
    out += digits[byte >> 4];
    out += digits[byte & 0xf];
  }
  return out;
}

}  // namespace

#if defined(_WIN32)

// A hash object of the system's SHA-256 provider, which is built into Windows: should it fail
// all the same, that is a diagnostic.
struct Sha256::Context {
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  BCRYPT_HASH_HANDLE hash = nullptr;
  Context() {
    if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0 ||
        BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) != 0) {
      // A constructor that throws gets no destructor call, so a provider opened before the hash
      // failed has to be closed here.
      release();
      throw Diagnostic("the system's SHA-256 (bcrypt) cannot be used");
    }
  }
  ~Context() { release(); }
  void release() {
    // The hash goes before the provider it was created from; the handles are then cleared so that
    // a second call does nothing.
    if (hash) BCryptDestroyHash(hash);
    if (algorithm) BCryptCloseAlgorithmProvider(algorithm, 0);
    hash = nullptr;
    algorithm = nullptr;
  }
};

void Sha256::add(const void* data, size_t size) {
  auto* bytes = static_cast<PUCHAR>(const_cast<void*>(data));
  while (size > 0) {
    // BCryptHashData takes a 32-bit length, so larger input goes in pieces of at most 1 GiB: 2.5
    // GiB takes three calls.
    const ULONG piece = static_cast<ULONG>(std::min<size_t>(size, ULONG{1} << 30));
    if (BCryptHashData(context_->hash, bytes, piece, 0) != 0) throw Diagnostic("SHA-256 (bcrypt) failed");
    bytes += piece;
    size -= piece;
  }
}

std::string Sha256::hex() {
  unsigned char digest[kDigestBytes];
  if (BCryptFinishHash(context_->hash, digest, kDigestBytes, 0) != 0) throw Diagnostic("SHA-256 (bcrypt) failed");
  return hex_of(digest);
}

#else

struct Sha256::Context {
  sha256_ctx sha;
  Context() { sha256_init(&sha); }
};

void Sha256::add(const void* data, size_t size) { sha256_update(&context_->sha, size, static_cast<const uint8_t*>(data)); }

// Call it once: nettle resets the context after giving the digest, so a second call would describe
// empty data.
std::string Sha256::hex() {
  unsigned char digest[kDigestBytes];
  sha256_digest(&context_->sha, kDigestBytes, digest);
  return hex_of(digest);
}

#endif

Sha256::Sha256() : context_(std::make_unique<Context>()) {}
// Defined here, where Context is complete, because unique_ptr needs the full type to delete it.
Sha256::~Sha256() = default;

std::string sha256_hex(std::string_view text) {
  Sha256 sha;
  sha.add(text);
  return sha.hex();
}

FileDigest digest_file(const std::filesystem::path& dir, const std::string& name) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(platform::open_file(dir, name, "rb"), &std::fclose);
  const auto fail = [&] { return Diagnostic(name + ": cannot read the file in " + dir.string() + " to take its SHA-256"); };
  if (!in) throw fail();
  std::vector<unsigned char> buffer(size_t{1} << 18);
  Sha256 sha;
  FileDigest d;
  size_t got = 0;
  // At most 256 KiB is held at a time: 600000 bytes arrive as 262144, 262144 and 75712. The size
  // is counted from the same reads, so it matches the bytes digested.
  while ((got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) {
    sha.add(buffer.data(), got);
    d.bytes += got;
  }
  // fread returns 0 both at the end of the file and on an error; only ferror tells a cut-off read
  // from a complete one.
  if (std::ferror(in.get())) throw fail();
  d.sha256 = sha.hex();
  return d;
}

}  // namespace mirab65::exports
