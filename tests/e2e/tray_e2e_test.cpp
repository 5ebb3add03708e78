// The real executable on a virtual X display with a tray host (trayer),
// driven with xdotool: where the window shows, its trip to the tray and
// back, a second start, the quit question, SIGTERM, and the banner colours
// a real update check gives it. Screenshots go to <build>/screenshots.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/ini_file.h"
#include "support/ftp_server.h"
#include "support/held_port.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "update/server_endpoint.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
constexpr int kWidth = 667;
constexpr int kHeight = 670;
// No window manager runs, so the outer frame is the client area.
constexpr int kLeft = kScreenWidth - kWidth - 25;
constexpr int kTop = kScreenHeight - kHeight - 50;

struct Geometry {
  int x = -1, y = -1, width = 0, height = 0;
};

// One display and tray host per suite; with a window manager (openbox)
// when `kWindowManager` says so.
template <bool kWindowManager>
class E2eFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    display_ = new test::VirtualDisplay();
    if (kWindowManager) {
      manager_ = new test::Process({"openbox"}, {{"DISPLAY", display_->name()}});
      test::Eventually([] { return !Run("xprop -root _NET_SUPPORTING_WM_CHECK | grep window").empty(); },
                       seconds(10));
    }
    tray_ = new test::Process({"trayer", "--edge", "bottom", "--align", "right", "--widthtype",
                               "request", "--height", "24"},
                              {{"DISPLAY", display_->name()}});
    fs::create_directories(Shots());
  }
  static void TearDownTestSuite() {
    delete tray_;
    tray_ = nullptr;
    delete manager_;
    manager_ = nullptr;
    delete display_;
    display_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(test::Eventually([] { return !Run("xwininfo -root -tree | grep '\"panel\"'").empty(); },
                                 seconds(10)))
        << "trayer did not start";
    // Nothing left of an earlier test's utility on the display.
    ASSERT_TRUE(test::Eventually([] { return !TrayIcon() && Visible("^QX Updater").empty(); },
                                 seconds(10)));
    exe_ = app_.file("qx_update");
    fs::copy_file(QX_BINARY_DIR "/bin/qx_update", exe_);
    ::chmod(runtime_.path().c_str(), 0700);
    WritePos(1);
  }

  // The POS folder: its configuration table says which kind of store.
  void WritePos(int sys_type) {
    const std::string table = pos_.file("config");
    fs::remove(table + ".dbf");
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import dbf; t = dbf.Table('" + table +
                           "', 'sys_type N(2,0)', dbf_type='db3'); t.open(dbf.READ_WRITE); "
                           "t.append((" + std::to_string(sys_type) + ",)); t.close()\"")
                              .c_str()),
              0);
    test::WriteFile(app_.file("qx_update.ini"),
                    "[vintaro]\npath=" + pos_.file("vintaro.exe") + "\n");
  }

  // Against the held port unless a test names a server.
  std::unique_ptr<test::Process> Start(std::string server = "") {
    if (server.empty()) server = held_.endpoint();
    // libxkbcommon hands strndup a buffer without a terminator, which
    // strndup allows: the strict string check would stop the utility in
    // its first line.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string asan_options =
        std::string(asan != nullptr ? asan : "") + ":strict_string_checks=0";
    return std::make_unique<test::Process>(
        std::vector<std::string>{exe_},
        std::map<std::string, std::string>{{"DISPLAY", display_->name()},
                                           {"XDG_RUNTIME_DIR", runtime_.path().string()},
                                           {"QX_UPDATE_SERVER", server},
                                           {"QT_QPA_PLATFORM", "xcb"},
                                           {"ASAN_OPTIONS", asan_options}});
  }

  static std::string Run(const std::string& command) {
    return test::Capture("DISPLAY=" + display_->name() + " " + command + " 2>/dev/null");
  }

  // Visible windows whose title matches `pattern`.
  static std::vector<std::string> Visible(const std::string& pattern) {
    std::vector<std::string> ids;
    std::istringstream lines(Run("xdotool search --onlyvisible --name '" + pattern + "'"));
    for (std::string id; std::getline(lines, id);) {
      if (!id.empty()) ids.push_back(id);
    }
    return ids;
  }
  static bool MainWindowShown() { return Visible("^QX Updater ver ").size() == 1; }

  // Where the window's client area is on the screen (xwininfo; xdotool's
  // geometry counts a window manager's frame offset twice).
  static Geometry GeometryOf(const std::string& id) {
    Geometry g;
    std::istringstream lines(Run("xwininfo -id " + id));
    for (std::string line; std::getline(lines, line);) {
      const auto colon = line.find(':');
      if (colon == std::string::npos) continue;
      const std::string key = line.substr(0, colon);
      const int value = std::atoi(line.c_str() + colon + 1);
      if (key.find("Absolute upper-left X") != std::string::npos) g.x = value;
      if (key.find("Absolute upper-left Y") != std::string::npos) g.y = value;
      if (key == "  Width") g.width = value;
      if (key == "  Height") g.height = value;
    }
    return g;
  }

  // The utility's icon window, embedded in the tray host's panel.
  static std::optional<std::string> TrayIcon() {
    std::istringstream lines(Run("xwininfo -root -tree"));
    const std::regex icon(R"(^\s{8,}(0x[0-9a-f]+) "qx_update": \("qx_update" "qx_update"\)\s+(\d+)x(\d+))");
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_search(line, m, icon) && std::stoi(m[2]) > 1) return m[1].str();
    }
    return std::nullopt;
  }

  // Presses `key` in window `id`: the window takes the focus and the key goes
  // through the server as if typed, so its release is never lost (a key sent
  // to a window that closes on the press would stay down and repeat).
  static void PressKeyIn(const std::string& id, const std::string& key) {
    Run("xdotool windowfocus --sync " + id + " key " + key);
  }

  // Input that arrives while a command ends is dropped with what queued up
  // during it; an operator's next click comes later than that.
  static void Settle() { test::Eventually([] { return false; }, std::chrono::milliseconds(300)); }

  static fs::path Shots() { return fs::path(QX_BINARY_DIR) / "screenshots"; }
  static fs::path Screenshot(const std::string& name) {
    const fs::path file = Shots() / name;
    Run("import -window root '" + file.string() + "'");
    return file;
  }
  // "r,g,b" of a pixel of a screenshot.
  static std::string PixelOf(const fs::path& shot, int x, int y) {
    const std::string p = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
    return test::Capture("convert '" + shot.string() + "' -format '%[fx:int(255*" + p +
                         ".r+.5)],%[fx:int(255*" + p + ".g+.5)],%[fx:int(255*" + p +
                         ".b+.5)]' info: 2>/dev/null");
  }

  // left, right, top, bottom of the frame a window manager put around `id`.
  static std::vector<int> FrameExtents(const std::string& id) {
    std::vector<int> out;
    const std::string text = Run("xprop -id " + id + " _NET_FRAME_EXTENTS");
    const auto eq = text.find('=');
    if (eq == std::string::npos) return out;
    std::istringstream values(text.substr(eq + 1));
    for (std::string v; std::getline(values, v, ',');) out.push_back(std::atoi(v.c_str()));
    return out;
  }

  // The start-up check's server lets the log-on go; the check fails and
  // sends the window to the tray.
  // Right-clicks the tray icon and waits for its menu: one more window of
  // the utility's on the screen, and a moment for the menu to take the
  // keyboard (an operator's eye to find the entry takes longer).
  static bool OpenTrayMenu(const std::string& icon) {
    const std::size_t before = VisibleOfTheUtility();
    Run("xdotool mousemove --window " + icon + " 8 8 click 3");
    if (!test::Eventually([&] { return VisibleOfTheUtility() > before; }, seconds(10))) return false;
    Settle();
    return true;
  }
  static std::size_t VisibleOfTheUtility() {
    std::istringstream lines(Run("xdotool search --onlyvisible --classname qx_update"));
    std::size_t count = 0;
    for (std::string id; std::getline(lines, id);) count += id.empty() ? 0 : 1;
    return count;
  }

  bool CheckEndsInTheTray() {
    held_.Release();
    return test::Eventually([] { return !MainWindowShown(); }, seconds(30));
  }

  static test::VirtualDisplay* display_;
  static test::Process* manager_;
  static test::Process* tray_;
  test::TempDir app_, pos_, runtime_;
  test::HeldPort held_;
  std::string exe_;
};

