// The real executable started as a new user would: once per path, the
// settings file created on the first start, the caption with its version;
// and ended by the session in the middle of a transfer.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "core/ini_file.h"
#include "support/ftp_server.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "update/server_endpoint.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;

class StartupTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display_ = new test::VirtualDisplay(); }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }

  void SetUp() override {
    // The utility in a folder of its own, as an installation would have it.
    exe_ = app_.file("qx_update");
    fs::copy_file(QX_BINARY_DIR "/bin/qx_update", exe_);
    // A POS drive in a Wine prefix, with the configuration table.
    fs::create_directories(prefix_.path() / "drive_c" / "vintaro");
    fs::create_directories(prefix_.path() / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix_.path() / "dosdevices" / "c:");
    const std::string table = (prefix_.path() / "drive_c" / "vintaro" / "config").string();
    ASSERT_EQ(std::system(("/usr/bin/python3 -c \"import dbf; t = dbf.Table('" + table +
                           "', 'sys_type N(2,0)', dbf_type='db3'); t.open(dbf.READ_WRITE); "
                           "t.append((1,)); t.close()\"").c_str()),
              0);
    ::chmod(runtime_.path().c_str(), 0700);
  }

  std::map<std::string, std::string> Env() const {
    return {{"DISPLAY", display_->name()},
            {"WINEPREFIX", prefix_.path().string()},
            {"XDG_RUNTIME_DIR", runtime_.path().string()},
            {"QX_UPDATE_SERVER", update_server_},
            {"QT_QPA_PLATFORM", "xcb"}};
  }

  std::unique_ptr<test::Process> Start() {
    return std::make_unique<test::Process>(std::vector<std::string>{exe_}, Env());
  }

  // Windows of the display whose title is the caption.
  int WindowCount() const {
    const std::string out = test::Capture("DISPLAY=" + display_->name() +
                                          " xdotool search --name '^QX Updater ver ' 2>/dev/null");
    return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
  }
  std::string FirstWindowName() const {
    return test::Capture("DISPLAY=" + display_->name() +
                         " xdotool search --name '^QX Updater ver ' getwindowname 2>/dev/null");
  }

  static test::VirtualDisplay* display_;
  test::TempDir app_, prefix_, runtime_;
  std::string exe_;
  std::string update_server_ = "127.0.0.1:1";  // nothing listens there
};

test::VirtualDisplay* StartupTest::display_ = nullptr;

TEST_F(StartupTest, FirstStartCreatesTheSettingsAndShowsTheVersionInTheCaption) {
  auto first = Start();
  ASSERT_TRUE(test::Eventually([&] { return WindowCount() == 1; }, seconds(20)));
  EXPECT_EQ(FirstWindowName(), std::string("QX Updater ver ") + QX_PROJECT_VERSION + "\n");

  const IniFile ini(app_.file("qx_update.ini"));
  EXPECT_EQ(ini.ReadString("vintaro", "path", "<missing>"), "c:\\vintaro\\vintaro.exe");
  EXPECT_EQ(ini.ReadString("vintaro", "data", "<missing>"), "0");
  EXPECT_EQ(ini.ReadString("vintaro", "xfer", "<missing>"), "<missing>");
  EXPECT_TRUE(first->Running());
}

TEST_F(StartupTest, ASecondStartHandsOverAndEnds) {
  auto first = Start();
  ASSERT_TRUE(test::Eventually([&] { return WindowCount() == 1; }, seconds(20)));
  auto second = Start();
  const auto status = second->WaitExit(seconds(15));
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, 0);
  EXPECT_TRUE(first->Running());
  EXPECT_EQ(WindowCount(), 1);
}

TEST_F(StartupTest, AKilledInstanceDoesNotBlockTheNextStart) {
  auto first = Start();
  ASSERT_TRUE(test::Eventually([&] { return WindowCount() == 1; }, seconds(20)));
  first->Kill(SIGKILL);
  ASSERT_TRUE(first->WaitExit(seconds(5)).has_value());
  ASSERT_TRUE(test::Eventually([&] { return WindowCount() == 0; }, seconds(5)));

  auto next = Start();
  EXPECT_TRUE(test::Eventually([&] { return WindowCount() == 1; }, seconds(20)));
  EXPECT_TRUE(next->Running());
}

TEST_F(StartupTest, SimultaneousStartsLeaveExactlyOneRunning) {
  auto a = Start();
  auto b = Start();
  auto c = Start();
  ASSERT_TRUE(test::Eventually([&] { return WindowCount() == 1; }, seconds(20)));
  // The refused ones end by themselves.
  EXPECT_TRUE(test::Eventually(
      [&] { return int(a->Running()) + int(b->Running()) + int(c->Running()) == 1; }, seconds(15)));
  EXPECT_EQ(WindowCount(), 1);
}

TEST_F(StartupTest, ACopyInAnotherFolderIsAnInstanceOfItsOwn) {
  test::TempDir other;
  const std::string other_exe = other.file("qx_update");
  fs::copy_file(exe_, other_exe);
  auto first = Start();
  ASSERT_TRUE(test::Eventually([&] { return WindowCount() == 1; }, seconds(20)));
  test::Process copy({other_exe}, Env());
  EXPECT_TRUE(test::Eventually([&] { return WindowCount() == 2; }, seconds(20)));
  EXPECT_TRUE(copy.Running());
}

// A log-off or shut-down (SIGTERM) while the start-up check is stuck in a
// transfer from a server that trickles: the utility ends within moments,
// by itself, and leaves no partial file behind.
TEST_F(StartupTest, SigtermEndsATransferFromATricklingServer) {
  test::FtpServer server({UpdateAccount().user, UpdateAccount().password, UploadAccount().user,
                          UploadAccount().password});
  // At 2 bytes a second these notes would take over an hour.
  test::WriteFile(server.update_file("relnote.txt"), std::string(8000, 'n') + "\r\n");
  test::WriteFile(server.update_file("patchnote.txt"), "Patch notes\r\n");
  test::WriteFile(server.update_file("version.ini"), "[updates]\r\ncurrent=300\r\n");
  server.InjectFault("relnote.txt", test::FtpFault::kTrickle);
  update_server_ = server.endpoint_text();

  auto utility = Start();
  const auto fetching_notes = [&] {
    for (const auto& line : server.CommandsNamed("RETR")) {
      if (line.find("relnote.txt") != std::string::npos) {
        return fs::exists(app_.file("relnote.txt.part"));
      }
    }
    return false;
  };
  ASSERT_TRUE(test::Eventually(fetching_notes, seconds(30)))
      << "the start-up check did not reach the notes";
  utility->Kill(SIGTERM);
  const auto status = utility->WaitExit(seconds(10));
  ASSERT_TRUE(status.has_value()) << "the utility did not end with the session";
  EXPECT_EQ(*status, 0);  // ended by itself, not by the signal
  EXPECT_FALSE(fs::exists(app_.file("relnote.txt.part")));
  EXPECT_FALSE(fs::exists(app_.file("relnote.txt")));
}

}  // namespace
}  // namespace qx
