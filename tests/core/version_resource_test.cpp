#include "core/version_resource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

std::string Fixture(const std::string& name) { return std::string(QX_FIXTURE_DIR) + "/pe/" + name; }

std::vector<std::uint8_t> Bytes(const std::string& path) {
  const std::string s = test::ReadFile(path);
  return {s.begin(), s.end()};
}

// Each call gets a heap copy of exactly `len` bytes, so that a read one byte
// past the end is caught by the address sanitizer.
std::string TextOfPrefix(const std::vector<std::uint8_t>& file, std::size_t len) {
  const std::vector<std::uint8_t> prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(len));
  return FileVersionOfImage(prefix);
}

struct Case {
  const char* file;
  const char* text;
};

// Images built by mingw-w64 from resource scripts.
TEST(VersionResourceTest, ReadsOnlyThe040904E4BlockOfBuiltImages) {
  const Case cases[] = {
      {"e4_padded.exe", "2.9.5"},  // " \t2.9.5\r\n " in the resource
      {"pe32.exe", "2.8.1"},
      {"library.dll", "5.0.1"},
      {"both_blocks.exe", "2.6.0"},  // 040904B0 first, with 1.1.1
      {"lower_case_key.exe", "2.7.0"},
      {"two_languages.exe", "3.1.4"},  // a German resource first in the directory
      {"non_ascii.exe", "2.9.5-\xC3\x9F \xE2\x82\xAC"},
      {"b0_only.exe", ""},
      {"no_file_version.exe", ""},
      {"blank_value.exe", ""},
      {"empty_value.exe", ""},
      {"resources_no_version.exe", ""},
      {"no_resources.exe", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileVersionOfFile(Fixture(c.file)), c.text) << c.file;
}

// Copies of e4_padded.exe and of an ELF object with one field broken or the
// file cut short. Nothing may be read outside the file, and a length that
// runs past its parent is not believed.
TEST(VersionResourceTest, HostileFilesGiveEmptyText) {
  const char* const files[] = {
      "cut_dos_header.exe", "cut_coff_header.exe", "cut_section_table.exe",
      "cut_resource_directory.exe", "cut_version_blob.exe", "cut_file_version_value.exe",
      "pe_offset_past_end.exe", "section_count_huge.exe", "resource_rva_unmapped.exe",
      "root_entry_count_huge.exe", "subdirectory_past_end.exe", "directory_loop.exe",
      "data_rva_unmapped.exe", "data_size_huge.exe", "root_length_huge.exe",
      "root_length_short.exe", "fixed_info_length_huge.exe", "child_length_past_parent.exe",
      "child_length_zero.exe", "key_unterminated.exe",
      "elf_cut.o", "elf_section_table_past_end.o", "elf_section_size_huge.o", "elf_big_endian.o",
  };
  for (const char* f : files) EXPECT_EQ(FileVersionOfFile(Fixture(f)), "") << f;
}

TEST(VersionResourceTest, ValueLengthPastItsNodeStillReadsUpToTheTerminator) {
  // The system's callers read the value as a terminated string; the reader
  // does the same but never leaves the value's node.
  EXPECT_EQ(FileVersionOfFile(Fixture("value_length_huge.exe")), "2.9.5");
}

TEST(VersionResourceTest, ImageCutAnywhereBeforeTheEndOfItsResourceGivesEmptyText) {
  const auto file = Bytes(Fixture("e4_padded.exe"));
  const auto info = FindVersionInfo(file);
  ASSERT_FALSE(info.empty());
  const auto resource_end = static_cast<std::size_t>(info.data() - file.data()) + info.size();
  ASSERT_LE(resource_end, file.size());
  for (std::size_t len = 0; len <= file.size(); ++len) {
    const std::string text = TextOfPrefix(file, len);
    if (len < resource_end) {
      ASSERT_EQ(text, "") << "cut at " << len;
    } else {
      ASSERT_EQ(text, "2.9.5") << "cut at " << len;
    }
  }
}

// The blob our own build embeds, made by scripts/make_version_resource.py and
// compiled into ELF files by the host compiler.
TEST(VersionResourceTest, FindsTheGeneratedBlobInElfFiles) {
  const auto blob = Bytes(Fixture("version_info.bin"));
  EXPECT_EQ(FileVersionOfVersionInfo(blob), "7.3.2");  // "\t7.3.2 " in the blob
  for (const char* f : {"embedded64.o", "embedded32.o", "embedded_app", "embedded_app_gc"}) {
    const auto file = Bytes(Fixture(f));
    const auto info = FindVersionInfo(file);
    EXPECT_EQ(std::vector<std::uint8_t>(info.begin(), info.end()), blob) << f;
    EXPECT_EQ(FileVersionOfFile(Fixture(f)), "7.3.2") << f;
  }
}

TEST(VersionResourceTest, ElfObjectCutAnywhereGivesEmptyText) {
  const auto file = Bytes(Fixture("embedded64.o"));
  for (std::size_t len = 0; len < file.size(); ++len) {
    ASSERT_EQ(TextOfPrefix(file, len), "") << "cut at " << len;
  }
  EXPECT_EQ(TextOfPrefix(file, file.size()), "7.3.2");
}

// The file on disk is read piece by piece, the image in memory walked whole:
// both must say the same of every fixture, good or hostile, and of every cut
// of a PE image and of an ELF object.
TEST(VersionResourceTest, AFileOnDiskSaysWhatItsBytesInMemorySay) {
  std::size_t fixtures = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Fixture(""))) {
    if (!entry.is_regular_file()) continue;
    ++fixtures;
    const std::string path = PathToUtf8(entry.path());
    EXPECT_EQ(FileVersionOfFile(path), FileVersionOfImage(Bytes(path))) << path;
  }
  EXPECT_GT(fixtures, 40u);

  // Every cut through the headers and through the version blob's end; a
  // sample of those in between, where nothing the walk reads ends.
  test::TempDir dir;
  const std::string cut = dir.file("cut.exe");
  for (const char* f : {"e4_padded.exe", "embedded64.o"}) {
    const std::string whole = test::ReadFile(Fixture(f));
    const auto bytes = Bytes(Fixture(f));
    const auto info = FindVersionInfo(bytes);
    ASSERT_FALSE(info.empty()) << f;
    const auto blob_end = static_cast<std::size_t>(info.data() - bytes.data()) + info.size();
    for (std::size_t len = 0; len <= whole.size(); ++len) {
      const bool near_blob_end = len + 64 >= blob_end && len <= blob_end + 64;
      if (len > 1024 && !near_blob_end && len % 61 != 0 && len != whole.size()) continue;
      test::WriteFile(cut, whole.substr(0, len));
      const std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(len));
      ASSERT_EQ(FileVersionOfFile(cut), FileVersionOfImage(prefix)) << f << " cut at " << len;
    }
  }
}

