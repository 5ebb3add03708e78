#pragma once
// Helpers of the window tests: waiting in the event loop, answering the
// message boxes a window opens, and the folders a main window is created on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace qx::ui::test {

// Runs the event loop until `done` holds or `ms` pass.
template <typename Pred>
bool WaitFor(Pred done, int ms = 10000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

inline void Spin(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

struct SeenBox {
  QString title;
  QString text;
  QPoint corner;  // top-left corner of its frame
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
};

// Answers every message box that opens while it lives: records the box,
// then presses the next button of `answers` (the last one again once the
// list is used up), after `delay_ms`.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(std::vector<QMessageBox::StandardButton> answers = {QMessageBox::Ok},
                       int delay_ms = 0)
      : answers_(answers.begin(), answers.end()), delay_ms_(delay_ms) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start(5);
  }

  const std::vector<SeenBox>& seen() const { return seen_; }

 private:
  void Poll() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(w);
      if (box == nullptr || !box->isVisible() || box == current_) continue;
      current_ = box;
      seen_.push_back({box->windowTitle(), box->text(), box->frameGeometry().topLeft(),
                       box->icon(), box->standardButtons()});
      QMessageBox::StandardButton answer = answers_.front();
      if (answers_.size() > 1) answers_.pop_front();
      QPointer<QMessageBox> target(box);
      QTimer::singleShot(delay_ms_, [target, answer] {
        if (target.isNull()) return;
        QAbstractButton* b = target->button(answer);
        if (b != nullptr) {
          b->click();
        } else {
          target->reject();
        }
      });
      return;
    }
  }

  std::deque<QMessageBox::StandardButton> answers_;
  int delay_ms_;
  QTimer poll_;
  QPointer<QMessageBox> current_;
  std::vector<SeenBox> seen_;
};

// A POS folder with the configuration table of a liquor store, written by
// python3-dbf, shared by the tests of one suite.
inline std::string MakePosFolder(const qx::test::TempDir& dir, int sys_type = 1) {
  const std::string table = dir.file("config");
  const std::string command =
      "/usr/bin/python3 -c \"import dbf; t = dbf.Table('" + table +
      "', 'sys_type N(2,0)', dbf_type='db3'); t.open(dbf.READ_WRITE); t.append((" +
      std::to_string(sys_type) + ",)); t.close()\"";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return dir.dir_with_sep();
}

}  // namespace qx::ui::test
