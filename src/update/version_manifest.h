#pragma once
// The version manifest version.ini, fetched from the update server into
// app_dir: section [updates], keys party_stop (default 295) and current
// (default 0).
#include <string>

#include "core/app_state.h"

namespace qx {

inline constexpr const char* kManifestFileName = "version.ini";

// Sets party_stop, web_version and web_archive from app_dir + "version.ini".
// It neither logs on nor downloads. A missing file, key or number gives the
// key's default.
void ReadVersionManifest(const std::string& app_dir, UpdateState& update);

}  // namespace qx
