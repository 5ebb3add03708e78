#include "install/zip_extractor.h"

#include <zip.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "install/archive_entry_path.h"
#include "install/open_zip_archive.h"
#include "platform/ascii.h"
#include "platform/host_path.h"
#include "platform/path_text.h"
#include "platform/qx_error.h"
#include "platform/staged_file.h"

namespace qx {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kChunk = 256 * 1024;
constexpr std::int64_t kKeepAliveEveryNs = 25'000'000;  // 25 ms

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool IsSymlinkEntry(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return false;
  if (opsys != ZIP_OPSYS_UNIX) return false;
  const zip_uint32_t mode = attributes >> 16;
  return (mode & 0170000u) == 0120000u;
}

class OpenEntry {
 public:
  explicit OpenEntry(zip_file_t* f) : file_(f) {}
  ~OpenEntry() {
    if (file_ != nullptr) zip_fclose(file_);
  }
  OpenEntry(const OpenEntry&) = delete;
  OpenEntry& operator=(const OpenEntry&) = delete;
  zip_file_t* get() const { return file_; }

 private:
  zip_file_t* file_;
};

// A base spelled with a drive letter ("c:\\") is a Windows folder, whatever
// machine it is resolved on.
bool IsDriveSpelling(std::string_view folder) {
  return folder.size() >= 2 && std::isalpha(static_cast<unsigned char>(folder[0])) != 0 &&
         folder[1] == ':';
}

bool IsNoSpace(const std::error_code& ec) {
  return ec == std::errc::no_space_on_device
#ifdef EDQUOT
         || ec.value() == EDQUOT
#endif
      ;
}

// The temporary files an interrupted extraction left in `folder`.
void RemoveStagedLeftovers(const std::string& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(PathFromUtf8(folder.empty() ? "/" : folder), ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string name = PathToUtf8(it->path().filename());
    std::error_code ignored;
    if (platform::IsStagedTempName(name) && it->is_regular_file(ignored)) {
      fs::remove(it->path(), ignored);
    }
  }
}

}  // namespace

bool MatchesMask(std::string_view mask, std::string_view name) {
  if (mask.empty() || mask == "*" || mask == "*.*") return true;
  // Iterative wildcard match with one back-track point for the last '*'.
  std::size_t m = 0, n = 0, star = std::string_view::npos, after_star = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || AsciiLower(mask[m]) == AsciiLower(name[n]))) {
      ++m;
      ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      after_star = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++after_star;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}


ZipExtractor::~ZipExtractor() { Close(); }

void ZipExtractor::Close() {
  if (archive_ != nullptr) {
    zip_discard(archive_);
    archive_ = nullptr;
  }
}

void ZipExtractor::SetFileName(const std::string& path) {
  Close();
  file_name_ = path;
  if (path.empty()) return;

  const std::string prefix = "Cannot open the archive " + path + ": ";
  const fs::path file = PathFromUtf8(path);
  std::error_code ec;
  const fs::file_status st = fs::status(file, ec);
  if (!fs::exists(st)) throw QxError(prefix + "the file does not exist.");
  if (!fs::is_regular_file(st)) throw QxError(prefix + "it is not a file.");
  if (fs::file_size(file, ec) == 0 && !ec) throw QxError(prefix + "the file is empty.");
  if (!std::ifstream(file, std::ios::binary)) throw QxError(prefix + "the file cannot be read.");

  zip_error_t error;
  zip_error_init(&error);
  archive_ = OpenZipArchive(file, error);
  if (archive_ == nullptr) {
    const std::string reason = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw QxError(prefix + reason + ".");
  }
  zip_error_fini(&error);
}

void ZipExtractor::KeepAliveThrottled() {
  if (!OnKeepAlive) return;
  const std::int64_t now = NowNs();
  if (now - last_keep_alive_ns_ >= kKeepAliveEveryNs) {
    last_keep_alive_ns_ = now;
    OnKeepAlive();
  }
}

ZipExtractor::Outcome ZipExtractor::ExtractFiles(std::string_view mask) {
  if (archive_ == nullptr) throw QxError("No archive is open to extract.");
  std::string base = platform::ToHostPath(base_directory_);
  std::error_code ec;
  const fs::path base_path = PathFromUtf8(base);
  if (!base_path.is_absolute() || !fs::is_directory(base_path, ec)) {
    throw QxError("Cannot extract to " + base_directory_.text() + ": the folder does not exist.");
  }
  // The base as the system resolves it (the Wine drive map is a symbolic
  // link), so each item's path is not resolved through the links again.
  if (const fs::path resolved = fs::canonical(base_path, ec); !ec) base = PathToUtf8(resolved);
  while (base.size() > 1 && (base.back() == '/' || base.back() == kPathSep)) base.pop_back();
  if (base.size() == 1 && base.back() == '/') base.clear();  // the root: "" + "/" + part
  // Below a drive root, what stands there in another letter case is what
  // an item replaces, as on Windows; a path of this machine is taken as it
  // is spelled.
  windows_names_ = IsDriveSpelling(base_directory_.text());
  folders_.clear();
  last_folder_ = nullptr;
  buffer_.resize(kChunk);

  Outcome outcome;
  item_out_of_space_ = false;
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(archive_, index, ZIP_FL_ENC_GUESS);
    const std::string name = raw != nullptr ? raw : std::string();
    if (!MatchesMask(mask, name)) {
      ++outcome.skipped;
      continue;
    }
    if (OnArchiveItemProgress) OnArchiveItemProgress(name);
    item_out_of_space_ = false;
    std::string failure = raw == nullptr ? std::string("its name cannot be read")
                                         : ExtractItem(index, name, base);
    if (failure.empty()) {
      ++outcome.extracted;
    } else if (item_out_of_space_) {
      outcome.out_of_space = true;
      outcome.out_of_space_item = name;
      break;
    } else {
      ++outcome.failed;
      if (OnProcessItemFailure) OnProcessItemFailure(name, failure);
    }
    if (OnKeepAlive) {
      last_keep_alive_ns_ = NowNs();
      OnKeepAlive();
    }
  }
  return outcome;
}

