// The real executable on a desktop (Xvfb with a tray host) against the demo
// update server (demo/demo_ftp_server.py serving what demo/make_demo.py
// made), working a demo store's POS drive in a Wine prefix. The test reads
// the screen through the accessibility bus and answers the dialogs with
// real pointer clicks and key presses (xdotool), as an operator would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <exception>
#include <ostream>
#include <string>

#include "core/file_version_text.h"
#include "support/desktop_session.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "update/server_endpoint.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

constexpr const char* kCaption = "QX Updater ver ";
// A Thursday and a Saturday, for the weekend rule.
constexpr const char* kThursday = "2024-03-07 10:00:00";
constexpr const char* kSaturday = "2024-03-09 10:00:00";

// The demo's stores: the POS version and the store type.
struct Store {
  const char* folder;
  const char* pos_version;
  int sys_type;
};
constexpr Store kLiquor296{"liquor296", "2.9.6", 1};
constexpr Store kLiquor300{"liquor300", "3.0.0", 1};
constexpr Store kParty294{"party294", "2.9.4", 2};

class UpdateFlowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    try {
      desktop_ = new test::DesktopSession();
    } catch (const std::exception& e) {
      desktop_error_ = e.what();
    }
  }
  static void TearDownTestSuite() {
    delete desktop_;
    desktop_ = nullptr;
  }

  void SetUp() override {
    ASSERT_NE(desktop_, nullptr) << "no desktop: " << desktop_error_;
    ::chmod(runtime_.path().c_str(), 0700);
    // The utility in a folder of its own, as an installation has it.
    exe_ = app_.file("qx_update");
    fs::copy_file(QX_BINARY_DIR "/bin/qx_update", exe_);
    // The demo server, on what make_demo.py made.
    const std::string server_dir = Demo(kLiquor296) + "/server";
    server_ = std::make_unique<test::Process>(std::vector<std::string>{
        "/usr/bin/python3", QX_SOURCE_DIR "/demo/demo_ftp_server.py",
        "--update-root", server_dir + "/update", "--upload-root", server_dir + "/upload",
        "--port-file", work_.file("port"), "--log", work_.file("server.log"),
        "--update-user", UpdateAccount().user, "--upload-user", UploadAccount().user});
    ASSERT_TRUE(test::Eventually([&] { return fs::exists(work_.file("port")); }, seconds(15)))
        << "the demo server did not start";
    port_ = std::stoi(test::ReadFile(work_.file("port")));
  }

  void TearDown() override {
    if (qx_) {
      qx_->Kill(SIGTERM);
      if (!qx_->WaitExit(seconds(10))) qx_->Kill(SIGKILL);
      qx_.reset();
    }
    server_.reset();
  }

  // A fresh copy of the store's drive, then the utility on it; `date`
  // pretends another day (libfaketime), empty for today.
  void Start(const Store& store, const std::string& date = "") {
    fs::copy(Demo(store) + "/prefix", prefix(),
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    auto env = desktop_->Env();
    env["WINEPREFIX"] = prefix();
    env["QX_UPDATE_SERVER"] = "127.0.0.1:" + std::to_string(port_);
    env["XDG_RUNTIME_DIR"] = runtime_.path().string();
    // Qt's own allocations at exit are not this program's to answer for.
    std::string asan = "detect_leaks=0";
    if (!date.empty()) {
      env["LD_PRELOAD"] = FakeTimeLibrary();
      env["FAKETIME"] = "@" + date;
      env["FAKETIME_DONT_FAKE_MONOTONIC"] = "1";
      asan += ":verify_asan_link_order=0";
    }
    env["ASAN_OPTIONS"] = asan;
    qx_ = std::make_unique<test::Process>(std::vector<std::string>{exe_}, env);
  }

  static std::string FakeTimeLibrary() {
    for (const char* p : {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                          "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1"}) {
      if (fs::exists(p)) return p;
    }
    return "libfaketime.so.1";
  }

  std::string prefix() const { return work_.file("prefix"); }
  std::string pos_file(const std::string& name) const {
    return prefix() + "/drive_c/vintaro/" + name;
  }
  std::string server_file(const std::string& name) const {
    return Demo(kLiquor296) + "/server/update/" + name;
  }
  int pid() const { return qx_->pid(); }

  bool Shows(const std::string& role, const std::string& name, int wait_seconds = 30) {
    return desktop_->WaitFor(pid(), role, name, seconds(wait_seconds)).has_value();
  }
  // A message box: waits for its text, then clicks its button.
  void Answer(const std::string& text, const std::string& button) {
    ASSERT_TRUE(Shows("label", text, 60)) << "no box saying: " << text;
    ASSERT_TRUE(desktop_->Click(pid(), "push button", button, seconds(10)));
    ASSERT_TRUE(test::Eventually(
        [&] { return !desktop_->WaitFor(pid(), "label", text, seconds(0)); }, seconds(15)))
        << "the box saying \"" << text << "\" stayed";
  }
  bool WindowShown() const { return desktop_->WindowShown(kCaption); }
  bool WaitHidden() {
    return test::Eventually([&] { return !WindowShown(); }, seconds(30));
  }
  // Double-clicks the tray icon and waits for the window. As a person
  // would, not in the same instant the window went into the tray.
  void Restore() {
    struct timespec pause{1, 500 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    ASSERT_TRUE(desktop_->DoubleClickTrayIcon("qx_update"));
    ASSERT_TRUE(test::Eventually([&] { return WindowShown(); }, seconds(15)));
  }
  std::string StatusText() {
    // The message panel: the middle one of the status bar's three labels.
    const auto screen = desktop_->Screen(pid());
    int in_bar = -1;
    int seen = 0;
    for (const auto& e : screen) {
      if (e.role == "status bar") {
        in_bar = e.depth;
        seen = 0;
        continue;
      }
      if (in_bar >= 0 && e.depth <= in_bar) in_bar = -1;
      if (in_bar >= 0 && e.role == "label" && ++seen == 2) return e.name;
    }
    return "<no status bar>";
  }

  // What demo/make_demo.py made for a store (tests/fixtures/demo).
  static std::string Demo(const Store& store) {
    return std::string(QX_FIXTURE_DIR "/demo/") + store.folder;
  }

  static test::DesktopSession* desktop_;
  static std::string desktop_error_;
  test::TempDir app_, work_, runtime_;
  std::string exe_;
  std::unique_ptr<test::Process> server_;
  std::unique_ptr<test::Process> qx_;
  int port_ = 0;
};

test::DesktopSession* UpdateFlowTest::desktop_ = nullptr;
std::string UpdateFlowTest::desktop_error_;

TEST_F(UpdateFlowTest, StartUpWithTheCurrentVersionGoesToTheTrayAndSaysSo) {
  Start(kLiquor300);
  // The check writes the server's version into the POS folder; the window
  // it was shown in may go to the tray faster than a look at the screen.
  ASSERT_TRUE(test::Eventually(
      [&] {
        return fs::exists(pos_file("qxversion.ini")) &&
               test::ReadFile(pos_file("qxversion.ini")).find("webver=300") != std::string::npos;
      },
      seconds(30)));
  ASSERT_TRUE(WaitHidden()) << "the window stayed up although nothing is to be installed";
  EXPECT_TRUE(qx_->Running());

  Restore();
  EXPECT_TRUE(Shows("label", "Local Liquor Version 300 Web Version 300"));
  EXPECT_EQ(StatusText(), "You are running the current version");
}

TEST_F(UpdateFlowTest, StartUpWithAnOfferKeepsTheWindowUpWithTheNotes) {
  Start(kLiquor296);
  ASSERT_TRUE(Shows("label", "Patch is available Version 300", 60));
  EXPECT_TRUE(Shows("label", "Local Liquor Version 296 Web Version 300"));
  EXPECT_EQ(StatusText(), "Patch available Ver #300");
  Answer("Patch is available Version 300", "OK");
  // The window stays with the release notes of the full update.
  ASSERT_TRUE(WindowShown());
  bool notes = false;
  for (const auto& e : desktop_->Screen(pid())) {
    if (e.role == "text" && e.text.rfind("Vintaro POS - Release Notes", 0) == 0) notes = true;
  }
  EXPECT_TRUE(notes) << "the release notes are not shown";
  EXPECT_FALSE(fs::exists(app_.file("update"))) << "a check downloaded an archive";
}

TEST_F(UpdateFlowTest, ApplyPatchLandsTheArchiveInThePosFolderAndFadesToTheTray) {
  Start(kLiquor296, kThursday);
  Answer("Patch is available Version 300", "OK");
  ASSERT_TRUE(desktop_->Click(pid(), "push button", "Apply Patch", seconds(10)));
  Answer("Download is complete\\nApply the update now?", "Yes");
  Answer("Be sure ALL machines are out of Vintaro.", "OK");
  Answer("The Patch is complete", "OK");
  ASSERT_TRUE(WaitHidden()) << "the window did not fade into the tray";

  // The archive's files are in the POS folder, the archive in update/.
  EXPECT_EQ(GetFileVersionText(pos_file("vintaro.exe")), "3.0.0");
  EXPECT_TRUE(fs::exists(pos_file("readme300.txt")));
  EXPECT_EQ(test::ReadFile(app_.file("update/version300.zip")),
            test::ReadFile(server_file("version300.zip")));
  Restore();
  EXPECT_EQ(StatusText(), "The Update is complete");

  // The next check finds the store current.
  ASSERT_TRUE(desktop_->Click(pid(), "push button", "Check Only", seconds(10)));
  Answer("No update is available for your system at this time.", "OK");
  EXPECT_TRUE(WaitHidden());
}

// On a Saturday the operator is warned and asked for the support code.
struct WeekendCase {
  const char* name;
  const char* code;
  bool accepted;
};

void PrintTo(const WeekendCase& c, std::ostream* os) { *os << c.name; }

class WeekendRuleTest : public UpdateFlowTest,
                        public ::testing::WithParamInterface<WeekendCase> {};

TEST_P(WeekendRuleTest, TheOverrideCodeDecides) {
  const WeekendCase& c = GetParam();
  Start(kLiquor296, kSaturday);
  Answer("Patch is available Version 300", "OK");
  ASSERT_TRUE(desktop_->Click(pid(), "push button", "Apply Patch", seconds(10)));
  Answer("It is not advised to run updates on Friday, Saturday or Sunday.\\n"
         "If you have an override code you can download the update.",
         "OK");
  ASSERT_TRUE(Shows("label", "Enter the code you got from Vintaro POS support."));
  desktop_->Type(c.code);
  ASSERT_TRUE(desktop_->Click(pid(), "push button", "OK", seconds(10)));
  if (c.accepted) {
    // The code lets the command go on; No at the question installs nothing.
    Answer("Download is complete\\nApply the update now?", "No");
    EXPECT_TRUE(fs::exists(app_.file("update/version300.zip")));
    EXPECT_EQ(GetFileVersionText(pos_file("vintaro.exe")), "2.9.6");
    EXPECT_TRUE(WindowShown());
  } else {
    Answer("Sorry , that is not the right code.", "OK");
    EXPECT_TRUE(WaitHidden());
    EXPECT_FALSE(fs::exists(app_.file("update/version300.zip")));
    EXPECT_EQ(GetFileVersionText(pos_file("vintaro.exe")), "2.9.6");
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, WeekendRuleTest,
                         ::testing::Values(WeekendCase{"MasterCode", "QRT#7364", true},
                                           WeekendCase{"WrongCode", "1234567", false},
                                           WeekendCase{"MasterCodeInLowerCase", "qrt#7364",
                                                       false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(UpdateFlowTest, RightButtonOnApplyPatchInstallsThePatchArchiveAfresh) {
  // A Party/Smoke store below 2.9.5: the check chooses patch295.zip and,
  // the full update being beyond the store's ceiling, offers nothing.
  Start(kParty294, kThursday);
  ASSERT_TRUE(test::Eventually([&] { return WindowShown(); }, seconds(30)));
  ASSERT_TRUE(WaitHidden());
  Restore();
  EXPECT_TRUE(Shows("label", "Local Party/Smoke Version 294 Web Version 295"));

  ASSERT_TRUE(desktop_->Click(pid(), "push button", "Apply Patch", seconds(10), true));
  Answer("Download is complete\\nApply the patch now?", "Yes");
  Answer("Be sure ALL machines are out of Vintaro.", "OK");
  Answer("The Patch is complete", "OK");
  ASSERT_TRUE(WaitHidden());
  EXPECT_EQ(GetFileVersionText(pos_file("vintaro.exe")), "2.9.5");
  EXPECT_EQ(test::ReadFile(app_.file("update/patch295.zip")),
            test::ReadFile(server_file("patch295.zip")));
  EXPECT_FALSE(fs::exists(pos_file("readme300.txt")));
}

TEST_F(UpdateFlowTest, QuitAsksFirstAndNoKeepsTheUtilityInTheTray) {
  Start(kLiquor296);
  Answer("Patch is available Version 300", "OK");
  const std::string question =
      "Close QX Updater, Are you sure\\nYou will not be notified about updates!";

  ASSERT_TRUE(desktop_->Click(pid(), "push button", "Quit", seconds(10)));
  Answer(question, "No");
  EXPECT_TRUE(WaitHidden());
  EXPECT_TRUE(qx_->Running());

  Restore();
  ASSERT_TRUE(desktop_->Click(pid(), "push button", "Quit", seconds(10)));
  Answer(question, "Yes");
  const auto status = qx_->WaitExit(seconds(20));
  ASSERT_TRUE(status.has_value()) << "the utility did not end after Yes";
  EXPECT_EQ(*status, 0);
}

// The tutorial player is a module of its own beside the executable, opened
// when the first video plays: the start does not load the media framework;
// an installation with the module plays the video into the tutorial window,
// one without it says so in an error box and the window stays.
struct TutorialCase {
  const char* name;
  bool module_installed;
};

void PrintTo(const TutorialCase& c, std::ostream* os) { *os << c.name; }

class TutorialPlayerTest : public UpdateFlowTest,
                           public ::testing::WithParamInterface<TutorialCase> {
 protected:
  bool Mapped(const std::string& name) const {
    return test::ReadFile("/proc/" + std::to_string(pid()) + "/maps").find(name) !=
           std::string::npos;
  }
  // The text of a label showing now that starts with `start`, or "".
  std::string LabelStartingWith(const std::string& start) const {
    for (const auto& e : desktop_->Screen(pid())) {
      if (e.showing && e.role == "label" && e.name.rfind(start, 0) == 0) return e.name;
    }
    return "";
  }
  // The colour in the middle of the tutorial window's playback panel.
  struct Rgb {
    int r = -1, g = -1, b = -1;
  };
  Rgb PlaybackColour() const {
    const std::string hex = desktop_->Capture(
        "id=$(xdotool search --onlyvisible --name '^Tutorial$' | head -n1); "
        "[ -n \"$id\" ] && import -window \"$id\" -crop 1x1+357+377 -depth 8 txt:- | "
        "grep -o '#[0-9A-Fa-f]\\{6\\}' | head -n1");
    Rgb c;
    if (hex.size() >= 7) {
      c.r = std::stoi(hex.substr(1, 2), nullptr, 16);
      c.g = std::stoi(hex.substr(3, 2), nullptr, 16);
      c.b = std::stoi(hex.substr(5, 2), nullptr, 16);
    }
    return c;
  }
};

TEST_P(TutorialPlayerTest, ThePlayerModuleIsOpenedFromBesideTheExecutableAtTheFirstVideo) {
  const TutorialCase& c = GetParam();
  const std::string module = app_.file("qx_tutorial_player.so");
  if (c.module_installed) fs::copy_file(QX_BINARY_DIR "/bin/qx_tutorial_player.so", module);
  fs::copy_file(QX_FIXTURE_DIR "/video/red.wmv", app_.file("loadupdate.wmv"));
  Start(kLiquor300);
  ASSERT_TRUE(test::Eventually([&] { return WindowShown(); }, seconds(30)));
  ASSERT_TRUE(WaitHidden());
  for (const char* library : {"qx_tutorial_player", "libQt6Multimedia", "libpulse"}) {
    EXPECT_FALSE(Mapped(library)) << library << " is loaded before any video played";
  }

  Restore();
  ASSERT_TRUE(desktop_->Click(pid(), "push button", "Tutorial", seconds(10)));
  ASSERT_TRUE(desktop_->Click(pid(), "push button", "Loading the Updater", seconds(15)));
  if (c.module_installed) {
    Rgb seen;
    EXPECT_TRUE(test::Eventually(
        [&] {
          seen = PlaybackColour();
          return seen.r > 200 && seen.g < 60 && seen.b < 60;
        },
        seconds(60)))
        << "the panel shows " << seen.r << "," << seen.g << "," << seen.b << ", not the red video";
    EXPECT_TRUE(Mapped("qx_tutorial_player") && Mapped("libQt6Multimedia"));
    EXPECT_EQ(LabelStartingWith("The video player of the tutorial"), "");
  } else {
    std::string box;
    ASSERT_TRUE(test::Eventually(
        [&] {
          box = LabelStartingWith("The video player of the tutorial could not be loaded");
          return !box.empty();
        },
        seconds(30)));
    EXPECT_NE(box.find(module + ": the file is missing"), std::string::npos) << box;
    ASSERT_TRUE(desktop_->Click(pid(), "push button", "OK", seconds(10)));
    EXPECT_TRUE(Shows("push button", "Applying Updates", 10)) << "the tutorial window closed";
    EXPECT_FALSE(Mapped("libQt6Multimedia"));
  }
}

INSTANTIATE_TEST_SUITE_P(Installations, TutorialPlayerTest,
                         ::testing::Values(TutorialCase{"WithTheModule", true},
                                           TutorialCase{"WithoutTheModule", false}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace qx
