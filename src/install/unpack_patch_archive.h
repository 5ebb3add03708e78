#pragma once
// The last part of both patch entries: the operator's confirmation, the
// extraction of the archive over the POS drive, and the outcome.
#include <string>

#include "core/app_state.h"
#include "core/window_port.h"

namespace qx {

// The extraction root: the first three characters of pos_exe_path ("c:\"),
// the root of the drive that holds the POS. A path that starts with '/' is a
// path of this machine and has the file system's root. Any other spelling
// (a relative path, "c:vintaro.exe", a network share) names no drive root:
// QxError.
PosPath ExtractionRoot(const PosPath& pos_exe_path);

// The extraction component's item-progress handler: "Unpacking " + the name.
void myzipArchiveItemProgress(WindowPort& window, const std::string& item);
// Its item-failure handler: clears unpack_ok and reports the item at the
// dialog anchor; the extraction then goes on.
void myzipProcessItemFailure(UpdateState& update, WindowPort& window, const std::string& item);

// Asks `question` (Yes/No, no icon, at the anchor); on Yes warns that every
// lane must be out of the POS, unpacks app_dir + "update" + install_archive
// below the extraction root and reports: a complete unpack fades the window
// into the tray, an incomplete one leaves it up with the errors message.
// An archive that cannot be opened raises QxError.
void UnpackPatchArchive(AppState& state, WindowPort& window, const std::string& question);

}  // namespace qx
