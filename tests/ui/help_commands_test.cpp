// HELP, release history and Print hand their document to the desktop
// (xdg-open, lp); when that fails (no file, no viewer, no printer) an error
// box at the dialog anchor says what and why, instead of a click that does
// nothing.
#include <gtest/gtest.h>

#include <QMessageBox>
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

  // A stand-in for the desktop's program: it records its name and
  // arguments, writes `complaint` to its error stream and ends with
  // `exit_code`. As `lp` with a complaint it is a fake of a printer that is
  // not there: the machine has none.
  void StandIn(const char* name, int exit_code, const std::string& complaint = "") {
    const fs::path script = bin_.path() / "bin" / name;
    qx::test::WriteFile(script.string(),
                        std::string("#!/bin/sh\n{ echo ") + name +
                            "; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" +
                            record() + ".tmp\"\nmv \"" + record() + ".tmp\" \"" + record() +
                            "\"\n" + (complaint.empty() ? "" : "echo '" + complaint + "' >&2\n") +
                            "exit " + std::to_string(exit_code) + "\n");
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
  const char* name;
  const char* button;
  const char* program;
  std::string target;  // after app_dir when `in_app_dir`
  bool in_app_dir;
  int exit_code;          // what the desktop's program answers
  const char* complaint;  // and writes to its error stream
  const char* box;        // the error box's first line; "" for none
};

TEST_F(HelpCommandsTest, EachButtonHandsItsDocumentOverAndSaysWhyWhenThatFailed) {
  const std::string page = Tmain_frm::ReleaseHistoryAddress();
  const HelpCase cases[] = {
      {"guide opens", "Button1", "xdg-open", "instructions.pdf", true, 0, "", ""},
      {"no viewer for PDF", "Button1", "xdg-open", "instructions.pdf", true, 3,
       "xdg-open: no method available for opening instructions.pdf",
       "The help document could not be opened."},
      {"page opens", "rel_hist_but", "xdg-open", page, false, 0, "", ""},
      {"no browser", "rel_hist_but", "xdg-open", page, false, 3, "",
       "The release history page could not be opened."},
      {"notes printed", "print_but", "lp", "relnote.txt", true, 0, "", ""},
      {"no printer", "print_but", "lp", "relnote.txt", true, 1,
       "lp: Error - No default destination.", "The release notes could not be printed."},
  };
  // The notes memo shows the patch notes; Print still prints relnote.txt.
  frm_->ShowNotes({"Notes of the patch"});
  qx::test::WriteFile(app_.file("instructions.pdf"), "%PDF-1.4\n");
  qx::test::WriteFile(app_.file("relnote.txt"), "Release notes\n");
  for (const HelpCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(record());
    StandIn(c.program, c.exit_code, c.complaint);
    test::BoxAnswerer boxes;
    const QPoint anchor = frm_->DialogAnchor();
    Button(c.button)->click();
    ASSERT_TRUE(test::WaitFor([&] { return fs::exists(record()); }, 10000));
    const std::string target = c.in_app_dir ? app_.dir_with_sep() + c.target : c.target;
    const std::string expected = std::string(c.program) + "\n" +
                                 (std::string(c.program) == "lp" ? "--\n" : "") + target + "\n";
    EXPECT_EQ(qx::test::ReadFile(record()), expected);
    if (*c.box == '\0') {
      test::Spin(100);
      EXPECT_TRUE(boxes.seen().empty());
    } else {
      ASSERT_TRUE(test::WaitFor([&] { return !boxes.seen().empty(); }, 10000));
      const auto& box = boxes.seen()[0];
      EXPECT_EQ(box.icon, QMessageBox::Critical);
      EXPECT_EQ(box.corner, anchor);
      const std::string reason =
          *c.complaint != '\0' ? c.complaint
                                : std::string(c.program) + " ended with code " +
                                      std::to_string(c.exit_code) + ".";
      EXPECT_EQ(box.text.toStdString(), std::string(c.box) + "\n" + target + "\n" + reason);
    }
    EXPECT_TRUE(frm_->isVisible());
  }
}

// Nothing on this machine can open or print: no xdg-open or lp on PATH, or
// no document where one is expected.
TEST_F(HelpCommandsTest, AMissingProgramOrDocumentIsNamedInTheBox) {
  struct Case {
    const char* name;
    const char* button;
    bool with_documents;
    const char* box;
  };
  const Case cases[] = {
      {"no guide", "Button1", false,
       "The help document could not be opened.\n{app}instructions.pdf\nThe file was not found."},
      {"no notes", "print_but", false,
       "The release notes could not be printed.\n{app}relnote.txt\nThe file was not found."},
      {"no opener", "Button1", true,
       "The help document could not be opened.\n{app}instructions.pdf\nNo program to do this is "
       "installed (xdg-open was not found)."},
      {"no lp", "print_but", true,
       "The release notes could not be printed.\n{app}relnote.txt\nNo program to do this is "
       "installed (lp was not found)."},
  };
  qx::test::ScopedEnv empty_path("PATH", (bin_.path() / "bin").string());  // holds no program
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(app_.file("instructions.pdf"));
    fs::remove(app_.file("relnote.txt"));
    if (c.with_documents) {
      qx::test::WriteFile(app_.file("instructions.pdf"), "%PDF-1.4\n");
      qx::test::WriteFile(app_.file("relnote.txt"), "Release notes\n");
    }
    test::BoxAnswerer boxes;
    Button(c.button)->click();
    ASSERT_EQ(boxes.seen().size(), 1u);
    std::string expected = c.box;
    expected.replace(expected.find("{app}"), 5, app_.dir_with_sep());
    EXPECT_EQ(boxes.seen()[0].text.toStdString(), expected);
    EXPECT_EQ(boxes.seen()[0].corner, frm_->DialogAnchor());
  }
}

}  // namespace
}  // namespace qx::ui
