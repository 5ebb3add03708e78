/*
 * On Windows a path's text is already its host path, unchanged.
 */
#include <string>

#include "platform/host_path.h"

namespace qx::platform {

std::string ToHostPath(const PosPath& path) { return path.text(); }

}  // namespace qx::platform
