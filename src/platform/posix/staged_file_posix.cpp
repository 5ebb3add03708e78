// Where the file system allows it the file is made with no name at all
// (O_TMPFILE) and linked in under its name when whole: a new file then
// costs the folder one entry, as a plain create would. Where a file stands
// under that name, or no unnamed file can be made, it is written under a
// temporary name beside it and renamed over it. Names are taken relative
// to the folder's descriptor, so the folder's path is walked only once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>

#include "platform/staged_file.h"

namespace qx::platform {
namespace {

// A name nobody else uses in the folder. Short, so that a target whose name
// is near the length limit still gets one.
std::string TempName() {
  static std::mt19937_64 random{std::random_device{}()};
  static const char* const kHex = "0123456789abcdef";
  std::string name = ".qx";
  std::uint64_t bits = random();
  for (int i = 0; i < 12; ++i, bits >>= 4) name.push_back(kHex[bits & 0xF]);
  return name + ".part";
}

// An unnamed file can be given a name through its /proc entry; without
// /proc it could not be, so none is made.
bool CanLinkUnnamed() {
  static const bool can = ::access("/proc/self/fd", X_OK) == 0;
  return can;
}

// Gives the unnamed file behind `fd` the name `name` in folder `dir`:
// straight from the descriptor where the system allows it (that takes a
// privilege), else through the descriptor's /proc entry.
int LinkUnnamed(int fd, int dir, const std::string& name) {
#ifdef AT_EMPTY_PATH
  static std::atomic<bool> direct{true};
  if (direct) {
    if (::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT && errno != EPERM) return -1;
    direct = false;
  }
#endif
  const std::string proc = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, proc.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW);
}

bool IsOutOfSpace(int code) { return code == ENOSPC || code == EDQUOT; }

std::string Failed(const char* what, const std::string& path, int code) {
  return std::string(what) + " " + path + ": " + std::strerror(code);
}

std::string NotInPlace(const std::string& path, int code) {
  return "cannot put " + path + " in place: " + std::strerror(code);
}

}  // namespace

StagingFolder::StagingFolder(std::string path) : path_(std::move(path)) {}

StagingFolder::~StagingFolder() {
  if (fd_ >= 0) ::close(fd_);
}

std::string StagingFolder::PathOf(const std::string& name) const {
  if (path_.empty() || path_.back() == '/') return path_ + name;
  return path_ + "/" + name;
}

int StagingFolder::Descriptor() {
  if (!opened_) {
    opened_ = true;
    fd_ = ::open(path_.empty() ? "/" : path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  return fd_;
}

StagedFile::~StagedFile() { Discard(); }

void StagedFile::Discard() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty() && folder_ != nullptr) ::unlinkat(folder_->fd_, temp_.c_str(), 0);
  temp_.clear();
}

std::string StagedFile::Open(StagingFolder& folder, const std::string& name) {
  Discard();
  out_of_space_ = false;
  folder_ = &folder;
  name_ = name;
  const int dir = folder.Descriptor();
  if (dir < 0) return Failed("cannot open the folder", folder.path(), errno);
#ifdef O_TMPFILE
  if (CanLinkUnnamed()) {
    fd_ = ::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) return {};
    if (IsOutOfSpace(errno)) {
      out_of_space_ = true;
      return Failed("cannot create a file in", folder.path(), errno);
    }
  }
#endif
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = TempName();
    fd_ = ::openat(dir, temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) return {};
    const int code = errno;
    if (code != EEXIST) {
      out_of_space_ = IsOutOfSpace(code);
      const std::string why = Failed("cannot create", folder.PathOf(temp_), code);
      temp_.clear();
      return why;
    }
  }
  temp_.clear();
  return "cannot create a temporary file beside " + folder.PathOf(name);
}

bool StagedFile::Write(const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  while (size > 0 && fd_ >= 0) {
    const ssize_t n = ::write(fd_, at, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      out_of_space_ = IsOutOfSpace(errno);
      return false;
    }
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return fd_ >= 0;
}

std::string StagedFile::Commit(std::optional<std::int64_t> modified) {
  if (fd_ < 0 || folder_ == nullptr) return "nothing to put in place";
  const int dir = folder_->fd_;
  const std::string target = folder_->PathOf(name_);
  if (modified) {
    // A file without its date is still a good file: a failure here is ignored.
    const timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*modified), 0}};
    (void)::futimens(fd_, times);
  }
  if (temp_.empty()) {
    // Unnamed: linked in under its name, or, where a file stands there,
    // under a temporary name to be renamed over it.
    if (LinkUnnamed(fd_, dir, name_) == 0) {
      const bool closed = ::close(fd_) == 0;
      const int code = errno;
      fd_ = -1;
      if (closed) return {};
      out_of_space_ = IsOutOfSpace(code);
      ::unlinkat(dir, name_.c_str(), 0);
      return Failed("cannot write", target, code);
    }
    if (errno != EEXIST) {
      out_of_space_ = IsOutOfSpace(errno);
      const std::string why = NotInPlace(target, errno);
      Discard();
      return why;
    }
    for (int attempt = 0; attempt < 100 && temp_.empty(); ++attempt) {
      const std::string temp = TempName();
      if (LinkUnnamed(fd_, dir, temp) == 0) {
        temp_ = temp;
      } else if (errno != EEXIST) {
        out_of_space_ = IsOutOfSpace(errno);
        const std::string why = NotInPlace(target, errno);
        Discard();
        return why;
      }
    }
    if (temp_.empty()) {
      Discard();
      return "cannot put " + target + " in place";
    }
  }
  const bool closed = ::close(fd_) == 0;
  const int close_code = errno;
  fd_ = -1;
  if (!closed) {
    out_of_space_ = IsOutOfSpace(close_code);
    const std::string why = Failed("cannot write", folder_->PathOf(temp_), close_code);
    Discard();
    return why;
  }
  if (::renameat(dir, temp_.c_str(), dir, name_.c_str()) != 0) {
    out_of_space_ = IsOutOfSpace(errno);
    const std::string why = NotInPlace(target, errno);
    Discard();
    return why;
  }
  temp_.clear();
  return {};
}

}  // namespace qx::platform