template <bool W>
test::VirtualDisplay* E2eFixture<W>::display_ = nullptr;
template <bool W>
test::Process* E2eFixture<W>::manager_ = nullptr;
template <bool W>
test::Process* E2eFixture<W>::tray_ = nullptr;

using TrayE2eTest = E2eFixture<false>;
using WindowManagerE2eTest = E2eFixture<true>;

TEST_F(TrayE2eTest, ShowsAtTheLowerRightGoesToTheTrayAndADoubleClickBringsItBack) {
  auto utility = Start();
  ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(20)));
  const std::string id = Visible("^QX Updater ver ")[0];
  const Geometry shown = GeometryOf(id);
  EXPECT_EQ(shown.x, kLeft);
  EXPECT_EQ(shown.y, kTop);
  EXPECT_EQ(shown.width, kWidth);
  EXPECT_EQ(shown.height, kHeight);
  Screenshot("e2e_start.png");

  // The start-up check cannot log on and the window goes to the tray.
  ASSERT_TRUE(CheckEndsInTheTray());
  EXPECT_TRUE(utility->Running());
  std::optional<std::string> icon;
  ASSERT_TRUE(test::Eventually([&] { return (icon = TrayIcon()).has_value(); }, seconds(10)))
      << "no tray icon";
  Screenshot("e2e_in_tray.png");

  Run("xdotool mousemove --window " + *icon + " 8 8 click --repeat 2 --delay 60 1");
  ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(10)));
  const Geometry back = GeometryOf(Visible("^QX Updater ver ")[0]);
  EXPECT_EQ(back.x, kLeft);
  EXPECT_EQ(back.y, kTop);
  EXPECT_TRUE(utility->Running());
  // Painted in full again (its image is let go in the tray): the window's
  // face and the Check Only button, not an empty black image.
  std::string face, button;
  EXPECT_TRUE(test::Eventually(
      [&] {
        const fs::path shot = Screenshot("e2e_restored.png");
        face = PixelOf(shot, kLeft + 60, kTop + 100);
        button = PixelOf(shot, kLeft + 58, kTop + 401);
        return !face.empty() && face != "0,0,0" && !button.empty() && button != "0,0,0";
      },
      seconds(10)))
      << "window " << face << ", button " << button;
}

