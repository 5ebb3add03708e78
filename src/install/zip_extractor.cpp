#include "install/zip_extractor.h"

#include <zip.h>
#include <zlib.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "platform/qx_error.h"
#include "install/archive_entry_path.h"
#include "platform/host_path.h"
#include "platform/path_text.h"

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

// A name nobody else uses in the target's folder; removed unless renamed into
// place. Short, so that a target whose name is near the length limit still
// gets one.
fs::path TempNameBeside(const fs::path& target) {
  static std::mt19937_64 random{std::random_device{}()};
  static const char* const kHex = "0123456789abcdef";
  std::string name = ".qx";
  std::uint64_t bits = random();
  for (int i = 0; i < 12; ++i, bits >>= 4) name.push_back(kHex[bits & 0xF]);
  name += ".part";
  return target.parent_path() / name;
}

bool IsSymlinkEntry(zip_t* archive, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return false;
  if (opsys != ZIP_OPSYS_UNIX) return false;
  const zip_uint32_t mode = attributes >> 16;
  return (mode & 0170000u) == 0120000u;
}

class TempFile {
 public:
  explicit TempFile(fs::path p) : path_(std::move(p)) {}
  ~TempFile() {
    if (!path_.empty()) {
      std::error_code ec;
      fs::remove(path_, ec);
    }
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  const fs::path& path() const { return path_; }
  void Release() { path_.clear(); }

 private:
  fs::path path_;
};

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

char LowerAscii(char c) {
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

#ifndef _WIN32
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}
#endif

// A base spelled with a drive letter ("c:\") is a Windows folder, whatever
// machine it is resolved on.
bool IsDriveSpelling(std::string_view folder) {
  return folder.size() >= 2 && std::isalpha(static_cast<unsigned char>(folder[0])) != 0 &&
         folder[1] == ':';
}

// The name under which `dir` already holds `part`, letter case aside, as
// Windows would find it; `part` itself when nothing there matches. An exact
// match wins; among other spellings the lowest, so the choice never depends
// on the folder's order.
std::string ExistingSpelling(const fs::path& dir, const std::string& part) {
#ifdef _WIN32
  (void)dir;  // the file system itself finds it whatever the letter case
  return part;
#else
  std::error_code ec;
  if (fs::exists(fs::symlink_status(dir / PathFromUtf8(part), ec))) return part;
  std::string found;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = PathToUtf8(it->path().filename());
    if (EqualNoCase(name, part) && (found.empty() || name < found)) found = name;
  }
  return found.empty() ? part : found;
#endif
}

// The archive opened read-only, or null with `error` set. On Windows through
// the file's wide name: libzip would take a narrow one in the code page.
zip_t* OpenArchive(const fs::path& file, zip_error_t& error) {
#ifdef _WIN32
  zip_source_t* source = zip_source_win32w_create(file.c_str(), 0, 0, &error);
#else
  zip_source_t* source = zip_source_file_create(file.c_str(), 0, 0, &error);
#endif
  if (source == nullptr) return nullptr;
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) zip_source_free(source);
  return archive;
}

}  // namespace

bool MatchesMask(std::string_view mask, std::string_view name) {
  if (mask.empty() || mask == "*" || mask == "*.*") return true;
  // Iterative wildcard match with one back-track point for the last '*'.
  std::size_t m = 0, n = 0, star = std::string_view::npos, after_star = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || LowerAscii(mask[m]) == LowerAscii(name[n]))) {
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
  archive_ = OpenArchive(file, error);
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
  const fs::path base = PathFromUtf8(platform::ToHostPath(base_directory_));
  std::error_code ec;
  if (!base.is_absolute() || !fs::is_directory(base, ec)) {
    throw QxError("Cannot extract to " + base_directory_.text() + ": the folder does not exist.");
  }

  Outcome outcome;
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
    std::string failure = raw == nullptr ? std::string("its name cannot be read")
                                         : ExtractItem(index, name);
    if (failure.empty()) {
      ++outcome.extracted;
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

std::string ZipExtractor::ExtractItem(std::uint64_t index, const std::string& name) {
  const EntryPath where = ConfineEntryPath(name);
  if (!where.ok()) return "refused, " + where.refused;

  fs::path target = PathFromUtf8(platform::ToHostPath(base_directory_));
  // Below a drive root, what stands there in another letter case is what
  // the item replaces, as on Windows; a path of this machine is taken as
  // it is spelled.
  const bool windows_names = IsDriveSpelling(base_directory_.text());
  const std::size_t folders = where.is_directory ? where.parts.size() : where.parts.size() - 1;
  for (std::size_t k = 0; k < where.parts.size(); ++k) {
    target /= PathFromUtf8(windows_names ? ExistingSpelling(target, where.parts[k]) : where.parts[k]);
    if (k >= folders) break;
    std::error_code ec;
    if (fs::is_directory(target, ec)) continue;
    if (!fs::create_directory(target, ec) && !fs::is_directory(target)) {
      return "cannot create the folder " + PathToUtf8(target) +
             (ec ? ": " + ec.message() : std::string(": a file stands there"));
    }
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
  {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(target, ec))) {
      return "a folder stands where the file " + PathToUtf8(target) + " should go";
    }
  }

  OpenEntry entry(zip_fopen_index(archive_, index, 0));
  if (entry.get() == nullptr) return std::string("cannot open it: ") + zip_strerror(archive_);

  TempFile temp(TempNameBeside(target));
  std::ofstream out(temp.path(), std::ios::binary | std::ios::trunc);
  if (!out) return "cannot create " + PathToUtf8(temp.path());

  std::vector<char> buffer(kChunk);
  zip_uint64_t total = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  for (;;) {
    const zip_int64_t got = zip_fread(entry.get(), buffer.data(), buffer.size());
    if (got < 0) return std::string("cannot read its data: ") + zip_file_strerror(entry.get());
    if (got == 0) break;
    total += static_cast<zip_uint64_t>(got);
    if (total > st.size) return "it holds more data than its header says";
    crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
    out.write(buffer.data(), static_cast<std::streamsize>(got));
    if (!out) return "cannot write " + PathToUtf8(temp.path());
    KeepAliveThrottled();
  }
  out.close();
  if (!out) return "cannot write " + PathToUtf8(temp.path());
  if (total != st.size) return "its data is shorter than its header says";
  if (crc != st.crc) return "its data does not match its checksum";

  if ((st.valid & ZIP_STAT_MTIME) != 0) {
    std::error_code ec;  // a file without its date is still a good file
    fs::last_write_time(temp.path(),
                        std::chrono::file_clock::from_sys(
                            std::chrono::system_clock::from_time_t(st.mtime)),
                        ec);
  }
  std::error_code ec;
  fs::rename(temp.path(), target, ec);
  if (ec) return "cannot put " + PathToUtf8(target) + " in place: " + ec.message();
  temp.Release();
  return {};
}

}  // namespace qx
