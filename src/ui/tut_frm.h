#pragma once
// The tutorial window that plays the three videos.
#include <QDialog>

#include "core/app_state.h"

namespace qx::ui {

class Ttut_frm : public QDialog {
  Q_OBJECT

 public:
  Ttut_frm(const SharedState& state, QWidget* parent = nullptr);

 private:
  const SharedState& state_;
};

}  // namespace qx::ui
