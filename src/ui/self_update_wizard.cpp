/*
 * Builds the self-update progress dialog: a wrapped plain-text step line, a bar fixed to 0–100 and
 * a Close button that stays disabled until the outcome. ShowStep opens the dialog modeless on its
 * first call and pumps events, so the dialog repaints while the update works. ShowOutcome enables
 * Close and blocks in exec until the operator closes it.
 */
#include "ui/self_update_wizard.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qx::ui {

SelfUpdateWizard::SelfUpdateWizard(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("webwiz");
  setWindowTitle("QX Updater update");
  QFont font(QStringLiteral("Verdana"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(12);
  font.setBold(true);
  setFont(font);
  setMinimumWidth(420);

  step_ = new QLabel(this);
  step_->setObjectName("step");
  step_->setWordWrap(true);
  // The step text is shown literally, never read as rich text.
  step_->setTextFormat(Qt::PlainText);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("progress");
  progress_->setRange(0, 100);
  close_ = new QPushButton("Close", this);
  close_->setObjectName("close");
  close_->setEnabled(false);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(step_);
  layout->addWidget(progress_);
  layout->addWidget(close_, 0, Qt::AlignRight);
}

QString SelfUpdateWizard::StepText() const { return step_->text(); }
int SelfUpdateWizard::Percent() const { return progress_->value(); }

void SelfUpdateWizard::ShowStep(const std::string& step, int percent) {
  // Close is disabled again when the dialog reopens after an earlier outcome.
  if (!isVisible()) {
    close_->setEnabled(false);
    show();
    raise();
  }
  step_->setText(QString::fromStdString(step));
  // Out-of-range values are clamped, so 120 shows as 100 and -5 as 0.
  progress_->setValue(std::clamp(percent, 0, 100));
  KeepAlive();
}

void SelfUpdateWizard::ShowOutcome(const std::string& text) {
  if (!text.empty()) step_->setText(QString::fromStdString(text));
  close_->setEnabled(true);
  close_->setFocus();
  exec();
}

void SelfUpdateWizard::KeepAlive() {
  // Paints and timers keep running, but clicks and keys are held back during the update.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace qx::ui
