#include "ui/session_end.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <csignal>

#include "ui_test_helpers.h"

namespace qx::ui {
namespace {

TEST(SessionEndTest, TheWindowSystemsQuitRequestEndsOnceAndGoesNoFurther) {
  int ends = 0;
  SessionEnd session([&] { ++ends; });
  QEvent quit(QEvent::Quit);
  // Swallowed: Qt's own handling would close the windows one by one, and
  // the main window would answer a close with the question.
  EXPECT_TRUE(QCoreApplication::sendEvent(QCoreApplication::instance(), &quit));
  QEvent again(QEvent::Quit);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &again);
  EXPECT_EQ(ends, 1);
}

#ifndef _WIN32
TEST(SessionEndTest, SigtermEndsOnTheUserInterfaceThread) {
  int ends = 0;
  SessionEnd session([&] { ++ends; });
  ASSERT_EQ(std::raise(SIGTERM), 0);  // handled: the test process goes on
  EXPECT_EQ(ends, 0);                 // not inside the signal handler
  EXPECT_TRUE(test::WaitFor([&] { return ends == 1; }, 5000));
}
#endif

}  // namespace
}  // namespace qx::ui