// The window system's answer to the trip to the tray can come after a quick
// double-click has brought the window back: the window must stay up.
TEST_F(TrayE2eTest, ADoubleClickRightAfterTheTripToTheTrayKeepsTheWindowUp) {
  auto utility = Start();
  ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(20)));
  std::optional<std::string> icon;
  ASSERT_TRUE(test::Eventually([&] { return (icon = TrayIcon()).has_value(); }, seconds(20)));
  ASSERT_TRUE(CheckEndsInTheTray());

  Run("xdotool mousemove --window " + *icon + " 8 8 click --repeat 2 --delay 60 1");
  ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(10)));
  // Nothing may take it back to the tray by itself.
  EXPECT_FALSE(test::Eventually([] { return !MainWindowShown(); }, seconds(3)))
      << "the window went back to the tray by itself";
  EXPECT_TRUE(utility->Running());
}

TEST_F(TrayE2eTest, ASecondStartRaisesTheWindowFromTheTray) {
  auto utility = Start();
  ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(20)));
  ASSERT_TRUE(CheckEndsInTheTray());

  auto second = Start();
  const auto status = second->WaitExit(seconds(20));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(10)));
  const Geometry g = GeometryOf(Visible("^QX Updater ver ")[0]);
  EXPECT_EQ(g.x, kLeft);
  EXPECT_EQ(g.y, kTop);
  EXPECT_TRUE(utility->Running());
}

