/*
 * Takes up an interrupted extraction again: records the archive to install, secures a whole copy
 * in the update folder, then unpacks it after the unfinished-update question.
 */
#include "commands/finish_patch.h"

#include "commands/unpack_patch_archive.h"
#include "commands/whole_archive_copy.h"
#include "update/patch_archive.h"

namespace qx {

PatchEnd FinishUnfinishedPatch(AppState& state, WindowPort& window, const UpdateServer& server,
                               const std::string& archive, bool fresh_copy) {
  const SharedState& s = state.shared;
  window.SetMessagePanel(kUnfinishedPanel);
  EnsureUpdateFolder(s.app_dir);
  state.update.install_archive = archive;
  // Removing the local copy makes the server fetch below supply it.
  if (fresh_copy) RemoveArchive(s.app_dir, archive);
  if (!HaveWholeArchive(s, window, archive) && !FetchWholeArchive(s, window, server, archive)) {
    return PatchEnd::kNotReached;
  }
  window.SetMessagePanel(kUnfinishedPanel);
  window.SetProgress(0);
  return UnpackPatchArchive(s, archive, window, kFinishQuestion);
}

}  // namespace qx
