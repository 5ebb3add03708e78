#include "ui/self_update_wizard.h"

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

void SelfUpdateWizard::Run(
    const std::function<std::string(const std::function<void(const std::string&, int)>&)>& update,
    const std::function<void()>& keep_alive) {
  close_->setEnabled(false);
  show();
  raise();
  const std::string outcome = update([&](const std::string& step, int percent) {
    step_->setText(QString::fromStdString(step));
    progress_->setValue(std::clamp(percent, 0, 100));
    if (keep_alive) keep_alive();
  });
  // Reaching here means the utility was not restarted: say why and wait.
  if (!outcome.empty()) step_->setText(QString::fromStdString(outcome));
  close_->setEnabled(true);
  close_->setFocus();
  exec();
}

}  // namespace qx::ui
