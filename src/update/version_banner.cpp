/*
 * Builds the banner text and colour for the store type. Type 2 gives the party/smoke prefix and
 * yellow, and any other type gives liquor and sky blue. The local version is shown without dots,
 * so "2.9.5" becomes 295.
 */
#include "update/version_banner.h"

#include "core/version_text.h"
#include "update/archive_version.h"

namespace qx {

VersionBanner MakeVersionBanner(std::int32_t sys_type, const std::string& local_version_text,
                                const std::string& install_archive) {
  const bool party = sys_type == 2;
  VersionBanner banner;
  banner.caption = std::string(party ? "Local Party/Smoke Version " : "Local Liquor Version ") +
                   StripDots(local_version_text) + " Web Version " +
                   ArchiveVersionText(install_archive);
  banner.colour = party ? kPartySmokeColour : kLiquorColour;
  return banner;
}

}  // namespace qx