TEST(VersionResourceTest, ConvertsUtf16ToUtf8) {
  // U+1F600 as a surrogate pair, then a lone high surrogate.
  EXPECT_EQ(FileVersionOfVersionInfo(Bytes(Fixture("version_info_surrogates.bin"))),
            "7.3.2-\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

TEST(VersionResourceTest, BlobCutAnywhereGivesEmptyText) {
  // The root's length covers the whole blob; a shorter buffer is not believed.
  const auto blob = Bytes(Fixture("version_info.bin"));
  for (std::size_t len = 0; len < blob.size(); ++len) {
    const std::vector<std::uint8_t> prefix(blob.begin(), blob.begin() + static_cast<std::ptrdiff_t>(len));
    ASSERT_EQ(FileVersionOfVersionInfo(prefix), "") << "cut at " << len;
  }
}

TEST(VersionResourceTest, UnreadableFilesGiveEmptyText) {
  test::TempDir dir;
  test::WriteFile(dir.file("empty.exe"), "");
  test::WriteFile(dir.file("text.exe"), "MZ not really an image");
  for (const std::string& p : {dir.file("missing.exe"), dir.file("empty.exe"), dir.file("text.exe"),
                               dir.path().string()}) {
    EXPECT_EQ(FileVersionOfFile(p), "") << p;
  }
}

// A path reaches the system whole whatever it holds: on Windows through the
// wide functions, where the narrow code page would lose these characters.
TEST(VersionResourceTest, ReadsAFileInAFolderNamedOutsideTheCodePage) {
  test::TempDir dir;
  const std::string folder = PathToUtf8(dir.path()) + "/\xCE\xA9\xE6\x9D\xB1";  // Greek omega, CJK east
  std::filesystem::create_directory(PathFromUtf8(folder));
  std::filesystem::copy_file(Fixture("e4_padded.exe"), PathFromUtf8(folder + "/vintaro.exe"));
  EXPECT_EQ(FileVersionOfFile(folder + "/vintaro.exe"), "2.9.5");
}

}  // namespace
}  // namespace qx
