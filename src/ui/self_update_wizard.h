#pragma once
// `webwiz`: the window around the self-update. It opens with the update's
// first step, shows each step with its percentage while the update runs,
// and stays up with what happened when the update did not end in a restart.
#include <QDialog>
#include <string>

#include "update/self_update_progress.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qx::ui {

class SelfUpdateWizard : public QDialog, public SelfUpdateProgress {
  Q_OBJECT

 public:
  explicit SelfUpdateWizard(QWidget* parent = nullptr);

  void ShowStep(const std::string& step, int percent) override;
  // Waits for the operator to close the window.
  void ShowOutcome(const std::string& text) override;
  void KeepAlive() override;
  bool SessionEnding() const override { return ending_; }

  // The session ends: a transfer of the update stops.
  void EndSession() { ending_ = true; }

  QString StepText() const;
  int Percent() const;

 private:
  QLabel* step_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* close_ = nullptr;
  bool ending_ = false;
};

}  // namespace qx::ui