TEST_F(TrayE2eTest, QuitFromTheTrayMenuAsksAtTheAnchorAndYesEnds) {
  auto utility = Start();
  ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(20)));
  ASSERT_TRUE(CheckEndsInTheTray());
  std::optional<std::string> icon;
  ASSERT_TRUE(test::Eventually([&] { return (icon = TrayIcon()).has_value(); }, seconds(10)));

  // The menu opens on a right-click; "q" chooses "&Quit".
  Settle();
  ASSERT_TRUE(OpenTrayMenu(*icon)) << "the tray menu did not open";
  Screenshot("e2e_tray_menu.png");
  Run("xdotool key q");

  std::vector<std::string> boxes;
  ASSERT_TRUE(test::Eventually([&] { return !(boxes = Visible("^QX Updater$")).empty(); },
                               seconds(10)))
      << "no question";
  // At the anchor of the hidden window: Left + 75, Top + Height div 2.
  const Geometry box = GeometryOf(boxes[0]);
  EXPECT_EQ(box.x, kLeft + 75);
  EXPECT_EQ(box.y, kTop + kHeight / 2);
  Screenshot("e2e_quit_question.png");

  PressKeyIn(boxes[0], "y");
  const auto status = utility->WaitExit(seconds(15));
  ASSERT_TRUE(status.has_value()) << "Yes did not end the utility";
  EXPECT_EQ(*status, 0);
}

TEST_F(TrayE2eTest, SigtermEndsWithoutTheQuestion) {
  auto utility = Start();
  ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(20)));
  utility->Kill(SIGTERM);
  const auto status = utility->WaitExit(seconds(15));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);  // ended by itself, not by the signal
  EXPECT_TRUE(Visible("^QX Updater$").empty());
}

struct BannerCase {
  const char* name;
  int sys_type;
  const char* pos_exe;
  int current;
  const char* colour;  // "r,g,b"
};

TEST_F(TrayE2eTest, ACheckThatOffersAnUpdateLeavesTheWindowUpInItsBannerColour) {
  const BannerCase cases[] = {{"liquor", 1, "vintaro_296.exe", 300, "166,202,240"},
                              {"party", 2, "vintaro_290.exe", 295, "255,255,0"}};
  for (const BannerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FtpAccount update = UpdateAccount();
    const FtpAccount upload = UploadAccount();
    test::FtpServer server({update.user, update.password, upload.user, upload.password});
    test::WriteFile(server.update_file("version.ini"),
                    "[updates]\ncurrent=" + std::to_string(c.current) + "\nparty_stop=295\n");
    test::WriteFile(server.update_file("relnote.txt"), "Release notes of the full update\r\n");
    test::WriteFile(server.update_file("patchnote.txt"), "Notes of the patch\r\n");
    WritePos(c.sys_type);
    fs::copy_file(std::string(QX_FIXTURE_DIR "/posexe/") + c.pos_exe, pos_.file("vintaro.exe"),
                  fs::copy_options::overwrite_existing);

    auto utility = Start(server.endpoint_text());
    ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(20)));
    // The offer comes in a box that closes itself; the window stays up.
    std::vector<std::string> boxes;
    ASSERT_TRUE(test::Eventually([&] { return !(boxes = Visible("^QX Updater$")).empty(); },
                                 seconds(30)))
        << "no offer";
    // The box can be on the screen before the window has repainted in the
    // store's colour (a busy machine): wait for the colour, not a moment.
    std::string banner, window;
    const auto coloured = [&] {
      const fs::path shot = Screenshot(std::string("e2e_banner_") + c.name + ".png");
      banner = PixelOf(shot, kLeft + 20, kTop + 20);    // the banner panel
      window = PixelOf(shot, kLeft + 60, kTop + 100);   // the window
      return banner == c.colour && window == c.colour;
    };
    EXPECT_TRUE(test::Eventually(coloured, seconds(10))) << "banner " << banner << ", window " << window;
    EXPECT_TRUE(MainWindowShown());
    EXPECT_EQ(IniFile(pos_.file("qxversion.ini")).ReadString("vintaro", "webver", ""),
              std::to_string(c.current));

    PressKeyIn(boxes[0], "Return");
    ASSERT_TRUE(test::Eventually([] { return Visible("^QX Updater$").empty(); }, seconds(10)));
    test::Eventually([] { return false; }, seconds(1));
    EXPECT_TRUE(MainWindowShown());  // still up with the offer
    utility->Kill(SIGTERM);
    EXPECT_TRUE(utility->WaitExit(seconds(15)).has_value());
  }
}

