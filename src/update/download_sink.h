#pragma once
// Where the bytes of a download go: the partial file, in large writes; in
// text mode with this system's line ends; stopped as soon as more bytes
// arrive than the caller allows.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "update/text_line_ends.h"

namespace qx {

class DownloadSink {
 public:
  // `file` may be null: the bytes are then counted and dropped (a listing).
  // `limit`: the most bytes the download may bring; none when empty.
  DownloadSink(std::FILE* file, bool text, std::optional<std::int64_t> limit);

  // The next bytes as the server sent them. False when they cannot be
  // written or pass the limit; the download must then stop.
  bool Put(const char* data, std::size_t n);
  // The download has ended; false when the last bytes cannot be written.
  bool Finish();

  std::int64_t received() const { return received_; }
  bool over_limit() const { return over_limit_; }
  bool write_failed() const { return write_failed_; }

 private:
  bool Write(const char* data, std::size_t n);

  std::FILE* file_;
  bool text_;
  std::optional<std::int64_t> limit_;
  TextLineEnds line_ends_;
  std::string converted_;
  std::int64_t received_ = 0;
  bool over_limit_ = false;
  bool write_failed_ = false;
};

}  // namespace qx
