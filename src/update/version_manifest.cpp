#include "update/version_manifest.h"

#include "core/profile_file.h"

namespace qx {

void ReadVersionManifest(const std::string& app_dir, UpdateState& update) {
  const ProfileFile manifest(app_dir + kManifestFileName);
  update.party_stop = manifest.ReadInteger("updates", "party_stop", 295);
  update.web_version = manifest.ReadInteger("updates", "current", 0);
  // The decimal text of an integer has no blanks to trim.
  update.web_archive = "version" + std::to_string(update.web_version) + ".zip";
}

}  // namespace qx
