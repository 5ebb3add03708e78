/*
 * Implements the DialogPort with modal Qt message and input boxes. Each method first returns its
 * "no answer" value while suppressed, and otherwise builds a box under the owner. The box's text
 * has its '\r' turned into line breaks, and the box is run through Run. The placed variants ask
 * the anchor for a point on every call, while the others leave placement to Qt. Clicked standard
 * buttons are mapped back to ModalResult, and anything unmapped becomes None.
 */
#include "ui/qt_dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace qx::ui {
namespace {

// MsgType::Custom gets no icon, and so does any value outside the listed enumerators, through the
// fallback after the switch.
QMessageBox::Icon IconFor(MsgType type) {
  switch (type) {
    case MsgType::Warning: return QMessageBox::Warning;
    case MsgType::Error: return QMessageBox::Critical;
    case MsgType::Information: return QMessageBox::Information;
    case MsgType::Confirmation: return QMessageBox::Question;
    case MsgType::Custom: return QMessageBox::NoIcon;
  }
  return QMessageBox::NoIcon;
}

// The bit flags are combined, so kYes | kNo gives a box with Yes and No. If no known flag is set,
// OK is used so that the box can always be dismissed.
QMessageBox::StandardButtons ButtonsFor(MsgButtons buttons) {
  QMessageBox::StandardButtons out;
  if (buttons & kYes) out |= QMessageBox::Yes;
  if (buttons & kNo) out |= QMessageBox::No;
  if (buttons & kOk) out |= QMessageBox::Ok;
  if (buttons & kCancel) out |= QMessageBox::Cancel;
  if (out == QMessageBox::NoButton) out = QMessageBox::Ok;
  return out;
}

// Any code that is not one of the four buttons, such as the 0 the self-closing timer passes to
// done, comes back as None.
ModalResult ResultFor(int button) {
  switch (button) {
    case QMessageBox::Yes: return ModalResult::Yes;
    case QMessageBox::No: return ModalResult::No;
    case QMessageBox::Ok: return ModalResult::Ok;
    case QMessageBox::Cancel: return ModalResult::Cancel;
    default: return ModalResult::None;
  }
}

// Runs a box; when `at` is given its top-left corner is put there (a moved
// widget is not re-centred by Qt when it is shown).
int Run(QMessageBox& box, const QPoint* at) {
  box.setWindowTitle(kBoxTitle);
  if (at != nullptr) {
    box.adjustSize();
    box.move(*at);
  }
  return box.exec();
}

}  // namespace

QtDialogs::QtDialogs(QWidget* owner, std::function<QPoint()> anchor)
    : owner_(owner), anchor_(std::move(anchor)) {}

// "\r\n" is replaced before a lone '\r', so "a\r\nb" becomes "a\nb". In the other order it would
// become "a\n\nb", with an empty line.
QString QtDialogs::DisplayText(const std::string& text) {
  QString s = QString::fromStdString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QChar('\r'), QChar('\n'));
  return s;
}

void QtDialogs::ShowMessagePos(const std::string& text) {
  if (suppressed_) return;
  QMessageBox box(QMessageBox::NoIcon, kBoxTitle, DisplayText(text), QMessageBox::Ok, owner_);
  // The anchor is asked at each call, so the box follows wherever the window is now.
  const QPoint at = anchor_();
  Run(box, &at);
}

ModalResult QtDialogs::MessageDlgPos(const std::string& text, MsgType type, MsgButtons buttons) {
  if (suppressed_) return ModalResult::None;
  QMessageBox box(IconFor(type), kBoxTitle, DisplayText(text), ButtonsFor(buttons), owner_);
  const QPoint at = anchor_();
  return ResultFor(Run(box, &at));
}

void QtDialogs::ShowMessage(const std::string& text) {
  if (suppressed_) return;
  QMessageBox box(QMessageBox::NoIcon, kBoxTitle, DisplayText(text), QMessageBox::Ok, owner_);
  // With no anchor, Qt places the box itself.
  Run(box, nullptr);
}

ModalResult QtDialogs::ShowSelfClosingMessage(const std::string& text, MsgType type,
                                              MsgButtons buttons,
                                              std::chrono::milliseconds timeout) {
  if (suppressed_) return ModalResult::None;
  QMessageBox box(IconFor(type), kBoxTitle, DisplayText(text), ButtonsFor(buttons), owner_);
  // The timer belongs to this box and closes only this box; it dies with it,
  // so a box dismissed early leaves nothing behind to close another window.
  QTimer timer(&box);
  timer.setSingleShot(true);
  // This flag tells a timeout apart from a click, because done(0) does not map to any button.
  bool closed_by_timer = false;
  QObject::connect(&timer, &QTimer::timeout, &box, [&box, &closed_by_timer] {
    closed_by_timer = true;
    box.done(0);
  });
  timer.start(timeout);
  const int r = Run(box, nullptr);
  // Stops the timer when the operator answered before the timeout.
  timer.stop();
  // A box that timed out reports None, whatever the default button.
  return closed_by_timer ? ModalResult::None : ResultFor(r);
}

std::optional<std::string> QtDialogs::InputBox(const std::string& caption,
                                               const std::string& prompt,
                                               const std::string& initial) {
  if (suppressed_) return std::nullopt;
  QInputDialog dlg(owner_);
  dlg.setWindowTitle(QString::fromStdString(caption));
  dlg.setLabelText(QString::fromStdString(prompt));
  dlg.setTextValue(QString::fromStdString(initial));
  dlg.setTextEchoMode(QLineEdit::Normal);  // the code is shown in clear
  // Cancel, Escape or closing the dialog all give nullopt. An accepted empty field gives an empty
  // string, which is distinct from a cancel.
  if (dlg.exec() != QDialog::Accepted) return std::nullopt;
  return dlg.textValue().toStdString();
}

void QtDialogs::ShowError(const std::string& text) {
  if (suppressed_) return;
  QMessageBox box(QMessageBox::Critical, kBoxTitle, DisplayText(text), QMessageBox::Ok, owner_);
  Run(box, nullptr);
}

}  // namespace qx::ui
