#pragma once
// The version manifest version.ini, fetched from the update server into
// app_dir: section [updates], keys party_stop (default 295) and current
// (default 0).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/app_state.h"

namespace qx {

inline constexpr const char* kManifestFileName = "version.ini";

// A manifest is a few lines; a file beyond this is not one and is refused
// rather than read into memory.
inline constexpr std::size_t kManifestSizeLimit = 64 * 1024;

struct VersionManifest {
  std::int32_t party_stop = 295;
  std::int32_t current = 0;
};

// The manifest's values from its bytes. A missing key or number gives the
// key's default. Raises QxError, with a text for the operator, when the
// bytes are more than kManifestSizeLimit.
VersionManifest ParseVersionManifest(std::string_view bytes);

// Sets party_stop, web_version and web_archive from app_dir + "version.ini".
// It neither logs on nor downloads. A missing file, key or number gives the
// key's default; a file beyond kManifestSizeLimit raises QxError and
// changes nothing.
void ReadVersionManifest(AppState& state);

}  // namespace qx
