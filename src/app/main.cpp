// The entry sequence: the single-instance guard, then the three windows in
// order, then the message loop.
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <exception>
#include <string>
#include <vector>

#include "app/checkprevious.h"
#include "core/app_state.h"
#include "platform/executable_path.h"
#include "ui/main_frm.h"
#include "ui/qt_dialogs.h"
#include "ui/setting_frm.h"
#include "ui/tut_frm.h"

namespace {

// ReleaseInstance runs at every end, also after a start stopped at the guard.
struct InstanceRelease {
  ~InstanceRelease() { qx::ReleaseInstance(); }
};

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

  QApplication app(argc, argv);
  std::vector<std::string> parameters(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::string own_exe = qx::platform::OwnExecutablePath();

  qx::AppState state;
  qx::ui::Tmain_frm main_frm(state, parameters, own_exe);
  qx::ui::Tsetting_frm setting_frm(state.shared, main_frm.dialogs(), &main_frm);
  qx::ui::Ttut_frm tut_frm(state.shared, &main_frm);
  main_frm.SetSettingsDialog(&setting_frm);
  main_frm.SetTutorialWindow(&tut_frm);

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
  return app.exec();
}
