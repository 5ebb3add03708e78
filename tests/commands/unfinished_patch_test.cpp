// An extraction killed half-way (SIGKILL, as a power cut or a killed
// process would end it) and what the next patch command makes of it.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "commands/apply_checked_archive.h"
#include "commands/apply_patch.h"
#include "commands/finish_patch.h"
#include "commands/unfinished_patch.h"
#include "patch_texts.h"
#include "support/patch_world.h"
#include "support/process.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using test::PatchWorld;
using test::ReadFile;
using test::WriteFile;

const std::string kFinish = std::string("MessageDlgPos|") + kFinishQuestion;

#ifndef _WIN32
// Stops the extraction for good when it is about to unpack `stop_at`: it
// tells the parent through `ready_fd`, then waits to be killed.
class StoppingWindow : public test::RecordingWindow {
 public:
  StoppingWindow(std::string stop_at, int ready_fd)
      : stop_at_("Unpacking " + std::move(stop_at)), ready_fd_(ready_fd) {}
  void SetMessagePanel(const std::string& text) override {
    RecordingWindow::SetMessagePanel(text);
    if (text != stop_at_) return;
    const char byte = 1;
    (void)::write(ready_fd_, &byte, 1);
    ::alarm(120);  // never outlives a parent that failed to kill it
    for (;;) ::pause();
  }

 private:
  std::string stop_at_;
  int ready_fd_;
};
#endif

// The POS files in the archive, in the order they are stored: the
// executable (a real PE of 3.0.0) first, as in the archives that mixed up
// stores, then many more.
std::vector<std::string> ArchiveFiles() {
  std::vector<std::string> names = {"vintaro/vintaro.exe"};
  for (int i = 0; i < 40; ++i) names.push_back("vintaro/data/file" + std::to_string(100 + i) + ".dat");
  return names;
}

std::string NewContent(const std::string& name) { return "new content of " + name + "\n"; }

class UnfinishedPatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    GTEST_SKIP() << "a process is killed here by fork and SIGKILL, and its archive made by the "
                    "Linux side's Python: POSIX only";
#endif
    w.AsForTheClick();
    // The store runs 2.9.6 with every old file in place.
    for (const auto& name : ArchiveFiles()) {
      if (name == "vintaro/vintaro.exe") continue;
      fs::create_directories((w.drive_c() / name).parent_path());
      WriteFile((w.drive_c() / name).string(), "old content of " + name + "\n");
    }
    // version300.zip, written by Python's zipfile in this order.
    const fs::path script = scratch.path() / "make.py";
    std::string py = "import sys, zipfile\nz = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)\n";
    py += "z.write(sys.argv[2], 'vintaro/vintaro.exe')\n";
    for (const auto& name : ArchiveFiles()) {
      if (name != "vintaro/vintaro.exe") py += "z.writestr('" + name + "', '" + NewContent(name).substr(0, NewContent(name).size() - 1) + "\\n')\n";
    }
    py += "z.close()\n";
    WriteFile(script.string(), py);
    const std::string out = w.ftp.update_file("version300.zip");
    test::Capture("/usr/bin/python3 " + script.string() + " " + out + " " +
                  test::PosExeFixture("vintaro_300.exe"));
    ASSERT_TRUE(fs::exists(out));
  }

  // A click in a child process, answered Yes, killed with SIGKILL as it is
  // about to unpack the archive's second file: the executable is new, the
  // rest old.
  void ClickKilledHalfWay() {
#ifndef _WIN32
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(ready[0]);
      StoppingWindow window(ArchiveFiles()[1], ready[1]);
      window.answers = {ModalResult::Yes};
      try {
        ApplyNewestUpdate(w.state, window, w.server, w.thursday, test::EnglishMonth);
      } catch (...) {
      }
      ::_exit(3);  // the extraction ended without reaching its stop
    }
    ::close(ready[1]);
    pollfd p{ready[0], POLLIN, 0};
    const bool stopped = ::poll(&p, 1, 60000) == 1 && (p.revents & POLLIN) != 0;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(ready[0]);
    ASSERT_TRUE(stopped) << "the child never reached the item to stop at";
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
#endif
  }

  std::size_t NewFiles() const {
    std::size_t n = 0;
    for (const auto& name : ArchiveFiles()) {
      if (name != "vintaro/vintaro.exe" && fs::exists(w.drive_c() / name) &&
          ReadFile((w.drive_c() / name).string()) == NewContent(name)) {
        ++n;
      }
    }
    return n;
  }

  test::TempDir scratch;
  PatchWorld w;
};

TEST_F(UnfinishedPatchTest, KilledExtractionLeavesAMarkerThatNamesTheArchive) {
  ClickKilledHalfWay();

  EXPECT_EQ(ReadFile(w.pos_file("vintaro.exe")), ReadFile(test::PosExeFixture("vintaro_300.exe")));
  EXPECT_EQ(NewFiles(), 0u);
  EXPECT_EQ(UnfinishedPatch(w.state.shared.app_dir), std::optional<std::string>("version300.zip"));
}

