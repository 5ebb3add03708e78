#include "core/file_version_text.h"

#include <utility>

#include "core/version_resource.h"
#include "platform/file_version.h"
#include "platform/host_path.h"

namespace qx {

std::string GetFileVersionText(const std::string& host_path) {
  // Our own parser checks every offset and length. The system's reader,
  // where there is one, is asked only about a file ours accepts: given a
  // resource whose data lies outside the image it has been seen (in Wine)
  // to read past its buffer and bring the process down.
  std::string ours = FileVersionOfFile(host_path);
  if (ours.empty()) return ours;
  if (auto text = platform::SystemFileVersionText(host_path)) return *std::move(text);
  return ours;
}

std::string GetFileVersionText(const PosPath& path) {
  return GetFileVersionText(platform::ToHostPath(path));
}

}  // namespace qx
