#pragma once
// The mark of an extraction that has begun and not yet put every item in
// place. It lives in the update folder beside the utility: that folder
// belongs to the utility and already holds the archives, it survives a
// restart of the machine, and an update of the POS (which replaces the
// POS folder's files) can neither carry it away nor bring a stale one. It
// holds the archive's name, so the next patch command can apply that very
// archive again, whatever version the half-replaced POS executable shows.
#include <optional>
#include <string>

namespace qx {

// The marker file: app_dir + "update" + separator + "unfinished_patch.txt".
std::string UnfinishedPatchMarker(const std::string& app_dir);

// The archive whose extraction did not finish, when a marker stands and
// names one (a bare file name: a marker naming anything else is ignored).
std::optional<std::string> UnfinishedPatch(const std::string& app_dir);

// Writes the marker for `archive`, flushed to the disk before it returns,
// so that it is there whatever happens during the extraction. Raises
// QxError when it cannot: an extraction that could not be taken up again
// after an interruption is not started.
void MarkPatchUnfinished(const std::string& app_dir, const std::string& archive);

// Removes the marker once every item is in place.
void ClearUnfinishedPatch(const std::string& app_dir);

}  // namespace qx
