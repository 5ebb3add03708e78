/*
 * Builds the paths of the update folder (app_dir followed by kUpdateFolderName) and of the
 * archives in it, and fetches or lists remote names. FetchArchive and ListRemoteName each open
 * their own binary session through LogonMyftp. They return false when that gives no session, and
 * otherwise do their one transfer and log off.
 */
#include "update/patch_archive.h"

#include <filesystem>
#include <system_error>

#include "platform/path_text.h"
#include "platform/qx_error.h"
#include "update/update_session.h"

namespace qx {

std::string UpdateFolder(const std::string& app_dir) { return app_dir + kUpdateFolderName; }

std::string ArchivePath(const std::string& app_dir, const std::string& archive) {
  return UpdateFolder(app_dir) + kPathSep + archive;
}

void EnsureUpdateFolder(const std::string& app_dir) {
  const std::string folder = UpdateFolder(app_dir);
  const std::filesystem::path path = PathFromUtf8(folder);
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return;
  std::filesystem::create_directory(path, ec);
  // The folder is checked again rather than trusting create_directory's result. The message
  // carries the error text when there is one, and otherwise says a file holds the name.
  if (!std::filesystem::is_directory(path)) {
    throw QxError("Unable to create directory " + folder +
                  (ec ? ": " + ec.message() : std::string(": a file has that name")));
  }
}

bool HaveArchive(const std::string& app_dir, const std::string& archive) {
  std::error_code ec;
  // exists with an error code gives false on an error, so an unreadable folder counts as having no
  // copy.
  return std::filesystem::exists(PathFromUtf8(ArchivePath(app_dir, archive)), ec);
}

void RemoveArchive(const std::string& app_dir, const std::string& archive) {
  std::error_code ignored;
  std::filesystem::remove(PathFromUtf8(ArchivePath(app_dir, archive)), ignored);
}

bool FetchArchive(const SharedState& shared, WindowPort& window, const UpdateServer& server,
                  const std::string& archive, bool* size_told) {
  const auto myftp = LogonMyftp(shared, window, server, FtpSession::kModeBinary);
  if (!myftp) return false;
  window.SetMessagePanel("Downloading patch.");
  DownloadFile(*myftp, archive, ArchivePath(shared.app_dir, archive));
  // This is read before Logoff, while the session still holds the state of this download.
  if (size_told != nullptr) *size_told = myftp->SizeWasTold();
  myftp->Logoff();
  return true;
}

bool ListRemoteName(const SharedState& shared, WindowPort& window, const UpdateServer& server,
                    const std::string& panel_text, const std::string& remote) {
  const auto myftp = LogonMyftp(shared, window, server, FtpSession::kModeBinary);
  if (!myftp) return false;
  window.SetMessagePanel(panel_text);
  myftp->LocalFile.clear();
  myftp->RemoteFile = remote;
  // Before any check the name is empty: a listing of nothing but the login
  // folder, whose entries would not be used; the session refuses an empty
  // name, so that listing is left out.
  if (!remote.empty()) myftp->ListDirectory();
  myftp->Logoff();
  return true;
}

}  // namespace qx
