#include <string>

#include "platform/host_path.h"

namespace qx::platform {

std::string ToHostPath(std::string_view path) { return std::string(path); }

}  // namespace qx::platform