struct NextEntryCase {
  const char* name;
  bool right_button;
  std::vector<std::string> retrieved;  // what the entry fetches
};
void PrintTo(const NextEntryCase& c, std::ostream* os) { *os << c.name; }

class UnfinishedPatchNextTest : public UnfinishedPatchTest,
                                public ::testing::WithParamInterface<NextEntryCase> {};

// The executable already says 3.0.0, the version the server offers: only
// the marker tells that the rest of the POS is still old. Either entry
// offers the same archive again, says why, and finishes the job.
TEST_P(UnfinishedPatchNextTest, NextEntryOffersTheSameArchiveAgainAndFinishesIt) {
  ClickKilledHalfWay();
  // What an interrupted extraction can leave beside its targets (a file
  // staged under a temporary name, killed before its rename), and files of
  // the store's that only look alike.
  const fs::path pos = w.pos_folder();
  WriteFile((pos / ".qx0123456789ab.part").string(), "staged, never renamed");
  WriteFile((pos / "data" / ".qxfedcba987654.part").string(), "staged, never renamed");
  WriteFile((pos / ".qx0123456789AB.part").string(), "the store's");
  WriteFile((pos / "backup.part").string(), "the store's");
  w.ftp.ClearCommands();
  w.window.answers = {ModalResult::Yes};
  // The last check chose something else; the right-button entry still takes
  // the unfinished archive.
  w.state.update.install_archive = "patch295.zip";
  w.state.update.update_archive = "patch295.zip";

  const PatchEnd end =
      GetParam().right_button
          ? ApplyCheckedArchive(w.state, w.window, w.server, w.friday, test::EnglishMonth)
          : ApplyNewestUpdate(w.state, w.window, w.server, w.friday, test::EnglishMonth);

  EXPECT_EQ(end, PatchEnd::kComplete);
  EXPECT_EQ(w.Retrieved(), GetParam().retrieved);
  // No weekend warning and no version comparison stand in the way.
  EXPECT_EQ(w.Dialogs(), (std::vector<std::string>{kFinish, test::kAllOut, test::kComplete}));
  ASSERT_FALSE(w.PanelSteps().empty());
  EXPECT_EQ(w.PanelSteps().front(), kUnfinishedPanel);
  EXPECT_EQ(w.state.update.install_archive, "version300.zip");
  EXPECT_EQ(NewFiles(), ArchiveFiles().size() - 1);
  EXPECT_FALSE(UnfinishedPatch(w.state.shared.app_dir).has_value());
  EXPECT_FALSE(fs::exists(UnfinishedPatchMarker(w.state.shared.app_dir)));
  EXPECT_FALSE(fs::exists(pos / ".qx0123456789ab.part"));
  EXPECT_FALSE(fs::exists(pos / "data" / ".qxfedcba987654.part"));
  EXPECT_TRUE(fs::exists(pos / ".qx0123456789AB.part"));
  EXPECT_TRUE(fs::exists(pos / "backup.part"));

  // Whole again: the click after it finds the POS current.
  w.window = test::RecordingWindow();
  EXPECT_EQ(ApplyNewestUpdate(w.state, w.window, w.server, w.thursday, test::EnglishMonth),
            PatchEnd::kNoUpdate);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, UnfinishedPatchNextTest,
    ::testing::Values(NextEntryCase{"Click", false, {}},
                      NextEntryCase{"RightButton", true, {"version300.zip"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(UnfinishedPatchTest, DecliningLeavesTheMarkerForTheNextClick) {
  ClickKilledHalfWay();
  w.window.answers = {ModalResult::No};

  EXPECT_EQ(ApplyNewestUpdate(w.state, w.window, w.server, w.thursday, test::EnglishMonth),
            PatchEnd::kDeclined);

  EXPECT_EQ(w.Dialogs(), (std::vector<std::string>{kFinish}));
  EXPECT_EQ(UnfinishedPatch(w.state.shared.app_dir), std::optional<std::string>("version300.zip"));
}

// A marker that names no bare file is not one of ours: the click goes its
// usual way.
TEST_F(UnfinishedPatchTest, MarkerThatNamesNoArchiveIsIgnored) {
  fs::create_directories(w.update_folder());
  for (const char* text : {"", "\r\n", "../version300.zip\r\n", "c:\\x.zip", "update\\a.zip"}) {
    SCOPED_TRACE(text);
    WriteFile(UnfinishedPatchMarker(w.state.shared.app_dir), text);
    EXPECT_FALSE(UnfinishedPatch(w.state.shared.app_dir).has_value());
  }
  w.window.answers = {ModalResult::No};
  EXPECT_EQ(ApplyNewestUpdate(w.state, w.window, w.server, w.thursday, test::EnglishMonth),
            PatchEnd::kDeclined);
  EXPECT_EQ(w.Dialogs(), (std::vector<std::string>{test::kUpdateQuestion}));
}

}  // namespace
}  // namespace qx
