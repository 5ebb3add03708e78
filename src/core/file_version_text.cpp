#include "core/file_version_text.h"

#include <utility>

#include "core/version_resource.h"
#include "platform/file_version.h"
#include "platform/host_path.h"

namespace qx {

std::string GetFileVersionText(const std::string& path) {
  const std::string host_path = platform::ToHostPath(path);
  // The system's reader where there is one; our own parser elsewhere.
  if (auto text = platform::SystemFileVersionText(host_path)) return *std::move(text);
  return FileVersionOfFile(host_path);
}

}  // namespace qx
