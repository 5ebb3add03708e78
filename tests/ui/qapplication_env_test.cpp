// The one QApplication of the ui suite, created before any test runs
// (QT_QPA_PLATFORM=offscreen is set by the test registration).
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

namespace {

class QApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QApplication::instance() == nullptr) {
      app_ = std::make_unique<QApplication>(argc_, argv_);
      QApplication::setQuitOnLastWindowClosed(false);
    }
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "ui_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QApplicationEnvironment);

}  // namespace
