// The record lives in a file whose lifetime follows its holders: every
// running instance keeps a shared lock on it, so a start that can take an
// exclusive lock knows that nobody runs (the file is new, or a crashed
// instance left it and the kernel dropped that instance's lock). Starts and
// leavings run under an exclusive lock on a lock file beside the record, so
// the count is never updated by two processes at once.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <utility>

#include "platform/instance_guard.h"
#include "platform/qx_error.h"

namespace qx::platform {
namespace {

// What a refused start sends to the running instance.
constexpr char kActivationRequest[] = "qx-restore-and-raise";
constexpr std::size_t kActivationRequestSize = sizeof(kActivationRequest) - 1;
// Readable tail of the record's file name; the hash tells names apart.
constexpr std::size_t kTailLength = 24;

std::string SystemErrorText(int code, const std::string& what) {
  return what + ": " + std::strerror(code) + " (system error " + std::to_string(code) + ")";
}

[[noreturn]] void RaiseSystemError(int code, const std::string& what) {
  throw QxError(SystemErrorText(code, what));
}

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Reset(); }

  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }
  void Reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

bool Exists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// The folder the record, its lock and the sockets live in. It must be this
// user's alone: nobody else may plant, read or remove what is in it.
std::string RuntimeFolder() {
  std::string folder;
  struct stat st{};
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg != nullptr && xdg[0] == '/') {
    folder = xdg;
    if (::stat(folder.c_str(), &st) != 0) RaiseSystemError(errno, folder);
  } else {
    folder = "/tmp/qx_update-" + std::to_string(::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) RaiseSystemError(errno, folder);
    // Not followed: a link planted there by someone else must not redirect us.
    if (::lstat(folder.c_str(), &st) != 0) RaiseSystemError(errno, folder);
  }
  if (!S_ISDIR(st.st_mode)) RaiseSystemError(ENOTDIR, folder);
  if (st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    throw QxError(folder + ": the folder is not private to this user");
  }
  return folder;
}

struct RecordFiles {
  std::string key;     // qxguard-<hash>
  std::string record;  // file names below the folder
  std::string lock;
};

RecordFiles RecordFilesOf(std::string_view mapping_name) {
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  for (const char c : mapping_name) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  std::string tail;
  const std::size_t from = mapping_name.size() > kTailLength ? mapping_name.size() - kTailLength : 0;
  for (const char c : mapping_name.substr(from)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    tail.push_back(plain ? c : '_');
  }
  RecordFiles files;
  files.key = std::string("qxguard-") + hex;
  files.record = files.key + "-" + tail + ".rec";
  files.lock = files.key + "-" + tail + ".lock";
  return files;
}

// The exclusive lock that serialises starts and leavings of one record. The
// last instance to leave removes the lock file while holding it, so a waiter
// that wakes on a removed file starts over with the current one.
class StartLock {
 public:
  StartLock(std::string lock_path, std::string record_path)
      : lock_path_(std::move(lock_path)), record_path_(std::move(record_path)) {
    for (;;) {
      fd_ = Fd(::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
      if (!fd_) RaiseSystemError(errno, lock_path_);
      while (::flock(fd_.get(), LOCK_EX) != 0) {
        if (errno != EINTR) RaiseSystemError(errno, lock_path_);
      }
      struct stat held{};
      struct stat named{};
      if (::fstat(fd_.get(), &held) != 0) RaiseSystemError(errno, lock_path_);
      if (::lstat(lock_path_.c_str(), &named) == 0) {
        if (named.st_dev == held.st_dev && named.st_ino == held.st_ino) return;
      } else if (errno != ENOENT) {
        RaiseSystemError(errno, lock_path_);
      }
    }
  }
  StartLock(const StartLock&) = delete;
  StartLock& operator=(const StartLock&) = delete;
  ~StartLock() {
    // With the record gone, nothing is left for the lock to guard.
    if (!Exists(record_path_)) ::unlink(lock_path_.c_str());
  }

 private:
  std::string lock_path_;
  std::string record_path_;
  Fd fd_;
};

InstanceRecord ReadRecord(int fd, const std::string& path) {
  std::array<unsigned char, kInstanceRecordSize> bytes{};
  ssize_t n;
  do {
    n = ::pread(fd, bytes.data(), bytes.size(), 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) RaiseSystemError(errno, path);
  if (static_cast<std::size_t>(n) != bytes.size()) RaiseSystemError(EIO, path);
  return DecodeInstanceRecord(bytes);
}

void WriteRecord(int fd, const InstanceRecord& record, const std::string& path) {
  const auto bytes = EncodeInstanceRecord(record);
  ssize_t n;
  do {
    n = ::pwrite(fd, bytes.data(), bytes.size(), 0);
  } while (n < 0 && errno == EINTR);
  if (n < 0) RaiseSystemError(errno, path);
  if (static_cast<std::size_t>(n) != bytes.size()) RaiseSystemError(EIO, path);
}

std::optional<sockaddr_un> SocketAddress(const std::string& path) {
  sockaddr_un addr{};
  if (path.empty() || path.size() >= sizeof addr.sun_path) return std::nullopt;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return addr;
}

std::string Hex8(std::uint32_t value) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(value));
  return hex;
}

