#include "update/version_manifest.h"

#include <string>

#include "core/profile_file.h"

namespace qx {

void ReadVersionManifest(AppState& state) {
  const ProfileFile manifest(state.shared.app_dir + kManifestFileName);
  state.update.party_stop = manifest.ReadInteger("updates", "party_stop", 295);
  state.update.web_version = manifest.ReadInteger("updates", "current", 0);
  // The decimal text of an integer has no blanks to trim.
  state.update.web_archive = "version" + std::to_string(state.update.web_version) + ".zip";
}

}  // namespace qx
