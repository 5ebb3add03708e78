#pragma once
#include <string>

namespace qx::platform {

// Full path of the running executable, as the system reports it.
std::string OwnExecutablePath();

}  // namespace qx::platform
