// The entry sequence: the single-instance guard, then the three windows in
// order, then the message loop.
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/checkprevious.h"
#include "app/font_config_warmup.h"
#include "commands/update_commands.h"
#include "core/app_state.h"
#include "core/clock.h"
#include "platform/executable_path.h"
#include "platform/regional_month.h"
#include "ui/main_frm.h"
#include "ui/qt_dialogs.h"
#include "ui/self_update_wizard.h"
#include "ui/session_end.h"
#include "ui/setting_frm.h"
#include "ui/tut_frm.h"
#include "update/self_update.h"
#include "update/update_server.h"

namespace {

// ReleaseInstance runs at every end, also after a start stopped at the guard.
struct InstanceRelease {
  ~InstanceRelease() { qx::ReleaseInstance(); }
};

// The update server of the build, unless QX_UPDATE_SERVER names another
// (staging, the demo server, tests).
qx::UpdateServer ChosenServer() {
  qx::UpdateServer server;
  if (const char* named = std::getenv("QX_UPDATE_SERVER"); named != nullptr && *named != 0) {
    if (auto parsed = qx::ParseEndpoint(named)) server.endpoint = *parsed;
  }
  return server;
}

}  // namespace

int main(int argc, char** argv) {
  InstanceRelease release;
  try {
    if (qx::ActivatePreviousInstance(qx::ApplicationWindowHandle(), 1)) return 0;
  } catch (const std::exception& e) {
    // The record could not be created: report it and end before any window.
    QApplication app(argc, argv);
    QMessageBox::critical(nullptr, qx::ui::kBoxTitle, QString::fromStdString(e.what()));
    return 1;
  }

  qx::FontConfigWarmUp fonts;
  QApplication app(argc, argv);
  fonts.Join();
  // The utility lives in the tray: closing its last visible window (a
  // message box while the main window is hidden) must not end it. Only a
  // confirmed quit or the end of the session does.
  QApplication::setQuitOnLastWindowClosed(false);
  std::vector<std::string> parameters(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::string own_exe = qx::platform::OwnExecutablePath();

  qx::AppState state;
  const qx::UpdateServer server = ChosenServer();
  qx::ui::SelfUpdateWizard webwiz;
  qx::SelfUpdateSettings self_update_settings = qx::MakeSelfUpdateSettings(server, own_exe, parameters);
  // The new version starts beside this one and confirms through the guard;
  // once it has, this one leaves without the quit question (the instance is
  // released at the end of main, after the activation socket's watcher).
  self_update_settings.guard = &qx::ProcessInstanceGuard();
  self_update_settings.end_process = [] { QCoreApplication::exit(0); };
  qx::SelfUpdater self_update(std::move(self_update_settings), webwiz);
  const qx::SystemClock clock;
  qx::UpdateCommands commands(server, self_update, clock, qx::platform::RegionalMonthAbbrev);
  qx::ui::Tmain_frm main_frm(state, parameters, own_exe, commands);
  qx::ui::Tsetting_frm setting_frm(state.shared, main_frm.dialogs(), &main_frm);
  qx::ui::Ttut_frm tut_frm(state.shared, &main_frm);
  main_frm.SetSettingsDialog(&setting_frm);
  main_frm.SetTutorialWindow(&tut_frm);

  QObject::connect(&main_frm, &qx::ui::Tmain_frm::ProgramEnds, &app, [] {
    QCoreApplication::exit(0);
  });
  // A log-off, shut-down or SIGTERM ends the utility without the question.
  qx::ui::SessionEnd session_end([&main_frm, &webwiz] {
    webwiz.EndSession();
    main_frm.EndSession();
  });

  // A refused second start asks this instance to restore and raise itself.
  qx::SetActivationHandler([&main_frm] { main_frm.RestoreFromTray(); });
  std::unique_ptr<QSocketNotifier> activation;
  if (const int fd = qx::ActivationDescriptor(); fd >= 0) {
    activation = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(activation.get(), &QSocketNotifier::activated, [] {
      qx::ServeActivationRequest();
    });
  }

  main_frm.show();
  // A self-update that started this version waits for its window.
  QTimer::singleShot(0, [] { qx::ConfirmHandOver(); });
  return app.exec();
}