// A check made while the window is in the tray reports by balloon, which
// goes away by itself after 10 s.
TEST_F(TrayE2eTest, ACheckFromTheTrayMenuReportsByBalloon) {
  const FtpAccount update = UpdateAccount();
  const FtpAccount upload = UploadAccount();
  test::FtpServer server({update.user, update.password, upload.user, upload.password});
  test::WriteFile(server.update_file("version.ini"), "[updates]\ncurrent=300\n");
  test::WriteFile(server.update_file("relnote.txt"), "Release notes\r\n");
  test::WriteFile(server.update_file("patchnote.txt"), "Patch notes\r\n");
  fs::copy_file(QX_FIXTURE_DIR "/posexe/vintaro_300.exe", pos_.file("vintaro.exe"));

  auto utility = Start(server.endpoint_text());
  ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(20)));
  // Nothing to install: the quiet start-up check sends the window to the tray.
  ASSERT_TRUE(test::Eventually([] { return !MainWindowShown(); }, seconds(30)));
  std::optional<std::string> icon;
  ASSERT_TRUE(test::Eventually([&] { return (icon = TrayIcon()).has_value(); }, seconds(10)));
  const std::vector<std::string> before = Visible(".*");
  const std::size_t logons = server.CommandsNamed("USER").size();

  Settle();
  ASSERT_TRUE(OpenTrayMenu(*icon)) << "the tray menu did not open";
  Run("xdotool key c");  // "&Check Only"

  std::vector<std::string> added;
  ASSERT_TRUE(test::Eventually(
      [&] {
        added.clear();
        for (const std::string& id : Visible(".*")) {
          if (std::find(before.begin(), before.end(), id) == before.end()) added.push_back(id);
        }
        return !added.empty();
      },
      seconds(20)))
      << "no balloon";
  EXPECT_GT(server.CommandsNamed("USER").size(), logons);  // the check ran
  EXPECT_FALSE(MainWindowShown());                         // the window was not touched
  const Geometry balloon = GeometryOf(added[0]);
  EXPECT_GT(balloon.x + balloon.width, kScreenWidth / 2);  // by the tray
  EXPECT_GT(balloon.y + balloon.height, kScreenHeight / 2);
  Screenshot("e2e_balloon.png");
  EXPECT_TRUE(test::Eventually([&] { return Visible(".*").size() <= before.size(); }, seconds(20)))
      << "the balloon stayed";
}

