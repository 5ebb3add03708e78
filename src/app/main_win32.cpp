// The entry sequence on Windows: the single-instance guard, then the
// windows in order, then the message loop.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/checkprevious.h"
#include "commands/update_commands.h"
#include "core/app_state.h"
#include "core/clock.h"
#include "platform/executable_path.h"
#include "platform/regional_month.h"
#include "platform/win32/utf16.h"
#include "update/self_update.h"
#include "update/update_server.h"
#include "win32ui/main_frm.h"
#include "win32ui/self_update_window.h"
#include "win32ui/setting_frm.h"
#include "win32ui/tut_frm.h"
#include "win32ui/win32_dialogs.h"

namespace {

// ReleaseInstance runs at every end, also after a start stopped at the guard.
struct InstanceRelease {
  ~InstanceRelease() { qx::ReleaseInstance(); }
};

// The update server of the build, unless QX_UPDATE_SERVER names another
// (staging, the demo server, tests).
qx::UpdateServer ChosenServer() {
  qx::UpdateServer server;
  wchar_t named[512] = {};
  const DWORD n = GetEnvironmentVariableW(L"QX_UPDATE_SERVER", named, 512);
  if (n > 0 && n < 512) {
    if (auto parsed = qx::ParseEndpoint(qx::platform::ToUtf8(named))) server.endpoint = *parsed;
  }
  return server;
}

// The parameters after the program name, as the C runtime would split them.
std::vector<std::string> Parameters() {
  std::vector<std::string> out;
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (args == nullptr) return out;
  for (int i = 1; i < count; ++i) out.push_back(qx::platform::ToUtf8(args[i]));
  LocalFree(args);
  return out;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof(controls),
                                ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                    ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);

  InstanceRelease release;
  try {
    if (qx::ActivatePreviousInstance(qx::ApplicationWindowHandle(), 1)) return 0;
  } catch (const std::exception& e) {
    // The record could not be created: report it and end before any window.
    MessageBoxW(nullptr, qx::platform::ToWide(e.what()).c_str(), L"QX Updater",
                MB_OK | MB_ICONERROR);
    return 1;
  }

  const std::vector<std::string> parameters = Parameters();
  const std::string own_exe = qx::platform::OwnExecutablePath();
  HICON icon = LoadIconW(instance, MAKEINTRESOURCEW(1));

  try {
    qx::AppState state;
    const qx::UpdateServer server = ChosenServer();
    qx::win32ui::SelfUpdateWindow webwiz;
    qx::SelfUpdater self_update(qx::MakeSelfUpdateSettings(server, own_exe, parameters), webwiz);
    const qx::SystemClock clock;
    qx::UpdateCommands commands(server, self_update, clock, qx::platform::RegionalMonthAbbrev);
    qx::win32ui::Tmain_frm main_frm(state, parameters, own_exe, commands, icon);
    qx::win32ui::Tsetting_frm setting_frm(state.shared, main_frm.dialogs());
    qx::win32ui::Ttut_frm tut_frm(state.shared, main_frm.dialogs());
    main_frm.SetSettingsDialog([&setting_frm](HWND owner) { setting_frm.ShowModal(owner); });
    main_frm.SetTutorialWindow([&tut_frm](HWND owner) { tut_frm.ShowModal(owner); });
    // A log-off or shut-down ends the utility without the question; a
    // running self-update's transfer stops with it.
    main_frm.SetProgramEnds([&webwiz, &main_frm] {
      if (main_frm.SessionEnding()) webwiz.EndSession();
      PostQuitMessage(0);
    });

    // A refused second start asks this instance to restore and raise itself.
    qx::SetActivationHandler([&main_frm] { main_frm.RestoreFromTray(); });

    main_frm.Show();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (main_frm.PreTranslate(&msg)) continue;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    return 0;
  } catch (const std::exception& e) {
    MessageBoxW(nullptr, qx::platform::ToWide(e.what()).c_str(), L"QX Updater",
                MB_OK | MB_ICONERROR);
    return 1;
  }
}
