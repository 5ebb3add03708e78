#pragma once
// `webwiz`: the window around the self-update. It shows each step of the
// update with its percentage while the update runs, and stays up with what
// happened when the update did not end in a restart.
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qx::ui {

class SelfUpdateWizard : public QDialog {
  Q_OBJECT

 public:
  explicit SelfUpdateWizard(QWidget* parent = nullptr);

  // Shows the window, runs `update` (which reports its steps through the
  // callback it is given and returns what happened), then waits for the
  // operator to close the window. `keep_alive` lets the window paint
  // between steps.
  void Run(const std::function<std::string(
               const std::function<void(const std::string& step, int percent)>&)>& update,
           const std::function<void()>& keep_alive);

  QString StepText() const;
  int Percent() const;

 private:
  QLabel* step_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace qx::ui
