#pragma once
// A push button whose caption wraps onto as many lines as its width needs.
#include <QPushButton>

namespace qx::ui {

class WrappedButton : public QPushButton {
  Q_OBJECT

 public:
  explicit WrappedButton(const QString& text, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace qx::ui