// Under a window manager the outer frame is what is placed, the quit
// question opens at the anchor of the framed window, and the title bar's
// close (Alt+F4) and minimise only hide.
TEST_F(WindowManagerE2eTest, TheFramedWindowIsPlacedAndItsTitleBarBoxesHideIt) {
  auto utility = Start();
  ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(20)));
  const std::string id = Visible("^QX Updater ver ")[0];
  std::vector<int> frame;
  ASSERT_TRUE(test::Eventually([&] { return (frame = FrameExtents(id)).size() == 4; }, seconds(10)));
  const int outer_width = kWidth + frame[0] + frame[1];
  const int outer_height = kHeight + frame[2] + frame[3];
  const int outer_left = kScreenWidth - outer_width - 25;
  const int outer_top = kScreenHeight - outer_height - 50;
  ASSERT_TRUE(test::Eventually(
      [&] {
        const Geometry g = GeometryOf(id);
        return g.x == outer_left + frame[0] && g.y == outer_top + frame[2];
      },
      seconds(5)))
      << "client at " << GeometryOf(id).x << "," << GeometryOf(id).y;
  Screenshot("e2e_window_manager.png");

  ASSERT_TRUE(CheckEndsInTheTray());
  std::optional<std::string> icon;
  ASSERT_TRUE(test::Eventually([&] { return (icon = TrayIcon()).has_value(); }, seconds(10)));
  Settle();
  ASSERT_TRUE(OpenTrayMenu(*icon)) << "the tray menu did not open";
  Run("xdotool key q");
  std::vector<std::string> boxes;
  ASSERT_TRUE(test::Eventually([&] { return !(boxes = Visible("^QX Updater$")).empty(); },
                               seconds(10)));
  const std::vector<int> box_frame = FrameExtents(boxes[0]);
  ASSERT_EQ(box_frame.size(), 4u);
  const Geometry box = GeometryOf(boxes[0]);
  EXPECT_EQ(box.x - box_frame[0], outer_left + 75);
  EXPECT_EQ(box.y - box_frame[2], outer_top + outer_height / 2);
  PressKeyIn(boxes[0], "n");  // No: stays in the tray
  ASSERT_TRUE(test::Eventually([] { return Visible("^QX Updater").empty(); }, seconds(10)));
  EXPECT_TRUE(utility->Running());
  Settle();

  Run("xdotool mousemove --window " + *icon + " 8 8 click --repeat 2 --delay 60 1");
  ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(10)));
  Run("xdotool windowactivate --sync " + id + " key alt+F4");
  EXPECT_TRUE(test::Eventually([] { return !MainWindowShown(); }, seconds(10)));
  EXPECT_TRUE(Visible("^QX Updater$").empty());  // no question

  Settle();
  Run("xdotool mousemove --window " + *icon + " 8 8 click --repeat 2 --delay 60 1");
  ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(10)));
  Run("xdotool windowminimize " + id);
  EXPECT_TRUE(test::Eventually([] { return !MainWindowShown(); }, seconds(10)));
  EXPECT_TRUE(Visible("^QX Updater$").empty());
  EXPECT_TRUE(utility->Running());
}

