/*
 * Turns the line ends of a stream that arrives in pieces into `line_end_`, calling Convert for
 * each piece and then Finish once. Bytes are copied in runs. A run of CRs is held in `held_cr_`:
 * an LF after it drops the whole run, and any other byte writes the run back out.
 */
#include "update/text_line_ends.h"

namespace qx {

TextLineEnds::TextLineEnds(std::string_view local_line_end) : line_end_(local_line_end) {}

void TextLineEnds::Convert(const char* data, std::size_t n, std::string& out) {
  std::size_t start = 0;  // first byte not yet copied
  for (std::size_t i = 0; i < n; ++i) {
    const char c = data[i];
    if (c == '\r') {
      // Bytes before the first CR of a run are copied. For CR CR LF, the first CR copies the text
      // before it, the second copies nothing, and the LF writes one `line_end_`.
      if (held_cr_ == 0) out.append(data + start, i - start);
      ++held_cr_;
      start = i + 1;
    } else if (c == '\n') {
      if (held_cr_ == 0) out.append(data + start, i - start);
      held_cr_ = 0;
      out += line_end_;
      start = i + 1;
    } else if (held_cr_ > 0) {
      // The held CRs were the file's own, so they are written back before the run that starts at
      // this byte.
      out.append(held_cr_, '\r');
      held_cr_ = 0;
      start = i;
    }
  }
  // When the piece ends on CRs, nothing is copied here; Convert or Finish decides them later.
  if (held_cr_ == 0) out.append(data + start, n - start);
}

void TextLineEnds::Finish(std::string& out) {
  out.append(held_cr_, '\r');
  held_cr_ = 0;
}

}  // namespace qx
