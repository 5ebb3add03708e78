#pragma once
// What an update-check test stands on: the real FTP server with both
// accounts, the utility's folder, and a POS installation on a drive of the
// test's own, its executable a real PE with a chosen FileVersion.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/app_state.h"
#include "support/ftp_server.h"
#include "support/recording_window.h"
#include "support/temp_dir.h"
#include "support/test_drive.h"
#include "update/update_context.h"

namespace qx::test {

inline std::string PosExeFixture(const std::string& name) {
  return std::string(QX_FIXTURE_DIR) + "/posexe/" + name;
}

inline FtpServerAccounts ProgramAccounts() {
  return {UpdateAccount().user, UpdateAccount().password, UploadAccount().user,
          UploadAccount().password};
}

// Time-outs short enough that a test of a silent server ends soon.
inline FtpTimeouts ShortTimeouts() {
  FtpTimeouts t;
  t.connect = std::chrono::milliseconds(4000);
  t.response = std::chrono::milliseconds(4000);
  t.no_progress = std::chrono::seconds(2);
  return t;
}

class UpdateWorld {
 public:
  UpdateWorld() : server(ProgramAccounts()) {
    std::filesystem::create_directories(pos_folder());

    state.shared.app_dir = app.dir_with_sep();
    state.shared.pos_exe_path = drive.Path("vintaro\\vintaro.exe");
    state.shared.pos_dir = drive.Path("vintaro\\");

    context.endpoint = {server.host(), server.port()};
    context.timeouts = ShortTimeouts();

    PublishFile("relnote.txt", "Release notes\r\nfull update\r\n");
    PublishFile("patchnote.txt", "Patch notes\npatch 295\n");
  }

  // The POS folder on this machine.
  std::filesystem::path pos_folder() const { return drive.root() / "vintaro"; }
  // A file of the POS folder, UTF-8.
  std::string pos_file(const std::string& name) const {
    return PathToUtf8(pos_folder() / Utf8ToPath(name));
  }

  void InstallPos(const std::string& fixture) {
    std::filesystem::copy_file(PosExeFixture(fixture), pos_folder() / "vintaro.exe",
                               std::filesystem::copy_options::overwrite_existing);
  }
  void PublishFile(const std::string& name, const std::string& content) {
    WriteFile(server.update_file(name), content);
  }
  void PublishManifest(int current, int party_stop) {
    PublishFile("version.ini", "[updates]\ncurrent=" + std::to_string(current) +
                                   "\nparty_stop=" + std::to_string(party_stop) + "\n");
  }

  FtpServer server;
  TestDrive drive;  // the POS's drive
  TempDir app;
  AppState state;
  UpdateContext context;
  RecordingWindow window;
};

}  // namespace qx::test
