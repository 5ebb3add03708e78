/*
 * Appends one stamped line per Write to the file at `path_`. An empty path, or a file that will
 * not open, writes nothing and raises nothing.
 */
#include "update/update_log.h"

#include <cstdio>

#include "core/clock.h"
#include "platform/path_text.h"

namespace qx {

void UpdateLog::Write(const std::string& text) const {
  if (path_.empty()) return;
  // The stamp is day/month/year hour:minute from the local clock; `tm_mon` counts from 0 and
  // `tm_year` from 1900.
  const std::tm now = SystemClock().Now();
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d/%04d %02d:%02d ", now.tm_mday, now.tm_mon + 1,
                now.tm_year + 1900, now.tm_hour, now.tm_min);
  FilePtr file = OpenFile(path_, "ab");
  if (!file) return;
  std::string line = stamp + text;
  for (char& c : line) {
    // Any CR or LF inside the text becomes a space, so each Write adds one line.
    if (c == '\r' || c == '\n') c = ' ';  // one step, one line
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), file.get());
}

}  // namespace qx
