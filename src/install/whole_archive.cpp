/*
 * Checks whether the archive at a path can be used and returns the first problem as text, or empty
 * text when there is none. A missing or empty file is refused before libzip is called.
 * OpenZipArchive then opens the file, which checks the central directory. With kEveryEntry, each
 * entry is also inflated in 256 KiB chunks and its byte count is compared with its header size.
 */
#include "install/whole_archive.h"

#include <zip.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "install/open_zip_archive.h"
#include "platform/path_text.h"

namespace qx {
namespace {

constexpr std::size_t kChunk = 256 * 1024;
// keep_alive runs at most once per interval, not once per chunk, so a read of many small chunks
// does not flood the caller.
constexpr auto kKeepAliveEvery = std::chrono::milliseconds(25);

struct Closer {
  void operator()(zip_t* archive) const { zip_discard(archive); }
  void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

std::string WholeArchiveProblem(const std::string& path, ArchiveCheck check,
                                const std::function<void()>& keep_alive) {
  std::error_code ec;
  const std::filesystem::path file = PathFromUtf8(path);
  if (!std::filesystem::is_regular_file(file, ec)) return "the file is not there";
  // A failing file_size is not reported here; the open below then gives the reason.
  if (std::filesystem::file_size(file, ec) == 0 && !ec) return "the file is empty";

  zip_error_t error;
  zip_error_init(&error);
  std::unique_ptr<zip_t, Closer> archive(OpenZipArchive(file, error));
  if (!archive) {
    std::string why = zip_error_strerror(&error);
    // The text is copied before zip_error_fini, which frees what zip_error_strerror returned.
    zip_error_fini(&error);
    return why;
  }
  zip_error_fini(&error);
  if (check == ArchiveCheck::kDirectory) return {};

  std::vector<char> buffer(kChunk);
  auto last = std::chrono::steady_clock::now();
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive.get(), index, 0, &st) != 0) return zip_strerror(archive.get());
    const std::string name = (st.valid & ZIP_STAT_NAME) != 0 ? st.name : "an entry";
    if ((st.valid & ZIP_STAT_SIZE) == 0) return name + " gives no size";
    // libzip compares the CRC-32 once an entry is read to its end: a
    // mismatch is a read error.
    std::unique_ptr<zip_file_t, Closer> entry(zip_fopen_index(archive.get(), index, 0));
    if (!entry) return name + ": " + zip_strerror(archive.get());
    zip_uint64_t total = 0;
    for (;;) {
      const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
      if (got < 0) return name + ": " + zip_file_strerror(entry.get());
      if (got == 0) break;
      total += static_cast<zip_uint64_t>(got);
      // Caught at the first chunk that passes the size: a header giving 100 bytes whose first read
      // yields 300 is refused at once.
      if (total > st.size) return name + " holds more data than its header says";
      if (keep_alive && std::chrono::steady_clock::now() - last >= kKeepAliveEvery) {
        last = std::chrono::steady_clock::now();
        keep_alive();
      }
    }
    // Reaching the end early is the other mismatch, for example 100 bytes read against a header
    // giving 120.
    if (total != st.size) return name + " is shorter than its header says";
  }
  return {};
}

}  // namespace qx
