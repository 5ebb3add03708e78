#include "ui/main_frm.h"

#include <QPushButton>

#include "core/main_creation.h"
#include "ui/legacy_font.h"
#include "ui/setting_frm.h"

namespace qx::ui {

Tmain_frm::Tmain_frm(AppState& state, std::vector<std::string> parameters,
                     std::string own_exe_path, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      state_(state),
      parameters_(std::move(parameters)),
      own_exe_path_(std::move(own_exe_path)),
      dialogs_(this, [this] { return DialogAnchor(); }) {
  setObjectName("main_frm");
  setFixedSize(667, 670);
  setFont(LegacyFont("MS Sans Serif", 8));
  auto* setting_but = new QPushButton("&Settings", this);
  setting_but->setObjectName("setting_but");
  setting_but->setGeometry(8, 474, 100, 47);
  connect(setting_but, &QPushButton::clicked, this, &Tmain_frm::setting_butClick);
  FormCreate();
}

void Tmain_frm::FormCreate() {
  const MainCreation created = RunMainCreation(state_, parameters_, own_exe_path_);
  setWindowTitle(QString::fromStdString(created.caption));
  if (created.error) dialogs_.ShowError(*created.error);
}

QPoint Tmain_frm::DialogAnchor() const {
  // Height div 2 truncates toward zero, as integer division does.
  const QRect frame = frameGeometry();
  return {frame.left() + 75, frame.top() + frame.height() / 2};
}

void Tmain_frm::RestoreFromTray() {
  showNormal();
  raise();
  activateWindow();
}

void Tmain_frm::setting_butClick() {
  if (setting_frm_ != nullptr) setting_frm_->exec();
}

}  // namespace qx::ui
