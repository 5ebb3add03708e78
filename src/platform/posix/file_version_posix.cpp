#include "platform/file_version.h"

namespace qx::platform {

// No system reader of version resources here; the caller parses the file.
std::optional<std::string> SystemFileVersionText(const std::string& /*host_path*/) {
  return std::nullopt;
}

}  // namespace qx::platform
