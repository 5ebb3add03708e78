#include "ui/tut_frm.h"

namespace qx::ui {

Ttut_frm::Ttut_frm(const SharedState& state, QWidget* parent) : QDialog(parent), state_(state) {
  setObjectName("tut_frm");
  setWindowTitle("Tutorial");
  setFixedSize(714, 811);
}

}  // namespace qx::ui
