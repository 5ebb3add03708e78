#include "update/version_manifest.h"

#include <string>

#include "core/file_head.h"
#include "core/ini_text.h"
#include "core/qx_error.h"

namespace qx {
namespace {

std::string ShownSize(std::uint64_t bytes) {
  if (bytes >= 1024 * 1024) return std::to_string(bytes / (1024 * 1024)) + " MB";
  if (bytes >= 1024) return std::to_string(bytes / 1024) + " KB";
  return std::to_string(bytes) + " bytes";
}

[[noreturn]] void RefuseOversized(std::uint64_t size) {
  throw QxError(std::string("The update information from the server (") + kManifestFileName + ") is " +
                ShownSize(size) +
                ", far larger than it can be, so it was not used. Please try again later or call support.");
}

}  // namespace

VersionManifest ParseVersionManifest(std::string_view bytes) {
  if (bytes.size() > kManifestSizeLimit) RefuseOversized(bytes.size());
  const IniText manifest = IniText::FromBytes(std::string(bytes));
  VersionManifest out;
  out.party_stop = manifest.ReadInteger("updates", "party_stop", out.party_stop);
  out.current = manifest.ReadInteger("updates", "current", out.current);
  return out;
}

void ReadVersionManifest(AppState& state) {
  VersionManifest manifest;
  // A missing or unreadable file gives the defaults, as the profile
  // functions give them for a missing file.
  if (const auto head = ReadFileHead(state.shared.app_dir + kManifestFileName, kManifestSizeLimit)) {
    if (head->cut) RefuseOversized(head->size);
    manifest = ParseVersionManifest(head->bytes);
  }
  state.update.party_stop = manifest.party_stop;
  state.update.web_version = manifest.current;
  // The decimal text of an integer has no blanks to trim.
  state.update.web_archive = "version" + std::to_string(state.update.web_version) + ".zip";
}

}  // namespace qx
