#pragma once
// The version marker qxversion.ini in the POS folder: [vintaro] webver.
#include <cstdint>
#include <string>

#include "core/app_state.h"

namespace qx {

inline constexpr const char* kVersionMarkerFileName = "qxversion.ini";

// The marker's path on this machine: the folder of pos_exe_path, resolved.
std::string VersionMarkerPath(const SharedState& shared);

// Sets webver to `web_version_no` in decimal; other content stays as it
// is. Raises QxError when the file cannot be written.
void WriteVersionMarker(const SharedState& shared, std::int32_t web_version_no);

}  // namespace qx
