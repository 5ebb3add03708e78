// Notes files into memo lines: line ends and the encodings such files come in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "update/notes_file.h"

namespace qx {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(NotesFileTest, SplitsLinesAtEveryKindOfLineEnd) {
  test::TempDir dir;
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"a\n\nb\n", {"a", "", "b"}},
      {"\n", {""}},
      {"a\r\r\nb", {"a", "", "b"}},
  };
  for (const auto& c : cases) {
    test::WriteFile(dir.file("n.txt"), c.bytes);
    const auto lines = ReadNotesFile(dir.file("n.txt"));
    ASSERT_TRUE(lines.has_value());
    EXPECT_EQ(*lines, c.lines) << testing::PrintToString(c.bytes);
  }
  EXPECT_EQ(ReadNotesFile(dir.file("missing.txt")), std::nullopt);
  EXPECT_EQ(ReadNotesFile(dir.path().string()), std::nullopt);  // a folder
}

TEST(NotesFileTest, DecodesByteOrderMarksUtf8AndWindows1252) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {"plain ASCII", "Price $5", "Price $5"},
      {"UTF-8", "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"UTF-8 with mark", "\xEF\xBB\xBF" "Caf\xC3\xA9", "Caf\xC3\xA9"},
      {"Windows-1252", "Caf\xE9 \x80" "5 \x93quoted\x94", "Caf\xC3\xA9 \xE2\x82\xAC" "5 \xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"1252 byte without a character", "a\x81" "b", "a\xEF\xBF\xBD" "b"},
      {"truncated UTF-8 is 1252", "ab\xC3", "ab\xC3\x83"},
      {"overlong form is 1252", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"UTF-16LE", std::string("\xFF\xFE" "C\0a\0f\0\xE9\0", 10), "Caf\xC3\xA9"},
      {"UTF-16BE", std::string("\xFE\xFF\0C\0a\xD8\x3D\xDE\x00", 10), "Ca\xF0\x9F\x98\x80"},
      {"UTF-16LE odd byte", std::string("\xFF\xFE" "A\0B", 5), "A\xEF\xBF\xBD"},
      {"UTF-16LE lone surrogate", std::string("\xFF\xFE\x00\xD8" "A\0", 6), "\xEF\xBF\xBD" "A"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NotesTextToUtf8(c.bytes), c.utf8);
  }
}

}  // namespace
}  // namespace qx
