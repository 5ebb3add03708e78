#include "core/ini_file.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <utility>

#ifndef _WIN32
#include <sys/stat.h>
#include <time.h>
#endif

#include "core/file_head.h"
#include "core/ini_text.h"
#include "core/qx_error.h"
#include "platform/replace_file.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

fs::path LocalPath(const std::string& path) {
  // The text is UTF-8 on every platform.
  return fs::path(std::u8string(path.begin(), path.end()));
}

// What tells one state of a file from another without reading it. A file
// replaced by a rename gets a new inode and change time even when its size
// and modification time happen to match.
struct FileStamp {
  bool regular = false;  // false: missing, not a regular file, or not reachable
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::int64_t changed = 0;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Now, on the clock the file times use.
std::int64_t ClockNow() {
#ifndef _WIN32
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
#else
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             fs::file_time_type::clock::now().time_since_epoch())
      .count();
#endif
}

// A file changed again within the same tick of its file system's clock
// (as coarse as 2 s on FAT) would keep its modification time. So a copy
// is kept only of a file whose last change lies further back than that
// when it was read: any later change then shows in its time.
bool SettledBefore(const FileStamp& stamp, std::int64_t read_at) {
  constexpr std::int64_t kTick = std::int64_t{2} * 1000000000;  // nanoseconds
  return stamp.modified < read_at - kTick;
}

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  if (path.empty()) return stamp;
#ifndef _WIN32
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return stamp;
  stamp.regular = true;
  stamp.size = static_cast<std::uint64_t>(st.st_size);
  stamp.modified = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.changed = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  stamp.device = static_cast<std::uint64_t>(st.st_dev);
  stamp.inode = static_cast<std::uint64_t>(st.st_ino);
#else
  std::error_code ec;
  const fs::path p = LocalPath(path);
  if (!fs::is_regular_file(p, ec)) return stamp;
  stamp.size = fs::file_size(p, ec);
  if (ec) return FileStamp{};
  const auto modified = fs::last_write_time(p, ec);
  if (ec) return FileStamp{};
  stamp.regular = true;
  stamp.modified =
      std::chrono::duration_cast<std::chrono::nanoseconds>(modified.time_since_epoch()).count();
#endif
  return stamp;
}

}  // namespace

struct IniFile::Snapshot {
  FileStamp stamp;
  bool settled = false;   // the stamp alone tells a later change
  bool readable = false;  // the file was there and could be read
  bool whole = true;      // `text` is all of it, not only its first part
  IniText text;
};

IniFile::IniFile(std::string path, std::size_t size_limit)
    : path_(std::move(path)), size_limit_(size_limit) {}

const IniFile::Snapshot& IniFile::Current() const {
  // The stamp is taken before the read: a change during the read leaves a
  // stamp that no longer matches, so the next read looks again.
  const std::int64_t read_at = ClockNow();
  const FileStamp now = StampOf(path_);
  if (snapshot_ && snapshot_->settled && snapshot_->stamp == now) return *snapshot_;
  auto fresh = std::make_shared<Snapshot>();
  fresh->stamp = now;
  fresh->settled = SettledBefore(now, read_at);
  if (now.regular) {
    if (auto head = ReadFileHead(path_, size_limit_)) {
      fresh->readable = true;
      fresh->whole = !head->cut;
      fresh->text = IniText::FromBytes(std::move(head->bytes), head->cut);
    }
  }
  snapshot_ = std::move(fresh);
  return *snapshot_;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& default_value) const {
  return Current().text.ReadString(section, key, default_value);
}

std::int32_t IniFile::ReadInteger(const std::string& section, const std::string& key,
                                  std::int32_t default_value) const {
  return Current().text.ReadInteger(section, key, default_value);
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool default_value) const {
  return Current().text.ReadBool(section, key, default_value);
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  const auto fail = [&] { throw QxError("Unable to write to " + path_); };
  if (path_.empty() || !IniText::CanWrite(section, key, value)) fail();

  std::error_code ec;
  const fs::file_status st = fs::status(LocalPath(path_), ec);
  const bool exists = st.type() != fs::file_type::not_found;
  if (exists) {
    if (ec || st.type() != fs::file_type::regular) fail();
    // The permission bits decide, whoever runs us: a read-only file stays as it is.
    if ((st.permissions() & fs::perms::owner_write) == fs::perms::none) fail();
  }
  const IniText empty;
  const Snapshot* current = exists ? &Current() : nullptr;
  if (current && !current->readable) fail();  // cannot keep what cannot be read
  const IniText& old = current ? current->text : empty;

  const std::string updated = old.Edited(section, key, value);
  if (current && updated == old.text()) return;
  if (current && !current->whole) fail();  // the rest of it was never read
  const bool written = platform::ReplaceFileContents(path_, old.Encoded(updated));
  snapshot_.reset();  // read afresh next time, whatever happened
  if (!written) fail();
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

}  // namespace qx
