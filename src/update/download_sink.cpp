#include "update/download_sink.h"

namespace qx {
namespace {

#ifdef _WIN32
constexpr const char* kLocalLineEnd = "\r\n";
#else
constexpr const char* kLocalLineEnd = "\n";
#endif

// libcurl hands over at most 16 KiB at a time; written one by one they
// cost a system call each (and stdio's own small buffer splits them
// further). A large buffer writes an archive in a few hundred calls.
constexpr std::size_t kWriteBuffer = 1024 * 1024;

}  // namespace

DownloadSink::DownloadSink(std::FILE* file, bool text, std::optional<std::int64_t> limit)
    : file_(file), text_(text), limit_(limit), line_ends_(kLocalLineEnd) {
  if (file_ != nullptr) std::setvbuf(file_, nullptr, _IOFBF, kWriteBuffer);
}

bool DownloadSink::Put(const char* data, std::size_t n) {
  if (over_limit_ || write_failed_) return false;
  received_ += static_cast<std::int64_t>(n);
  if (limit_ && received_ > *limit_) {
    over_limit_ = true;
    return false;
  }
  if (!text_) return Write(data, n);
  converted_.clear();
  line_ends_.Convert(data, n, converted_);
  return Write(converted_.data(), converted_.size());
}

bool DownloadSink::Finish() {
  if (over_limit_ || write_failed_) return false;
  if (text_) {
    converted_.clear();
    line_ends_.Finish(converted_);
    if (!Write(converted_.data(), converted_.size())) return false;
  }
  if (file_ != nullptr && std::fflush(file_) != 0) write_failed_ = true;
  return !write_failed_;
}

bool DownloadSink::Write(const char* data, std::size_t n) {
  if (file_ == nullptr || n == 0) return true;
  if (std::fwrite(data, 1, n, file_) != n) write_failed_ = true;
  return !write_failed_;
}

}  // namespace qx
