#pragma once
// The last part of both patch entries: the operator's confirmation, the
// extraction of the archive over the POS drive, and the outcome.
#include <string>

#include "commands/patch_entry.h"
#include "core/app_state.h"
#include "core/window_port.h"

namespace qx {

inline constexpr const char* kApplyUpdateQuestion = "Download is complete\rApply the update now?";
inline constexpr const char* kApplyPatchQuestion = "Download is complete\rApply the patch now?";

// The extraction root: the first three characters of pos_exe_path ("c:\"),
// the root of the drive that holds the POS. A path that starts with '/' is a
// path of this machine and has the file system's root. Any other spelling
// (a relative path, "c:vintaro.exe", a network share) names no drive root:
// QxError.
PosPath ExtractionRoot(const PosPath& pos_exe_path);

// Asks `question` (Yes/No, no icon, at the anchor); on Yes warns that every
// lane must be out of the POS, unpacks the copy of `install_archive` in the
// update folder below the extraction root, one message-panel text per item
// and one box per failed item, and reports: a complete unpack fades the
// window into the tray, an incomplete one leaves it up with the errors
// message. Declined, complete or incomplete. An archive that cannot be
// opened raises QxError.
PatchEnd UnpackPatchArchive(const SharedState& shared, const std::string& install_archive,
                            WindowPort& window, const std::string& question);

// After a complete unpack the banner shows the POS version now installed
// (read again from its executable), not the one the check saw before. A
// version that is no number leaves banner and update state as they were.
void ShowInstalledVersion(const SharedState& shared, UpdateState& update, WindowPort& window);

}  // namespace qx
