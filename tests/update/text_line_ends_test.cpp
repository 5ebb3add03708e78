// Line ends of ASCII-mode text, fed in pieces split at every place: a run
// of CRs before an LF is one line end, a CR without an LF is the file's.
#include <gtest/gtest.h>

#include <string>

#include "update/text_line_ends.h"

namespace qx {
namespace {

std::string Convert(const std::string& line_end, const std::string& a, const std::string& b) {
  TextLineEnds ends(line_end);
  std::string out;
  ends.Convert(a.data(), a.size(), out);
  ends.Convert(b.data(), b.size(), out);
  ends.Finish(out);
  return out;
}

TEST(TextLineEnds, ARunOfCrsBeforeAnLfIsOneLineEndWhereverThePiecesSplit) {
  struct Case {
    const char* name;
    std::string wire;
    std::string lf;    // with "\n" as this system's line end
    std::string crlf;  // with "\r\n"
  };
  const Case cases[] = {
      {"CRLF", "one\r\ntwo\r\n", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"CR CR LF", "one\r\r\ntwo\r\r\n", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"three CRs", "one\r\r\r\ntwo", "one\ntwo", "one\r\ntwo"},
      {"bare LF", "one\ntwo\n", "one\ntwo\n", "one\r\ntwo\r\n"},
      {"blank lines stay", "a\r\n\r\n\r\r\nb", "a\n\n\nb", "a\r\n\r\n\r\nb"},
      {"a lone CR is kept", "a\rb\r\rc", "a\rb\r\rc", "a\rb\r\rc"},
      {"CRs at the very end are kept", "a\r\r", "a\r\r", "a\r\r"},
      {"empty", "", "", ""},
  };
  for (const auto& c : cases) {
    for (std::size_t split = 0; split <= c.wire.size(); ++split) {
      SCOPED_TRACE(std::string(c.name) + ", split at " + std::to_string(split));
      const std::string a = c.wire.substr(0, split);
      const std::string b = c.wire.substr(split);
      EXPECT_EQ(Convert("\n", a, b), c.lf);
      EXPECT_EQ(Convert("\r\n", a, b), c.crlf);
    }
  }
}

}  // namespace
}  // namespace qx
