/*
 * Gives libzip a function source over a file descriptor. ZipReadSourceCreate opens the file and
 * checks it with fstat, then allocates a ReadSource and passes it to zip_source_function_create
 * with Dispatch. libzip then calls Command for each operation, and its FREE command deletes the
 * object, which closes the descriptor. Reads are served from one buffer that holds the last
 * positioned read, so small reads close to each other cost no system call.
 */
#include "install/zip_read_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace qx {
namespace {

// Large enough that the headers of a few hundred small entries come in one
// read, small enough to cost nothing beside an archive of megabytes.
constexpr std::size_t kReadBuffer = 256 * 1024;

class ReadSource {
 public:
  // The size is fixed from fstat at creation, and reads never go past it.
  ReadSource(int fd, std::uint64_t size) : fd_(fd), size_(size), buffer_(kReadBuffer) {
    zip_error_init(&error_);
  }
  ~ReadSource() {
    zip_error_fini(&error_);
    ::close(fd_);
  }
  ReadSource(const ReadSource&) = delete;
  ReadSource& operator=(const ReadSource&) = delete;

  // Follows libzip's protocol: a byte count or 0 on success, and -1 with error_ set on failure,
  // which libzip fetches through ZIP_SOURCE_ERROR.
  zip_int64_t Command(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    switch (cmd) {
      case ZIP_SOURCE_OPEN:
        // Opening only rewinds; the buffered bytes stay valid for later reads.
        pos_ = 0;
        return 0;
      case ZIP_SOURCE_READ:
        return Read(static_cast<std::uint8_t*>(data), len);
      case ZIP_SOURCE_CLOSE:
        return 0;
      case ZIP_SOURCE_STAT: {
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, &error_);
        if (st == nullptr) return -1;
        zip_stat_init(st);
        st->size = size_;
        st->mtime = mtime_;
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_SEEK: {
        // Computes the target from the seek arguments against pos_ and size_; a target out of
        // range fails with error_ set.
        const zip_int64_t to = zip_source_seek_compute_offset(pos_, size_, data, len, &error_);
        if (to < 0) return -1;
        pos_ = static_cast<std::uint64_t>(to);
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return static_cast<zip_int64_t>(pos_);
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&error_, data, len);
      case ZIP_SOURCE_FREE:
        // The destructor closes the descriptor, so no member may be touched after this line.
        delete this;
        return 0;
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS,
                                              -1);
      default:
        zip_error_set(&error_, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
  }

  void set_mtime(time_t mtime) { mtime_ = mtime; }

 private:
  // Up to `len` bytes from the current position; fewer only at the end of
  // the file (or when it has shrunk since it was opened).
  zip_int64_t Read(std::uint8_t* out, zip_uint64_t len) {
    zip_uint64_t done = 0;
    while (done < len && pos_ < size_) {
      // Buffer hit: with held_from_ 1000, held_ 262144 and pos_ 1010, a read of 30 bytes copies
      // from buffer offset 10 without a pread.
      if (pos_ >= held_from_ && pos_ < held_from_ + held_) {
        const std::uint64_t at = pos_ - held_from_;
        const std::uint64_t n = std::min<std::uint64_t>(held_ - at, len - done);
        std::memcpy(out + done, buffer_.data() + at, static_cast<std::size_t>(n));
        done += n;
        pos_ += n;
        continue;
      }
      const std::uint64_t want = len - done;
      // What is at least a buffer long goes straight to the caller.
      std::uint8_t* into = want >= buffer_.size() ? out + done : buffer_.data();
      const std::size_t ask = want >= buffer_.size() ? static_cast<std::size_t>(want) : buffer_.size();
      const ssize_t got = Pread(into, ask, pos_);
      if (got < 0) {
        zip_error_set(&error_, ZIP_ER_READ, errno);
        return -1;
      }
      // The file shrank since it was opened, so the read returns fewer bytes.
      if (got == 0) break;  // shorter than when it was opened
      if (into == buffer_.data()) {
        held_from_ = pos_;
        held_ = static_cast<std::uint64_t>(got);
      } else {
        done += static_cast<std::uint64_t>(got);
        pos_ += static_cast<std::uint64_t>(got);
      }
    }
    return static_cast<zip_int64_t>(done);
  }

  ssize_t Pread(std::uint8_t* into, std::size_t n, std::uint64_t at) const {
    for (;;) {
      const ssize_t got = ::pread(fd_, into, n, static_cast<off_t>(at));
      // A read interrupted by a signal is retried; other errors go back with errno set.
      if (got >= 0 || errno != EINTR) return got;
    }
  }

  int fd_;
  std::uint64_t size_;
  time_t mtime_ = 0;
  std::uint64_t pos_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t held_from_ = 0;  // file offset of buffer_[0]
  std::uint64_t held_ = 0;       // bytes of the file in buffer_
  zip_error_t error_;
};

zip_int64_t Dispatch(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  return static_cast<ReadSource*>(state)->Command(data, len, cmd);
}

}  // namespace

zip_source_t* ZipReadSourceCreate(const std::filesystem::path& file, zip_error_t& error) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    zip_error_set(&error, errno == ENOENT ? ZIP_ER_NOENT : ZIP_ER_OPEN, errno);
    return nullptr;
  }
  struct stat st {};
  // Gives the fstat errno, EISDIR for a folder, EINVAL for any other non-regular file such as a
  // pipe, and 0 for a regular file.
  const int why = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? 0 : EINVAL;
  if (why != 0) {
    zip_error_set(&error, ZIP_ER_OPEN, why);
    ::close(fd);
    return nullptr;
  }
  auto* state = new ReadSource(fd, static_cast<std::uint64_t>(st.st_size));
  state->set_mtime(st.st_mtime);
  zip_source_t* source = zip_source_function_create(Dispatch, state, &error);
  // On failure the delete also closes the descriptor; on success libzip owns the state and frees
  // it through ZIP_SOURCE_FREE.
  if (source == nullptr) delete state;
  return source;
}

}  // namespace qx
