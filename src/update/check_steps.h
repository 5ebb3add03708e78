#pragma once
// The steps the update check and the two patch entries share: the
// thresholds, the notes and the manifest fetched in one session, the
// installed POS version, and the choice of notes and archive. Each step
// gives back what it found; what to tell the operator is the command's.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/window_port.h"
#include "update/update_server.h"

namespace qx {

// `liquor_req`: a store that is not Party/Smoke and runs a version below it
// is offered the patch archive instead of the full update.
inline constexpr std::int32_t kLiquorReq = 295;
// What `party_stop` holds until a manifest says otherwise.
inline constexpr std::int32_t kPartyStopDefault = 295;
inline constexpr const char* kPatchArchive = "patch295.zip";
inline constexpr const char* kReleaseNotesFile = "relnote.txt";
inline constexpr const char* kPatchNotesFile = "patchnote.txt";

// Before the check or the patch click reaches the server.
void ResetThresholds(UpdateState& update);

// One session on the customer-update account in ASCII mode: the guarded
// log-on, "download relnot.txt" at the dialog anchor in debug mode,
// "Checking for update." in the message panel, the two notes files and the
// manifest into app_dir, the manifest read into the update state, log-off.
// False when the log-on failed (the server was not reached). A failed
// transfer raises QxError and ends the session where it stands, without a
// log-off.
bool FetchNotesAndManifest(const SharedState& shared, UpdateState& update, WindowPort& window,
                           const UpdateServer& server);

struct LocalVersion {
  std::string text;                   // the POS executable's FileVersion, e.g. 2.9.5
  std::optional<std::int32_t> number; // the text without dots as a decimal integer, e.g. 295
};
LocalVersion ReadLocalVersion(const PosPath& pos_exe_path);

// The patch entries' reading of it into local_version_text and
// local_version_no. Where the check reports a version that is no number,
// these raise QxError (local_version_no then keeps its value).
void TakeLocalVersion(const PosPath& pos_exe_path, UpdateState& update);

struct ArchiveChoice {
  const char* notes_file;      // the notes shown with it
  std::string update_archive;  // the archive an installation needs
};
// The patch archive and its notes for a Party/Smoke store or a store below
// liquor_req; otherwise the full update (`web_archive`) and the release notes.
ArchiveChoice ChooseArchive(std::int32_t sys_type, std::int32_t local_version_no,
                            const std::string& web_archive);

// The chosen notes file's lines, from the copy just fetched into app_dir;
// nullopt when it is not there.
std::optional<std::vector<std::string>> ChosenNotes(const std::string& app_dir,
                                                    const ArchiveChoice& choice);

}  // namespace qx
