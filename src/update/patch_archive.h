#pragma once
// The update folder beside the utility and the archives the patch entries
// fetch into it.
#include <string>

#include "core/app_state.h"
#include "core/window_port.h"
#include "update/update_server.h"

namespace qx {

inline constexpr const char* kUpdateFolderName = "update";

// app_dir + "update".
std::string UpdateFolder(const std::string& app_dir);
// The archive's copy in the update folder.
std::string ArchivePath(const std::string& app_dir, const std::string& archive);

// Creates the update folder when it is missing (one level); raises QxError
// when it cannot be made.
void EnsureUpdateFolder(const std::string& app_dir);

// Whether a copy of the archive is in the update folder. Downloads land under
// a temporary name and take the archive's name only when complete as far as
// the transfer shows; where the server gave no size it cannot show a cut,
// so the patch entries read a copy back before they use it.
bool HaveArchive(const std::string& app_dir, const std::string& archive);
// Deletes the copy, when there is one; a copy that cannot be deleted stays.
void RemoveArchive(const std::string& app_dir, const std::string& archive);

// The archive fetched into the update folder in a binary session of its own,
// "Downloading patch." in the message panel. False when the log-on failed.
// `size_told`, when given, says whether the server gave the file's size.
bool FetchArchive(const SharedState& shared, WindowPort& window, const UpdateServer& server,
                  const std::string& archive, bool* size_told = nullptr);

// A listing of `remote` in a binary session of its own, `panel_text` in the
// message panel; its entries are not used. False when the log-on failed.
bool ListRemoteName(const SharedState& shared, WindowPort& window, const UpdateServer& server,
                    const std::string& panel_text, const std::string& remote);

}  // namespace qx
