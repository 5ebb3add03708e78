#include "commands/whole_archive_copy.h"

#include "install/whole_archive.h"
#include "platform/qx_error.h"
#include "update/patch_archive.h"

namespace qx {
namespace {

std::string ProblemOf(const SharedState& shared, WindowPort& window, const std::string& archive,
                      ArchiveCheck check) {
  return WholeArchiveProblem(ArchivePath(shared.app_dir, archive), check,
                             [&window] { window.KeepAlive(); });
}

}  // namespace

bool HaveWholeArchive(const SharedState& shared, WindowPort& window, const std::string& archive) {
  if (!HaveArchive(shared.app_dir, archive)) return false;
  if (ProblemOf(shared, window, archive, ArchiveCheck::kEveryEntry).empty()) return true;
  RemoveArchive(shared.app_dir, archive);
  return false;
}

bool FetchWholeArchive(const SharedState& shared, WindowPort& window, const UpdateServer& server,
                       const std::string& archive) {
  bool size_told = false;
  if (!FetchArchive(shared, window, server, archive, &size_told)) return false;
  // A size the server gave and the transfer matched shows the file came
  // whole; its directory is still read, so that no archive that cannot be
  // opened, or whose entries overlap, is kept. Without a size only a read of
  // every entry shows it.
  const ArchiveCheck check = size_told ? ArchiveCheck::kDirectory : ArchiveCheck::kEveryEntry;
  if (const std::string why = ProblemOf(shared, window, archive, check); !why.empty()) {
    RemoveArchive(shared.app_dir, archive);
    throw QxError("The update " + archive + " is damaged or incomplete (" + why +
                  "). Nothing was changed; please try again later.");
  }
  return true;
}

}  // namespace qx
