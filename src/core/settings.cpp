#include "core/settings.h"

#include <filesystem>
#include <system_error>

#include "core/file_version_text.h"
#include "core/profile_file.h"
#include "platform/ascii.h"
#include "platform/path_text.h"

namespace qx {
namespace {

constexpr const char* kSection = "vintaro";

}  // namespace

bool ParseDebugSwitch(const std::vector<std::string>& parameters) {
  return !parameters.empty() && AsciiUpper(parameters.front()) == "/DEBUG";
}

std::string MainCaption(const std::string& own_exe_path) {
  return "QX Updater ver " + GetFileVersionText(own_exe_path);
}

std::string SettingsFilePath(const SharedState& state) { return state.app_dir + kSettingsFileName; }

void LoadSettings(SharedState& state, const std::string& own_exe_path) {
  state.app_dir = FolderOf(own_exe_path);

  // The older settings file is only ever removed, never read.
  std::error_code ignored;
  std::filesystem::remove(PathFromUtf8(state.app_dir + kOldSettingsFileName), ignored);

  const std::string path = SettingsFilePath(state);
  ProfileFile ini(path);
  state.pos_exe_path = PosPath(ini.ReadString(kSection, "path", kDefaultPosExePath));
  state.pos_dir = state.pos_exe_path.Folder();
  state.send_data = ini.ReadBool(kSection, "data", false);
  state.xfer = ini.ReadBool(kSection, "xfer", true);

  // Only a first start writes the path; an existing file without it keeps
  // using the default until the settings dialog saves one.
  std::error_code ec;
  if (!std::filesystem::exists(PathFromUtf8(path), ec)) {
    ini.WriteString(kSection, "path", state.pos_exe_path.text());
  }
  ini.WriteBool(kSection, "data", state.send_data);
}

void SaveSettings(SharedState& state, const std::string& qxpath_text, bool xfer_checked) {
  ProfileFile ini(SettingsFilePath(state));
  // The new path is in use at once, even when the writes below fail; pos_dir
  // and xfer follow only at the next start.
  state.pos_exe_path = PosPath(qxpath_text);
  ini.WriteString(kSection, "path", state.pos_exe_path.text());
  ini.WriteBool(kSection, "xfer", xfer_checked);
}

}  // namespace qx
