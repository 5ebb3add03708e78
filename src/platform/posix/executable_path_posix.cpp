/*
 * Reads the /proc/self/exe link. readlink cuts the result silently, so a full buffer means a retry
 * at double the size. Gives empty text when the link cannot be read.
 */
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/executable_path.h"

namespace qx::platform {

std::string OwnExecutablePath() {
  std::vector<char> buf(4096);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return {};
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace qx::platform
