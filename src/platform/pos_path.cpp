/*
 * Cuts a POS path after its last separator or drive colon: "c:x.exe" gives "c:".
 */
#include "platform/pos_path.h"

namespace qx {

std::string FolderOf(std::string_view path) {
  const auto pos = path.find_last_of("\\/:");
  if (pos == std::string_view::npos) return {};
  return std::string(path.substr(0, pos + 1));
}

}  // namespace qx
