// SHA-256 against the published test vectors and against sha256sum.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/linux_program.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "update/sha256.h"

namespace qx {
namespace {

// The one-shot Sha256Hex is run over the empty string, short and multi-block messages, a million
// bytes, and the 55-, 56- and 64-byte lengths. These three matter because SHA-256 padding appends
// at least nine bytes: 55 + 9 fits one 64-byte block, 56 + 9 needs a second, and 64 fills a block
// before any padding.
TEST(Sha256Test, MatchesTheStandardVectors) {
  struct Case {
    std::string input;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmn"
       "opqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // Lengths around the padding boundary.
      {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  for (const auto& c : cases) {
    // The trace names the input by its size rather than its content, so the million-byte case does
    // not flood a failure message.
    SCOPED_TRACE(c.input.size());
    EXPECT_EQ(Sha256Hex(c.input), c.digest);
  }
}

TEST(Sha256Test, PiecesGiveTheSameDigestAsTheWhole) {
  // 10007 = 156 × 64 + 23, so every piece size below ends on a partial block.
  std::string data(10007, '\0');
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 gen(5);
  for (auto& ch : data) ch = static_cast<char>(gen());
  const std::string whole = Sha256Hex(data);
  // The sizes fall on, just under and just over the 64-byte block, and well below and above it.
  for (std::size_t piece : {1u, 3u, 63u, 64u, 65u, 4096u}) {
    Sha256 sha;
    for (std::size_t i = 0; i < data.size(); i += piece) {
      // std::min trims the last piece; with 4096 the pieces start at 0, 4096 and 8192, and the
      // last is 10007 − 8192 = 1815 bytes.
      sha.Update(data.data() + i, std::min(piece, data.size() - i));
    }
    EXPECT_EQ(ToHex(sha.Finish()), whole) << piece;
  }

  test::TempDir dir;
  test::WriteFile(dir.file("f.bin"), data);
  // sha256sum prints the 64 hex digits first, then the name, so substr(0, 64) takes just the
  // digest; the single quotes keep a path with spaces as one shell word.
  const std::string tool = test::Capture("sha256sum '" + test::LinuxPath(dir.file("f.bin")) + "'");
  EXPECT_EQ(tool.substr(0, 64), whole);
  EXPECT_EQ(Sha256OfFile(dir.file("f.bin")), whole);
  EXPECT_EQ(Sha256OfFile(dir.file("missing")), std::nullopt);
}

}  // namespace
}  // namespace qx
