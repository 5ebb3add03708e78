// HELP, release history and Print hand their document to the desktop
// (xdg-open, lp) and report nothing of their own, whatever happens there.
#include <gtest/gtest.h>

#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "recording_commands.h"
#include "support/scoped_env.h"
#include "ui/main_frm.h"
#include "ui_test_helpers.h"

namespace qx::ui {
namespace {

namespace fs = std::filesystem;

class HelpCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    pos_ = new qx::test::TempDir();
    test::MakePosFolder(*pos_);
  }
  static void TearDownTestSuite() {
    delete pos_;
    pos_ = nullptr;
  }

  void SetUp() override {
    // Stand-ins for the desktop's programs, first on PATH: each records its
    // name and arguments, then ends with `exit_code_`.
    fs::create_directory(bin_.path() / "bin");
    const char* path = std::getenv("PATH");
    path_.emplace("PATH", (bin_.path() / "bin").string() + ":" + (path != nullptr ? path : ""));
    qx::test::WriteFile(app_.file("qx_update.ini"),
                        "[vintaro]\npath=" + pos_->file("vintaro.exe") + "\n");
    frm_ = std::make_unique<Tmain_frm>(state_, std::vector<std::string>{}, app_.file("qx_update"),
                                       commands_);
    frm_->min_timer()->stop();
    frm_->autotimer()->stop();
    frm_->show();
  }

  void StandIn(const char* name, int exit_code) {
    const fs::path script = bin_.path() / "bin" / name;
    qx::test::WriteFile(script.string(),
                        std::string("#!/bin/sh\n{ echo ") + name +
                            "; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" +
                            record() + ".tmp\"\nmv \"" + record() + ".tmp\" \"" + record() +
                            "\"\nexit " + std::to_string(exit_code) + "\n");
    fs::permissions(script, fs::perms::owner_all);
  }
  std::string record() const { return bin_.file("record"); }

  QPushButton* Button(const char* name) {
    return frm_->findChild<QPushButton*>(QString::fromUtf8(name));
  }

  static qx::test::TempDir* pos_;
  qx::test::TempDir app_, bin_;
  std::optional<qx::test::ScopedEnv> path_;
  AppState state_;
  test::RecordingCommands commands_;  // the help commands need none of them
  std::unique_ptr<Tmain_frm> frm_;
};

qx::test::TempDir* HelpCommandsTest::pos_ = nullptr;

struct HelpCase {
  const char* button;
  const char* program;
  std::string target;  // after app_dir when `in_app_dir`
  bool in_app_dir;
  int exit_code;       // what the desktop's program answers
};

TEST_F(HelpCommandsTest, EachButtonHandsItsDocumentOverAndReportsNothing) {
  const HelpCase cases[] = {
      {"Button1", "xdg-open", "instructions.pdf", true, 0},
      {"Button1", "xdg-open", "instructions.pdf", true, 4},  // missing file, no viewer
      {"rel_hist_but", "xdg-open", Tmain_frm::ReleaseHistoryAddress(), false, 0},
      {"rel_hist_but", "xdg-open", Tmain_frm::ReleaseHistoryAddress(), false, 3},  // no browser
      {"print_but", "lp", "relnote.txt", true, 0},
      {"print_but", "lp", "relnote.txt", true, 1},  // no default printer
  };
  // The notes memo shows the patch notes; Print still prints relnote.txt.
  frm_->ShowNotes({"Notes of the patch"});
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " exit " + std::to_string(c.exit_code));
    fs::remove(record());
    StandIn(c.program, c.exit_code);
    test::BoxAnswerer boxes;
    Button(c.button)->click();
    ASSERT_TRUE(test::WaitFor([&] { return fs::exists(record()); }, 10000));
    const std::string target = c.in_app_dir ? app_.dir_with_sep() + c.target : c.target;
    const std::string expected = std::string(c.program) + "\n" +
                                 (std::string(c.program) == "lp" ? "--\n" : "") + target + "\n";
    EXPECT_EQ(qx::test::ReadFile(record()), expected);
    test::Spin(100);
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_TRUE(frm_->isVisible());
  }
}

}  // namespace
}  // namespace qx::ui