// Asks the instance behind `token` to restore and raise itself. Nobody
// listening (an instance that has gone) is no error: the start just ends.
void SendActivationRequest(const std::string& socket_path) {
  const auto addr = SocketAddress(socket_path);
  if (!addr) return;
  Fd s(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!s) return;
  ::sendto(s.get(), kActivationRequest, kActivationRequestSize, MSG_NOSIGNAL,
           reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr);
}

}  // namespace

std::string InstanceGuard::SocketPath(std::uint32_t token) const {
  return folder_ + "/" + key_ + "." + Hex8(token) + ".sock";
}

std::uint32_t InstanceGuard::ApplicationWindowHandle() {
  if (token_ == 0) {
    std::random_device random;
    std::uniform_int_distribution<std::uint32_t> nonzero(1, UINT32_MAX);
    token_ = nonzero(random);
  }
  return token_;
}

bool InstanceGuard::ActivatePreviousInstance(std::uint32_t own_window, int max_instances) {
  mapping_name_ = MappingNameOf(exe_path_);
  hand_over_token_ = TakeHandOverToken();
  try {
    folder_ = RuntimeFolder();
    const RecordFiles files = RecordFilesOf(mapping_name_);
    key_ = files.key;
    record_path_ = folder_ + "/" + files.record;
    lock_path_ = folder_ + "/" + files.lock;

    StartLock lock(lock_path_, record_path_);
    Fd record(::open(record_path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!record) {
      if (errno != EEXIST) RaiseSystemError(errno, record_path_);
      record = Fd(::open(record_path_.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
      struct stat st{};
      if (!record || ::fstat(record.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        // An existing record that cannot be opened: stop quietly.
        instance_counted_ = false;
        return true;
      }
    }

    if (::flock(record.get(), LOCK_EX | LOCK_NB) == 0) {
      // Nobody holds the record: it is new, or left by an instance that has
      // gone. This is a first instance.
      try {
        RemoveStaleSockets();
        if (::ftruncate(record.get(), static_cast<off_t>(kInstanceRecordSize)) != 0) {
          RaiseSystemError(errno, record_path_);
        }
        BindActivationSocket(own_window);
        WriteRecord(record.get(), InstanceRecord{own_window, 1}, record_path_);
        if (::flock(record.get(), LOCK_SH | LOCK_NB) != 0) RaiseSystemError(errno, record_path_);
      } catch (...) {
        CloseActivationSocket();
        ::unlink(record_path_.c_str());  // held exclusively: nobody else sees it
        throw;
      }
      record_fd_ = record.release();
      return false;
    }
    if (errno != EWOULDBLOCK) RaiseSystemError(errno, record_path_);

    // The record is held by running instances.
    if (::flock(record.get(), LOCK_SH | LOCK_NB) != 0) RaiseSystemError(errno, record_path_);
    const InstanceRecord current = ReadRecord(record.get(), record_path_);
    if (current.instance_count < max_instances || AdmitByHandOver()) {
      // Admitted; the newest admitted instance takes over the handle slot.
      BindActivationSocket(own_window);
      try {
        WriteRecord(record.get(), InstanceRecord{own_window, current.instance_count + 1}, record_path_);
      } catch (...) {
        CloseActivationSocket();
        throw;
      }
      record_fd_ = record.release();
      return false;
    }

    // Refused: the record stays as it is; the registered instance comes forward.
    instance_counted_ = false;
    record.Reset();
    if (current.window_handle != 0) SendActivationRequest(SocketPath(current.window_handle));
    return true;
  } catch (...) {
    instance_counted_ = false;
    throw;
  }
}

void InstanceGuard::ReleaseInstance() noexcept {
  if (record_fd_ < 0) {
    CloseActivationSocket();
    return;
  }
  std::optional<StartLock> lock;
  try {
    lock.emplace(lock_path_, record_path_);
  } catch (...) {
    // Leave without the lock: uncount, but never remove what others may hold.
  }
  if (instance_counted_) {
    try {
      InstanceRecord record = ReadRecord(record_fd_, record_path_);
      // Wrapping, so a damaged count cannot overflow.
      record.instance_count =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(record.instance_count) - 1U);
      WriteRecord(record_fd_, record, record_path_);
    } catch (...) {
      // The record is unreadable; there is nothing to uncount in it.
    }
  }
  CloseActivationSocket();
  // The last holder removes the record (and, with it, the lock file).
  if (lock && ::flock(record_fd_, LOCK_EX | LOCK_NB) == 0) ::unlink(record_path_.c_str());
  ::close(record_fd_);
  record_fd_ = -1;
}

void InstanceGuard::BindActivationSocket(std::uint32_t token) {
  CloseActivationSocket();
  const std::string path = SocketPath(token);
  const auto addr = SocketAddress(path);
  // Without a socket the instance runs, but a refused start cannot raise it.
  if (!addr) return;
  Fd s(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!s) return;
  ::unlink(path.c_str());  // left by a crashed instance with the same token
  if (::bind(s.get(), reinterpret_cast<const sockaddr*>(&*addr), sizeof *addr) != 0) return;
  socket_fd_ = s.release();
  socket_path_ = path;
}

void InstanceGuard::CloseActivationSocket() noexcept {
  if (socket_fd_ >= 0) {
    ::close(socket_fd_);
    ::unlink(socket_path_.c_str());
  }
  socket_fd_ = -1;
  socket_path_.clear();
}

// Runs only while nobody holds the record: every socket of this record
// belongs to an instance that has gone.
void InstanceGuard::RemoveStaleSockets() const {
  DIR* dir = ::opendir(folder_.c_str());
  if (dir == nullptr) return;
  const std::string prefix = key_ + ".";
  const std::string suffix = ".sock";
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() != prefix.size() + 8 + suffix.size()) continue;
    if (name.substr(0, prefix.size()) != prefix || name.substr(prefix.size() + 8) != suffix) continue;
    const std::string_view token = name.substr(prefix.size(), 8);
    if (token.find_first_not_of("0123456789abcdef") != std::string_view::npos) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

int InstanceGuard::ActivationDescriptor() const { return socket_fd_; }

void InstanceGuard::ServeActivationRequest() {
  if (socket_fd_ < 0) return;
  bool requested = false;
  char buf[64];
  for (;;) {
    const ssize_t n = ::recv(socket_fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;  // drained
    }
    if (static_cast<std::size_t>(n) == kActivationRequestSize &&
        std::memcmp(buf, kActivationRequest, kActivationRequestSize) == 0) {
      requested = true;
    }
  }
  if (requested && activation_handler_) activation_handler_();
}

std::string InstanceRecordLocation(std::string_view mapping_name) {
  try {
    return RuntimeFolder() + "/" + RecordFilesOf(mapping_name).record;
  } catch (const QxError&) {
    return {};
  }
}

std::optional<InstanceRecord> ReadInstanceRecord(std::string_view mapping_name) {
  const std::string path = InstanceRecordLocation(mapping_name);
  if (path.empty()) return std::nullopt;
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  struct stat st{};
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  try {
    return ReadRecord(fd.get(), path);
  } catch (const QxError&) {
    return std::nullopt;
  }
}

}  // namespace qx::platform
