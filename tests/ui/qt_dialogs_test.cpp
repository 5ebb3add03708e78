/*
 * Checks QtDialogs message boxes, whose calls block in a modal loop until a button is pressed or a
 * time-out ends them. Each test queues a zero-delay single-shot timer before the blocking call, so
 * it fires inside that loop, finds the box through OpenBox, reads it and clicks a button. WaitFor
 * pumps events so the box has time to show.
 */
#include "ui/qt_dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace qx::ui {
namespace {

// Waits in the event loop until `done` holds or the time is up.
template <typename Pred>
bool WaitFor(Pred done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  // Checked once more so that a condition which turned true during the last pass still counts,
  // even if the time ran out.
  return done();
}

// Returns the first visible message box among the top-level widgets, or null; hidden boxes that
// are still alive are skipped.
QMessageBox* OpenBox() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr && box->isVisible()) return box;
  }
  return nullptr;
}

TEST(QtDialogsTest, PlacedBoxesOpenWithTheirCornerAtTheAnchor) {
  QWidget owner;
  const QPoint anchor(321, 234);
  QtDialogs dialogs(&owner, [&] { return anchor; });
  QPoint seen;
  QString text;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(WaitFor([] { return OpenBox() != nullptr; }));
    QMessageBox* box = OpenBox();
    seen = box->frameGeometry().topLeft();
    text = box->text();
    box->button(QMessageBox::Yes)->click();
  });
  // The \r in the text is expected to reach the box as a line break, as the last check shows.
  EXPECT_EQ(dialogs.MessageDlgPos("Apply\rnow?", MsgType::Custom, kYes | kNo), ModalResult::Yes);
  EXPECT_EQ(seen, anchor);
  EXPECT_EQ(text, "Apply\nnow?");
}

TEST(QtDialogsTest, SelfClosingBoxClosesItselfAndNothingElse) {
  QWidget owner;
  QtDialogs dialogs(&owner, [] { return QPoint(0, 0); });
  // Another dialog is up and active when the time runs out: it must stay.
  QDialog other;
  other.show();
  other.activateWindow();
  EXPECT_EQ(dialogs.ShowSelfClosingMessage("No update", MsgType::Information, kOk,
                                           std::chrono::milliseconds(200)),
            ModalResult::None);
  EXPECT_EQ(OpenBox(), nullptr);
  EXPECT_TRUE(other.isVisible());
}

TEST(QtDialogsTest, SelfClosingBoxDismissedEarlyLeavesNoTimerBehind) {
  QWidget owner;
  QtDialogs dialogs(&owner, [] { return QPoint(0, 0); });
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(WaitFor([] { return OpenBox() != nullptr; }));
    OpenBox()->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(dialogs.ShowSelfClosingMessage("Patch is available Version 300", MsgType::Information,
                                           kOk, std::chrono::milliseconds(300)),
            ModalResult::Ok);
  // A dialog opened afterwards outlives the first box's time-out.
  QDialog later;
  later.show();
  later.activateWindow();
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 600) QApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_TRUE(later.isVisible());
}

}  // namespace
}  // namespace qx::ui
