#pragma once
// The settings file qx_update.ini beside the executable, the debug switch
// and the main window's caption.
#include <string>
#include <vector>

#include "core/app_state.h"

namespace qx {

inline constexpr const char* kSettingsFileName = "qx_update.ini";
inline constexpr const char* kOldSettingsFileName = "qxupdate.ini";
inline constexpr const char* kDefaultPosExePath = "c:\\vintaro\\vintaro.exe";

// True when the first parameter (after the program name), upper-cased, is "/DEBUG".
bool ParseDebugSwitch(const std::vector<std::string>& parameters);

// "QX Updater ver " followed by the FileVersion of the utility's own executable.
std::string MainCaption(const std::string& own_exe_path);

// Fills app_dir, pos_exe_path, pos_dir, send_data, xfer; deletes the old
// settings file; writes back path (only when the file did not exist) and data.
// A write failure raises QxError after the values read are in place.
void LoadSettings(SharedState& state, const std::string& own_exe_path);

// The settings dialog's Save: pos_exe_path takes the new text at once, then
// path and xfer are written. pos_dir and xfer in memory stay as they are.
void SaveSettings(SharedState& state, const std::string& qxpath_text, bool xfer_checked);

std::string SettingsFilePath(const SharedState& state);

}  // namespace qx
