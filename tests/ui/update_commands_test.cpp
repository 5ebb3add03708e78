// The window's commands on the update layer, against a real FTP server.
#include "ui/update_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/ftp_server.h"
#include "support/recording_window.h"
#include "support/temp_dir.h"
#include "update/sha256.h"

namespace qx::ui {
namespace {

namespace fs = std::filesystem;

// Runs a real FtpServer that knows the update and upload accounts. The app folder's qx_update is a
// fixture executable, per the constructor's comment of version 2.9.5.
class UpdateCommandsTest : public ::testing::Test {
 protected:
  UpdateCommandsTest()
      : server_({UpdateAccount().user, UpdateAccount().password, UploadAccount().user,
                 UploadAccount().password}) {
    // A real executable standing in for the utility, of version 2.9.5.
    own_ = app_.file("qx_update");
    fs::copy_file(QX_FIXTURE_DIR "/posexe/vintaro_295.exe", own_);
    state_.shared.app_dir = app_.dir_with_sep();
  }

  // Puts a newer executable on the server, together with a qx_update.INF control file with CRLF
  // lines. The file names the offered version, the executable's file name, its byte size and its
  // SHA-256, computed from the same bytes.
  void OfferVersion(const std::string& version) {
    const std::string bytes = test::ReadFile(QX_FIXTURE_DIR "/posexe/vintaro_296.exe");
    test::WriteFile(server_.update_file("qx_update_new"), bytes);
    test::WriteFile(server_.update_file("qx_update.INF"),
                    "[WebUpdate]\r\nversion=" + version + "\r\nfile=qx_update_new\r\nsize=" +
                        std::to_string(bytes.size()) + "\r\nsha256=" + Sha256Hex(bytes) + "\r\n");
  }

  // Each call builds fresh commands aimed at the test server's host and port, with own_ as the
  // utility's own executable.
  UpdateCommands Commands() {
    return UpdateCommands({server_.host(), server_.port()}, own_, {"/DEBUG"});
  }

  test::FtpServer server_;
  test::TempDir app_;
  std::string own_;
  AppState state_;
  test::RecordingWindow window_;
};

// Before SetUpdateLog, NewVersionAvailable answers false without logging on, as the empty USER
// list shows. Afterwards it logs on and finds 2.9.6 above 2.9.5. A failure prints update.log.
TEST_F(UpdateCommandsTest, TheSelfUpdateIsAskedOnlyOnceItsLogIsSet) {
  OfferVersion("2.9.6");
  UpdateCommands commands = Commands();
  // Creation stopped before its third step: nothing is offered or asked.
  EXPECT_FALSE(commands.NewVersionAvailable(state_, window_));
  EXPECT_TRUE(server_.CommandsNamed("USER").empty());

  commands.SetUpdateLog(state_, window_);
  EXPECT_TRUE(commands.NewVersionAvailable(state_, window_)) << test::ReadFile(app_.file("update.log"));
  EXPECT_FALSE(server_.CommandsNamed("USER").empty());
  EXPECT_TRUE(fs::exists(app_.file("update.log")));
}

struct OfferCase {
  const char* what;
  const char* version;  // nullptr: no control file on the server
  bool newer;
};

// Worked cases: 2.9.6 against the own 2.9.5 is newer; 2.9.5 is equal and 2.9.4 older, so both give
// false; no control file also gives false.
TEST_F(UpdateCommandsTest, ANewerVersionOnlyWhenTheControlFileOffersOne) {
  const OfferCase cases[] = {{"newer", "2.9.6", true},
                             {"same", "2.9.5", false},
                             {"older", "2.9.4", false},
                             {"no control file", nullptr, false}};
  for (const OfferCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the previous case's control file first lets the last case run against a server
    // without one.
    fs::remove(server_.update_file("qx_update.INF"));
    if (c.version != nullptr) OfferVersion(c.version);
    UpdateCommands commands = Commands();
    commands.SetUpdateLog(state_, window_);
    EXPECT_EQ(commands.NewVersionAvailable(state_, window_), c.newer);
  }
}

// The POS folder holds the version 296 fixture as vintaro.exe, and version.ini offers current=300.
TEST_F(UpdateCommandsTest, TheCheckRunsAgainstTheGivenServer) {
  test::TempDir pos;
  fs::copy_file(QX_FIXTURE_DIR "/posexe/vintaro_296.exe", pos.file("vintaro.exe"));
  state_.shared.pos_exe_path = PosPath(pos.file("vintaro.exe"));
  state_.shared.pos_dir = PosPath(pos.dir_with_sep());
  state_.shared.sys_type = 1;
  state_.shared.xfer = true;
  test::WriteFile(server_.update_file("version.ini"), "[updates]\r\ncurrent=300\r\n");
  test::WriteFile(server_.update_file("relnote.txt"), "Release notes\r\n");
  test::WriteFile(server_.update_file("patchnote.txt"), "Patch notes\r\n");

  UpdateCommands commands = Commands();
  commands.SetUpdateLog(state_, window_);
  commands.CheckClick(state_, window_);
  // web_version_no comes from version.ini and local_version_no from the POS executable. The banner
  // caption reports both.
  EXPECT_EQ(state_.update.web_version_no, 300);
  EXPECT_EQ(state_.update.local_version_no, 296);
  EXPECT_EQ(window_.banner_caption, "Local Liquor Version 296 Web Version 300");
  // Only the release notes reach the window, although patchnote.txt is also on the server.
  EXPECT_EQ(window_.notes, (std::vector<std::string>{"Release notes"}));
}

}  // namespace
}  // namespace qx::ui
