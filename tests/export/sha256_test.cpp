// SHA-256 against the examples of FIPS 180-4 and its test vectors, in one piece and in pieces of
// every size.
#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "export/sha256.h"
#include "../support/temp_dir.h"

namespace mirab65 {
namespace {

using exports::Sha256;

TEST(Sha256, KnownDigestsInOnePieceAndInPieces) {
  struct Case {
    std::string text, digest;
  };
  // The lengths matter as well as the texts: padding needs at least 9 bytes of a 64-byte block, so
  // the 56-byte text spills into a second block, while the empty one is padding alone.
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    Sha256 whole;
    whole.add(c.text);
    EXPECT_EQ(whole.hex(), c.digest) << c.text.size() << " bytes";
  }
  // Pieces of every size from 1 to 130 bytes, across block edges.
  const std::string text = cases[4].text.substr(0, 9000);
  // No published digest is at hand for these 9000 bytes, so the class's own result in one piece is
  // the reference; the cases above vouch for it.
  Sha256 one;
  one.add(text);
  const std::string want = one.hex();
  // 130 is just over two blocks, so a piece may fill a started block, cover a whole one and begin
  // another.
  for (size_t piece = 1; piece <= 130; ++piece) {
    Sha256 pieces;
    // substr cuts the last piece short: with 130 bytes, 69 pieces reach 8970 and the last has 30.
    for (size_t at = 0; at < text.size(); at += piece) pieces.add(text.substr(at, piece));
    EXPECT_EQ(pieces.hex(), want) << piece;
  }
}

TEST(Sha256, FileDigestAndAFileThatCannotBeRead) {
  testing::TempDir dir;
  dir.put("f", "abc");
  const exports::FileDigest d = exports::digest_file(dir.path(), "f");
  EXPECT_EQ(d.bytes, 3u);
  EXPECT_EQ(d.sha256, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // A missing file must throw, not pass for an empty one with a valid digest.
  EXPECT_THROW(exports::digest_file(dir.path(), "missing"), Diagnostic);
}

}  // namespace
}  // namespace mirab65
