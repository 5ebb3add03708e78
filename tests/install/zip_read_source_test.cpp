// The archive source of systems with pread, through libzip's own source
// calls: what it reads is the file's bytes wherever its read buffer begins
// and ends.
#ifndef _WIN32
#include "install/zip_read_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

// Three read buffers and some: every byte differs from its neighbours.
constexpr std::size_t kFileSize = 3 * 256 * 1024 + 1234;

std::string Pattern() {
  std::string s(kFileSize, '\0');
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 7 + i / 251) % 256);
  return s;
}

// The pattern written to a file and opened through the source.
struct Source {
  Source() {
    test::WriteFile(path, file);
    zip_error_t error;
    zip_error_init(&error);
    source = ZipReadSourceCreate(path, error);
    zip_error_fini(&error);
    if (source != nullptr && zip_source_open(source) != 0) {
      zip_source_free(source);
      source = nullptr;
    }
  }
  ~Source() {
    if (source == nullptr) return;
    zip_source_close(source);
    zip_source_free(source);
  }
  std::string Read(std::size_t len) {
    std::string out(len, '\0');
    const zip_int64_t got = zip_source_read(source, out.data(), len);
    if (got < 0) return "<error>";
    out.resize(static_cast<std::size_t>(got));
    return out;
  }
  test::TempDir dir;
  const std::string path = dir.file("a.zip");
  const std::string file = Pattern();
  zip_source_t* source = nullptr;
};

TEST(ZipReadSourceTest, ReadsTheFileWhereverTheBufferBeginsAndEnds) {
  Source src;
  ASSERT_NE(src.source, nullptr);
  const std::string& file = src.file;
  zip_stat_t st;
  ASSERT_EQ(zip_source_stat(src.source, &st), 0);
  EXPECT_EQ(st.size, kFileSize);

  struct Case {
    std::int64_t offset;
    int whence;
    std::size_t len;
    std::size_t expect_from;  // where the bytes read must come from
    std::size_t expect_len;
  };
  const std::size_t buffer = 256 * 1024;
  const Case cases[] = {
      {0, SEEK_SET, 30, 0, 30},                                  // a local header
      {buffer - 10, SEEK_SET, 20, buffer - 10, 20},              // across the buffer's end
      {5, SEEK_SET, 10, 5, 10},                                  // back before it
      {100, SEEK_SET, 2 * buffer + 7, 100, 2 * buffer + 7},      // more than a buffer at once
      {-22, SEEK_END, 22, kFileSize - 22, 22},                   // the end of central directory
      {-5, SEEK_END, 100, kFileSize - 5, 5},                     // past the end: what there is
      {0, SEEK_END, 10, kFileSize, 0},                           // at the end: nothing
      {buffer + 1, SEEK_SET, 1, buffer + 1, 1},
      {-1, SEEK_CUR, 3, buffer + 1, 3},                          // from where the last read ended
  };
  for (const Case& c : cases) {
    ASSERT_EQ(zip_source_seek(src.source, c.offset, c.whence), 0) << c.offset;
    EXPECT_EQ(src.Read(c.len), file.substr(c.expect_from, c.expect_len)) << c.offset << " " << c.len;
    EXPECT_EQ(zip_source_tell(src.source), static_cast<zip_int64_t>(c.expect_from + c.expect_len));
  }
  // No place before the start or after the end.
  EXPECT_NE(zip_source_seek(src.source, -1, SEEK_SET), 0);
  EXPECT_NE(zip_source_seek(src.source, 1, SEEK_END), 0);
}

TEST(ZipReadSourceTest, AFileCutShortWhileOpenGivesOnlyWhatIsLeft) {
  Source src;
  ASSERT_NE(src.source, nullptr);
  fs::resize_file(src.path, 1000);

  ASSERT_EQ(zip_source_seek(src.source, 990, SEEK_SET), 0);
  EXPECT_EQ(src.Read(50), src.file.substr(990, 10));
  ASSERT_EQ(zip_source_seek(src.source, 300000, SEEK_SET), 0);
  EXPECT_EQ(src.Read(50), "");
}

TEST(ZipReadSourceTest, WhatCannotBeOpenedSaysWhy) {
  test::TempDir dir;
  const struct {
    std::string path;
    int error;
  } cases[] = {{dir.file("missing.zip"), ZIP_ER_NOENT}, {dir.path().string(), ZIP_ER_OPEN}};
  for (const auto& c : cases) {
    zip_error_t error;
    zip_error_init(&error);
    EXPECT_EQ(ZipReadSourceCreate(c.path, error), nullptr) << c.path;
    EXPECT_EQ(zip_error_code_zip(&error), c.error) << c.path;
    zip_error_fini(&error);
  }
}

}  // namespace
}  // namespace qx
#endif
