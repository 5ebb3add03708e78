#include "update/version_banner.h"

#include <cctype>

#include "core/version_text.h"

namespace qx {

std::string ArchiveVersionText(std::string_view archive) {
  bool patch = archive.size() >= 3;
  for (std::size_t i = 0; patch && i < 3; ++i) {
    patch = std::toupper(static_cast<unsigned char>(archive[i])) == "PAT"[i];
  }
  const std::size_t start = patch ? 5 : 7;
  if (start >= archive.size()) return {};
  return std::string(archive.substr(start, 3));
}

VersionBanner MakeVersionBanner(const AppState& state) {
  const bool party = state.shared.sys_type == 2;
  VersionBanner banner;
  banner.caption = std::string(party ? "Local Party/Smoke Version " : "Local Liquor Version ") +
                   StripDots(state.update.local_version_text) + " Web Version " +
                   ArchiveVersionText(state.update.install_archive);
  banner.colour = party ? kPartySmokeColour : kLiquorColour;
  return banner;
}

}  // namespace qx
