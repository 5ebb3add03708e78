/*
 * Keeps the unfinished-extraction marker, a small file in the update folder whose first line names
 * the archive. It is written before extraction, read back by the next patch command, and deleted
 * once every item is in place.
 */
#include "commands/unfinished_patch.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/path_text.h"
#include "platform/qx_error.h"
#include "platform/replace_file.h"
#include "update/patch_archive.h"

namespace qx {
namespace {

constexpr const char* kMarkerName = "unfinished_patch.txt";
// An archive name is short; a larger marker is not one of ours.
constexpr std::size_t kMostMarkerBytes = 4096;

bool IsBareName(const std::string& name) {
  // Rejects names that could leave the update folder or span lines: a separator, a drive colon, a
  // control character, or a dot name.
  if (name.empty() || name == "." || name == "..") return false;
  for (const char c : name) {
    if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

}  // namespace

std::string UnfinishedPatchMarker(const std::string& app_dir) {
  return ArchivePath(app_dir, kMarkerName);
}

std::optional<std::string> UnfinishedPatch(const std::string& app_dir) {
  std::ifstream in(PathFromUtf8(UnfinishedPatchMarker(app_dir)), std::ios::binary);
  if (!in) return std::nullopt;
  // At most kMostMarkerBytes are read and gcount trims the buffer to what arrived. The name ends
  // at the first CR or LF. An empty file gives an empty name, which IsBareName rejects.
  std::string text(kMostMarkerBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t end = text.find_first_of("\r\n");
  std::string name = text.substr(0, end);
  if (!IsBareName(name)) return std::nullopt;
  return name;
}

void MarkPatchUnfinished(const std::string& app_dir, const std::string& archive) {
  EnsureUpdateFolder(app_dir);
  const std::string marker = UnfinishedPatchMarker(app_dir);
  if (!platform::ReplaceFileContents(marker, archive + "\r\n")) {
    throw QxError("Cannot write " + marker + ": the update was not started.");
  }
}

void ClearUnfinishedPatch(const std::string& app_dir) {
  // A missing marker or a failed removal is ignored.
  std::error_code ignored;
  std::filesystem::remove(PathFromUtf8(UnfinishedPatchMarker(app_dir)), ignored);
}

}  // namespace qx
