#pragma once
// The settings dialog: POS path and the transfer-mode setting.
#include <QDialog>

#include "core/app_state.h"
#include "core/dialog_port.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qx::ui {

class Tsetting_frm : public QDialog {
  Q_OBJECT

 public:
  // Creation copies the loaded settings into the controls, once.
  Tsetting_frm(SharedState& state, DialogPort& dialogs, QWidget* parent = nullptr);

  QLineEdit* qxpath() const { return qxpath_; }
  QCheckBox* xfer_chk() const { return xfer_chk_; }
  QPushButton* save_button() const { return save_; }

  // Where the dialog's outer frame goes: the centre of the primary screen,
  // wherever its owner (the main window at the lower right) stands.
  QPoint ScreenCentrePlace() const;

 public slots:
  void Button1Click();

 protected:
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void FormCreate();
  void PlaceAtScreenCentre();

  SharedState& state_;
  DialogPort& dialogs_;
  QTabWidget* tabs_ = nullptr;
  QLineEdit* qxpath_ = nullptr;
  QCheckBox* xfer_chk_ = nullptr;
  QPushButton* save_ = nullptr;
  QSize placed_frame_size_;  // outer size the last placement used
  bool check_frame_ = false;  // look at the frame again at the next paint
};

}  // namespace qx::ui
