// Notes files into memo lines: line ends and the encodings such files come in.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "update/notes_file.h"

namespace qx {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(NotesFile, SplitsLinesAtEveryKindOfLineEnd) {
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

TEST(NotesFile, DecodesByteOrderMarksUtf8AndWindows1252) {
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

std::string Repeat(const std::string& unit, std::size_t times) {
  std::string out;
  out.reserve(unit.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += unit;
  return out;
}

std::string Utf16Le(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

// `mark`, then 'x' padding, then `unit` over and over, with the padding
// chosen so that the byte limit falls `cut_at` bytes into a unit.
std::string CutInsideUnit(const std::string& mark, const std::string& pad, const std::string& unit,
                          std::size_t cut_at) {
  std::string padding;
  while ((kNotesByteLimit - mark.size() - padding.size()) % unit.size() != cut_at) {
    if (padding.size() > unit.size()) {
      ADD_FAILURE() << "no padding puts the limit " << cut_at << " bytes into the unit";
      break;
    }
    padding += pad;
  }
  return mark + padding + Repeat(unit, kNotesByteLimit / unit.size() + 2);
}

// The memo takes a bounded part of a file of any size, cut between
// characters, and says so at its end.
TEST(NotesFile, TakesABoundedPartAndSaysWhenTheFileWasCut) {
  const std::string e_acute = "\xC3\xA9";
  // Lines long enough that the byte limit comes before the line limit.
  const std::string a100(100, 'a');
  const std::u16string a100_16(100, u'a');
  const std::string n73(73, 'n');
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> first_lines;  // what the memo starts with
    std::string last_line;                 // before the notice; "" when not checked
    std::size_t line_count;                // before the notice
    bool cut;
  };
  const Case cases[] = {
      {"within every limit", Repeat("a\r\n", kNotesLineLimit - 1) + std::string(kNotesLineLength, 'b'),
       {"a", "a"}, std::string(kNotesLineLength, 'b'), kNotesLineLimit, false},
      {"one line past the line limit", Repeat("a\r\n", kNotesLineLimit + 1), {"a"}, "a", kNotesLineLimit,
       true},
      {"one long line", std::string(kNotesByteLimit * 4, 'x'),
       {std::string(kNotesLineLength, 'x') + std::string(kNotesLineCutMark)}, "", 1, true},
      {"a line one byte too long", "first\n" + std::string(kNotesLineLength + 1, 'y') + "\nlast\n",
       {"first", std::string(kNotesLineLength, 'y') + std::string(kNotesLineCutMark)}, "last", 3, true},
      {"a long line cut between two-byte characters", Repeat(e_acute, kNotesLineLength),
       {Repeat(e_acute, kNotesLineLength / 2) + std::string(kNotesLineCutMark)}, "", 1, true},
      {"many lines past the byte limit", Repeat(n73 + "\r\n", kNotesByteLimit / 75 * 3), {n73, n73},
       std::string(kNotesByteLimit % 75, 'n'), kNotesByteLimit / 75 + 1, true},
      // The byte limit falls inside a character: that character goes, and
      // the rest still reads as what it is (UTF-8 not taken for
      // Windows-1252, no half surrogate pair shown as U+FFFD).
      {"UTF-8 cut inside a character", CutInsideUnit("", "x", a100 + e_acute + "\n", 101),
       {}, a100, 0, true},
      {"UTF-16 cut inside a surrogate pair",
       CutInsideUnit("\xFF\xFE", Utf16Le(u"x"), Utf16Le(a100_16 + u"\U0001F600\n"), 202), {}, a100, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NotesText notes = NotesFromBytes(c.bytes);
    EXPECT_EQ(notes.cut, c.cut);
    std::vector<std::string> lines = notes.lines;
    if (c.cut) {
      ASSERT_GE(lines.size(), 2u);
      EXPECT_EQ(lines.back(), kNotesCutNotice);
      EXPECT_EQ(lines[lines.size() - 2], "");
      lines.resize(lines.size() - 2);
    }
    if (c.line_count != 0) {
      EXPECT_EQ(lines.size(), c.line_count);
    }
    ASSERT_GE(lines.size(), c.first_lines.size());
    for (std::size_t i = 0; i < c.first_lines.size(); ++i) EXPECT_EQ(lines[i], c.first_lines[i]) << i;
    if (!c.last_line.empty()) {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines.back(), c.last_line);
    }
    std::size_t total = 0;
    for (const auto& line : lines) {
      EXPECT_LE(line.size(), kNotesLineLength + kNotesLineCutMark.size());
      EXPECT_EQ(line.find("\xEF\xBF\xBD"), std::string::npos) << "a cut character shown as U+FFFD";
      EXPECT_EQ(line.find("\xC3\x83"), std::string::npos) << "UTF-8 read as Windows-1252";
      total += line.size();
    }
    EXPECT_LE(total, kNotesByteLimit);
  }
}

// The start of a file ends where it was cut; what ends it decides what goes.
TEST(NotesFile, TheStartOfAFileLosesOnlyACutCharacter) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string first_line;
  };
  const Case cases[] = {
      {"cut inside a two-byte character", "Caf\xC3", "Caf"},
      {"cut inside a four-byte character", "x\xF0\x9F\x98", "x"},
      {"a whole character at the end", "Caf\xC3\xA9", "Caf\xC3\xA9"},
      // Bytes that start no UTF-8 sequence are Windows-1252 characters.
      {"ends in y-diaeresis", "Caf\xFF", "Caf\xC3\xBF"},
      {"ends in A-acute", "Caf\xC1", "Caf\xC3\x81"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NotesText notes = NotesFromBytes(c.bytes, true);
    ASSERT_EQ(notes.lines.size(), 3u);
    EXPECT_EQ(notes.lines[0], c.first_line);
    EXPECT_EQ(notes.lines[2], kNotesCutNotice);
  }
}

// A file of any size is read no further than the memo takes.
TEST(NotesFile, ReadsAHugeFileOnlyAsFarAsTheMemoTakes) {
  test::TempDir dir;
  const std::string path = dir.file("relnote.txt");
  test::WriteFile(path, "Version 3.0.0\r\n" + std::string(kNotesByteLimit, 'x'));
  std::filesystem::resize_file(path, std::uintmax_t{8} << 30);  // 8 GiB, mostly a hole of NULs
  const auto lines = ReadNotesFile(path);
  ASSERT_TRUE(lines.has_value());
  ASSERT_EQ(lines->size(), 4u);
  EXPECT_EQ((*lines)[0], "Version 3.0.0");
  EXPECT_EQ((*lines)[1], std::string(kNotesLineLength, 'x') + std::string(kNotesLineCutMark));
  EXPECT_EQ((*lines)[3], kNotesCutNotice);
}

}  // namespace
}  // namespace qx
