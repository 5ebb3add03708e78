#pragma once
// The utility's main window.
#include <QWidget>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "ui/qt_dialogs.h"

namespace qx::ui {

class Tsetting_frm;
class Ttut_frm;

class Tmain_frm : public QWidget {
  Q_OBJECT

 public:
  // Creation runs FormCreate: debug switch, caption, settings, system type.
  Tmain_frm(AppState& state, std::vector<std::string> parameters, std::string own_exe_path,
            QWidget* parent = nullptr);

  void SetSettingsDialog(Tsetting_frm* dialog) { setting_frm_ = dialog; }
  void SetTutorialWindow(Ttut_frm* window) { tut_frm_ = window; }
  DialogPort& dialogs() { return dialogs_; }

  // The screen point where placed message boxes open.
  QPoint DialogAnchor() const;

 public slots:
  void RestoreFromTray();
  void setting_butClick();

 private:
  void FormCreate();

  AppState& state_;
  std::vector<std::string> parameters_;
  std::string own_exe_path_;
  QtDialogs dialogs_;
  Tsetting_frm* setting_frm_ = nullptr;
  Ttut_frm* tut_frm_ = nullptr;
};

}  // namespace qx::ui
