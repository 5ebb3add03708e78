#pragma once
// The version banner across the top of the main window.
#include <cstdint>
#include <string>

#include "core/window_port.h"

namespace qx {

inline constexpr Rgb kPartySmokeColour{0xFF, 0xFF, 0x00};  // yellow
inline constexpr Rgb kLiquorColour{0xA6, 0xCA, 0xF0};      // sky blue

struct VersionBanner {
  std::string caption;
  Rgb colour;
};

// "Local <store> Version " + the local version without dots + " Web Version "
// + the version characters of the archive an installation would fetch, in
// the store type's colour.
VersionBanner MakeVersionBanner(std::int32_t sys_type, const std::string& local_version_text,
                                const std::string& install_archive);

}  // namespace qx
