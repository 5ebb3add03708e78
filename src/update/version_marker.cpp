/*
 * Finds the marker beside the POS executable and writes the web version into its [vintaro] webver
 * key.
 */
#include "update/version_marker.h"

#include "core/profile_file.h"
#include "platform/host_path.h"

namespace qx {

std::string VersionMarkerPath(const SharedState& shared) {
  // The folder comes from `pos_exe_path`, and ToHostPath turns it into this machine's form.
  return platform::ToHostPath(shared.pos_exe_path.Folder() + kVersionMarkerFileName);
}

void WriteVersionMarker(const SharedState& shared, std::int32_t web_version_no) {
  ProfileFile marker(VersionMarkerPath(shared));
  marker.WriteInteger("vintaro", "webver", web_version_no);
}

}  // namespace qx
