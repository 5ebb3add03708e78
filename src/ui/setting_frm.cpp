#include "ui/setting_frm.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>

#include "core/settings.h"
#include "ui/handler_guard.h"
#include "ui/legacy_font.h"

namespace qx::ui {

Tsetting_frm::Tsetting_frm(SharedState& state, DialogPort& dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      state_(state),
      dialogs_(dialogs) {
  setObjectName("setting_frm");
  setWindowTitle("QX Update settings");
  setFixedSize(728, 159);
  setFont(LegacyFont("MS Sans Serif", 8));
  setAutoFillBackground(true);

  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("tabs");
  tabs_->setGeometry(8, 8, 625, 137);
  auto* page = new QWidget();
  page->setObjectName("vintaro_page");
  tabs_->addTab(page, "Vintaro");

  auto* label = new QLabel("Liquor Store Path", page);
  label->setObjectName("Label1");
  label->move(8, 0);
  qxpath_ = new QLineEdit(page);
  qxpath_->setObjectName("qxpath");
  qxpath_->setGeometry(8, 20, 260, qxpath_->sizeHint().height());
  xfer_chk_ = new QCheckBox("Active Xfer", page);
  xfer_chk_->setObjectName("xfer_chk");
  xfer_chk_->move(496, 73);

  save_ = new QPushButton("&Save", this);
  save_->setObjectName("Button1");
  save_->setGeometry(645, 120, 75, 25);
  connect(save_, &QPushButton::clicked, this, &Tsetting_frm::Button1Click);

  FormCreate();
}

void Tsetting_frm::FormCreate() {
  qxpath_->setText(QString::fromStdString(state_.pos_exe_path.text()));
  xfer_chk_->setChecked(state_.xfer);
}

QPoint Tsetting_frm::ScreenCentrePlace() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return frameGeometry().topLeft();
  const QRect area = screen->geometry();
  const QSize outer = frameGeometry().size();
  return {area.x() + (area.width() - outer.width()) / 2,
          area.y() + (area.height() - outer.height()) / 2};
}

void Tsetting_frm::PlaceAtScreenCentre() {
  placed_frame_size_ = frameGeometry().size();
  move(ScreenCentrePlace());
}

void Tsetting_frm::showEvent(QShowEvent* event) {
  // A dialog with an owner would open over it: over the main window at the
  // lower right, running off the screen's edge.
  if (!event->spontaneous()) {
    PlaceAtScreenCentre();
    check_frame_ = true;
  }
  QDialog::showEvent(event);
}

void Tsetting_frm::paintEvent(QPaintEvent* event) {
  // At the first paint after a show the window manager has framed the
  // dialog: a title bar it added after the placement is only known now.
  if (check_frame_) {
    check_frame_ = false;
    if (frameGeometry().size() != placed_frame_size_) {
      QTimer::singleShot(0, this, [this] {
        if (isVisible()) PlaceAtScreenCentre();
      });
    }
  }
  QDialog::paintEvent(event);
}

void Tsetting_frm::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // A window manager that frames the dialog after it was placed makes its
  // outer size known only now.
  if (isVisible() && frameGeometry().size() != placed_frame_size_) PlaceAtScreenCentre();
}

void Tsetting_frm::Button1Click() {
  // On a write failure the error box shows and the dialog stays open.
  const bool saved = RunHandler(dialogs_, [&] {
    SaveSettings(state_, qxpath_->text().toStdString(), xfer_chk_->isChecked());
  });
  if (saved) accept();
}

}  // namespace qx::ui