// Under a window manager: the main window is not the operator's to move (a
// move the window manager makes, as for a drag of the title bar, ends with
// the window back at the lower right), and the settings dialog opens in the
// middle of the screen, not over the main window.
TEST_F(WindowManagerE2eTest, TheWindowStaysInItsPlaceAndTheSettingsOpenCentred) {
  const FtpAccount update = UpdateAccount();
  const FtpAccount upload = UploadAccount();
  test::FtpServer server({update.user, update.password, upload.user, upload.password});
  test::WriteFile(server.update_file("version.ini"), "[updates]\ncurrent=300\nparty_stop=295\n");
  test::WriteFile(server.update_file("relnote.txt"), "Release notes of the full update\r\n");
  test::WriteFile(server.update_file("patchnote.txt"), "Notes of the patch\r\n");
  fs::copy_file(std::string(QX_FIXTURE_DIR "/posexe/vintaro_296.exe"), pos_.file("vintaro.exe"),
                fs::copy_options::overwrite_existing);

  auto utility = Start(server.endpoint_text());
  ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(20)));
  const std::string id = Visible("^QX Updater ver ")[0];
  // The offer keeps the window up; its box goes first.
  std::vector<std::string> boxes;
  ASSERT_TRUE(test::Eventually([&] { return !(boxes = Visible("^QX Updater$")).empty(); },
                               seconds(30)))
      << "no offer";
  PressKeyIn(boxes[0], "Return");
  ASSERT_TRUE(test::Eventually([] { return Visible("^QX Updater$").empty(); }, seconds(10)));
  std::vector<int> frame;
  ASSERT_TRUE(test::Eventually([&] { return (frame = FrameExtents(id)).size() == 4; }, seconds(10)));
  const int outer_left = kScreenWidth - (kWidth + frame[0] + frame[1]) - 25;
  const int outer_top = kScreenHeight - (kHeight + frame[2] + frame[3]) - 50;
  const auto in_place = [&] {
    const Geometry g = GeometryOf(id);
    return g.x == outer_left + frame[0] && g.y == outer_top + frame[2];
  };
  ASSERT_TRUE(test::Eventually(in_place, seconds(10)));

  Run("xdotool windowmove " + id + " 100 80");
  EXPECT_TRUE(test::Eventually(in_place, seconds(10)))
      << "client at " << GeometryOf(id).x << "," << GeometryOf(id).y;

  Settle();
  Run("xdotool mousemove --window " + id + " 58 497 click 1");  // "&Settings"
  std::vector<std::string> dialogs;
  ASSERT_TRUE(test::Eventually([&] { return !(dialogs = Visible("^QX Update settings$")).empty(); },
                               seconds(10)));
  std::vector<int> dialog_frame;
  ASSERT_TRUE(test::Eventually(
      [&] { return (dialog_frame = FrameExtents(dialogs[0])).size() == 4; }, seconds(10)));
  const int dialog_width = 728 + dialog_frame[0] + dialog_frame[1];
  const int dialog_height = 159 + dialog_frame[2] + dialog_frame[3];
  const auto centred = [&] {
    const Geometry g = GeometryOf(dialogs[0]);
    const int left = g.x - dialog_frame[0];
    const int top = g.y - dialog_frame[2];
    return std::abs(left + dialog_width / 2 - kScreenWidth / 2) <= 1 &&
           std::abs(top + dialog_height / 2 - kScreenHeight / 2) <= 1;
  };
  EXPECT_TRUE(test::Eventually(centred, seconds(10)))
      << "dialog at " << GeometryOf(dialogs[0]).x << "," << GeometryOf(dialogs[0]).y;
  Screenshot("e2e_settings_centred.png");
  PressKeyIn(dialogs[0], "Escape");
  EXPECT_TRUE(test::Eventually([] { return Visible("^QX Update settings$").empty(); }, seconds(10)));
  utility->Kill(SIGTERM);
  EXPECT_TRUE(utility->WaitExit(seconds(15)).has_value());
}

// The window comes back every time it is asked for, whichever way it went
// to the tray (the close box, the minimise box) and whichever way it is
// asked back (the tray icon's double-click, a second start): about one
// restore in three once left it unmapped under a window manager.
TEST_F(WindowManagerE2eTest, TheWindowComesBackEveryTimeItIsAskedFor) {
  auto utility = Start();
  ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(20)));
  const std::string id = Visible("^QX Updater ver ")[0];
  ASSERT_TRUE(CheckEndsInTheTray());
  std::optional<std::string> icon;
  ASSERT_TRUE(test::Eventually([&] { return (icon = TrayIcon()).has_value(); }, seconds(10)));

  for (int round = 0; round < 20; ++round) {
    const bool by_double_click = round % 2 == 0;
    const bool by_close_box = round % 4 < 2;
    SCOPED_TRACE("round " + std::to_string(round) + (by_double_click ? ", double-click" : ", second start") +
                 " after the " +
                 (round == 0 ? "start-up check" : (round - 1) % 4 < 2 ? "close box" : "minimise box"));
    if (by_double_click) {
      Settle();
      Run("xdotool mousemove --window " + *icon + " 8 8 click --repeat 2 --delay 60 1");
    } else {
      auto second = Start();
      const auto status = second->WaitExit(seconds(20));
      ASSERT_TRUE(status.has_value());
      EXPECT_EQ(*status, 0);  // refused: the running one was asked instead
    }
    ASSERT_TRUE(test::Eventually(MainWindowShown, seconds(10)));
    if (by_close_box) {
      Run("xdotool windowactivate --sync " + id + " key alt+F4");
    } else {
      Run("xdotool windowminimize " + id);
    }
    ASSERT_TRUE(test::Eventually([] { return !MainWindowShown(); }, seconds(10)));
  }
  EXPECT_TRUE(Visible("^QX Updater$").empty());  // never a question
  EXPECT_TRUE(utility->Running());
}

}  // namespace
}  // namespace qx
