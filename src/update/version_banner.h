#pragma once
// The version banner across the top of the main window.
#include <string>
#include <string_view>

#include "core/app_state.h"
#include "core/window_port.h"

namespace qx {

inline constexpr Rgb kPartySmokeColour{0xFF, 0xFF, 0x00};  // yellow
inline constexpr Rgb kLiquorColour{0xA6, 0xCA, 0xF0};      // sky blue

// The three characters of an archive name that carry its version: from the
// 6th character when the name starts with "PAT" in any letter case
// ("patch295.zip" gives 295), otherwise from the 8th (version300.zip gives
// 300, version0.zip gives "0.z"). A name too short to hold all three gives
// those that are there, possibly none; nothing past its end is read.
std::string ArchiveVersionText(std::string_view archive);

struct VersionBanner {
  std::string caption;
  Rgb colour;
};

// From sys_type, local_version_text and install_archive.
VersionBanner MakeVersionBanner(const AppState& state);

}  // namespace qx
