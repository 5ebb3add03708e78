#pragma once
// Line ends of a text file fetched in ASCII mode, turned into this
// system's own. On the wire a line ends with CRLF; some servers put their
// own CR before every LF, also where the file has one already, so a CRLF
// file arrives as CR CR LF. Any run of CRs right before an LF is therefore
// one line end; a CR that no LF follows is the file's own and is kept.
#include <cstddef>
#include <string>
#include <string_view>

namespace qx {

class TextLineEnds {
 public:
  // `local_line_end`: "\n" on POSIX, "\r\n" on Windows.
  explicit TextLineEnds(std::string_view local_line_end);

  // Converts the next piece of the stream, appending it to `out`. A run of
  // CRs at the end of a piece is held until the next piece shows what
  // follows it.
  void Convert(const char* data, std::size_t n, std::string& out);
  // The stream has ended: CRs still held were not a line end.
  void Finish(std::string& out);

 private:
  std::string line_end_;
  std::size_t held_cr_ = 0;
};

}  // namespace qx