std::uint64_t ZipExtractor::UnpackedSize(std::string_view mask) const {
  if (archive_ == nullptr) throw QxError("No archive is open to extract.");
  std::uint64_t total = 0;
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
    if ((st.valid & ZIP_STAT_NAME) == 0 || (st.valid & ZIP_STAT_SIZE) == 0) continue;
    const std::string_view name = st.name;
    if (name.empty() || name.back() == '/' || !MatchesMask(mask, name)) continue;
    // Sizes that add up past what a number holds are more than any drive has.
    total = st.size > UINT64_MAX - total ? UINT64_MAX : total + st.size;
  }
  return total;
}

platform::StagingFolder& ZipExtractor::StagingFor(Folder& folder, const std::string& path) {
  if (!folder.staging) {
    if (RemoveLeftovers) RemoveStagedLeftovers(path);
    folder.staging = std::make_unique<platform::StagingFolder>(path.empty() ? "/" : path);
  }
  return *folder.staging;
}

ZipExtractor::Folder& ZipExtractor::FolderAt(const std::string& path) {
  // Items of one folder mostly follow each other: the last one is kept at hand.
  if (last_folder_ == nullptr || last_folder_path_ != path) {
    last_folder_ = &folders_[path];  // elements stay where they are as the map grows
    last_folder_path_ = path;
  }
  return *last_folder_;
}

std::string ZipExtractor::SpellingIn(Folder& folder, const std::string& path,
                                     const std::string& part) {
#ifdef _WIN32
  (void)folder;  // the file system itself finds it whatever the letter case
  (void)path;
  return part;
#else
  if (!windows_names_) return part;
  if (!folder.index) folder.index = FolderIndex(PathFromUtf8(path.empty() ? "/" : path));
  // The name is held as standing there from now on, also should the item
  // fail: a later item of that name goes where this one was to go.
  return folder.index->Claim(part);
#endif
}

std::string ZipExtractor::MakeFolder(const std::string& path) {
  // Known from an earlier item of this extraction: no need to look again.
  Folder& made = FolderAt(path);
  if (made.stands) return {};
  const fs::path folder = PathFromUtf8(path);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    if (!fs::create_directory(folder, ec) && !fs::is_directory(folder)) {
      item_out_of_space_ = IsNoSpace(ec);
      return "cannot create the folder " + path +
             (ec ? ": " + ec.message() : std::string(": a file stands there"));
    }
  }
  made.stands = true;
  return {};
}

std::string ZipExtractor::ExtractItem(std::uint64_t index, const std::string& name,
                                      const std::string& base) {
  const EntryPath where = ConfineEntryPath(name);
  if (!where.ok()) return "refused, " + where.refused;

  std::string folder = base;
  std::string target;
  std::string spelled;
  const std::size_t folders = where.is_directory ? where.parts.size() : where.parts.size() - 1;
  for (std::size_t k = 0; k < where.parts.size(); ++k) {
    Folder& in = FolderAt(folder);
    spelled = SpellingIn(in, folder, where.parts[k]);
    target = folder;
    target += kPathSep;
    target += spelled;
    if (k >= folders) break;
    if (std::string why = MakeFolder(target); !why.empty()) return why;
    folder = target;
  }
  if (where.is_directory) return {};

  if (IsSymlinkEntry(archive_, index)) return "refused, it is a symbolic link";

  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(archive_, index, 0, &st) != 0) {
    return std::string("cannot read its header: ") + zip_strerror(archive_);
  }
  if ((st.valid & ZIP_STAT_SIZE) == 0 || (st.valid & ZIP_STAT_CRC) == 0) {
    return "its header gives no size or checksum";
  }
  // libzip checks the data against the entry's CRC-32 as it reads to the
  // end: a mismatch is a read error below, and the file is never put in
  // place.
  OpenEntry entry(zip_fopen_index(archive_, index, 0));
  if (entry.get() == nullptr) return std::string("cannot open it: ") + zip_strerror(archive_);

  // A folder where the file should go makes the commit fail, and the
  // folder stays as it is.
  platform::StagingFolder& staging = StagingFor(FolderAt(folder), folder);
  platform::StagedFile out;
  if (std::string why = out.Open(staging, spelled); !why.empty()) {
    item_out_of_space_ = out.out_of_space();
    return why;
  }
  zip_uint64_t total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(entry.get(), buffer_.data(), buffer_.size());
    if (got < 0) return std::string("cannot read its data: ") + zip_file_strerror(entry.get());
    if (got == 0) break;
    total += static_cast<zip_uint64_t>(got);
    if (total > st.size) return "it holds more data than its header says";
    if (!out.Write(buffer_.data(), static_cast<std::size_t>(got))) {
      item_out_of_space_ = out.out_of_space();
      return "cannot write " + target + (item_out_of_space_ ? ": the drive is full" : "");
    }
    KeepAliveThrottled();
  }
  if (total != st.size) return "its data is shorter than its header says";

  const std::optional<std::int64_t> modified =
      (st.valid & ZIP_STAT_MTIME) != 0 ? std::optional<std::int64_t>(st.mtime) : std::nullopt;
  if (std::string why = out.Commit(modified); !why.empty()) {
    item_out_of_space_ = out.out_of_space();
    return why;
  }
  return {};
}

}  // namespace qx
