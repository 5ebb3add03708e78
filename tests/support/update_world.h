#pragma once
// What an update-check test stands on: the real FTP server with both
// accounts, the utility's folder, and a POS installation on a drive of the
// test's own, its executable a real PE with a chosen FileVersion.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "platform/path_text.h"
#include "support/ftp_server.h"
#include "support/recording_window.h"
#include "support/temp_dir.h"
#include "support/test_drive.h"
#include "update/self_update.h"
#include "update/update_server.h"

namespace qx::test {

inline std::string PosExeFixture(const std::string& name) {
  return std::string(QX_FIXTURE_DIR) + "/posexe/" + name;
}

// A build of the program that stands in for the utility in self-update
// tests ("old" 1.0.0, "new" 1.0.1, ...: tests/fixtures/selfupdate).
inline std::string SelfUpdateProbe(const std::string& build) {
#ifdef _WIN32
  return std::string(QX_FIXTURE_DIR) + "/selfupdate/probe_" + build + ".exe";
#else
  return std::string(QX_FIXTURE_DIR) + "/selfupdate/probe_" + build;
#endif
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
  UpdateWorld() : ftp(ProgramAccounts()) {
    std::filesystem::create_directories(pos_folder());

    state.shared.app_dir = app.dir_with_sep();
    state.shared.pos_exe_path = PosPath(drive.Path("vintaro\\vintaro.exe"));
    state.shared.pos_dir = PosPath(drive.Path("vintaro\\"));

    server.endpoint = {ftp.host(), ftp.port()};
    server.timeouts = ShortTimeouts();

    PublishFile("relnote.txt", "Release notes\r\nfull update\r\n");
    PublishFile("patchnote.txt", "Patch notes\npatch 295\n");
  }

  // The POS folder on this machine.
  std::filesystem::path pos_folder() const { return drive.root() / "vintaro"; }
  // A file of the POS folder, UTF-8.
  std::string pos_file(const std::string& name) const {
    return PathToUtf8(pos_folder() / PathFromUtf8(name));
  }

  void InstallPos(const std::string& fixture) {
    std::filesystem::copy_file(PosExeFixture(fixture), pos_folder() / "vintaro.exe",
                               std::filesystem::copy_options::overwrite_existing);
  }
  void PublishFile(const std::string& name, const std::string& content) {
    WriteFile(ftp.update_file(name), content);
  }
  void PublishManifest(int current, int party_stop) {
    PublishFile("version.ini", "[updates]\ncurrent=" + std::to_string(current) +
                                   "\nparty_stop=" + std::to_string(party_stop) + "\n");
  }

  // A self-update on this server for a utility of `own_version` in the
  // utility's folder; a restart is only counted.
  SelfUpdateSettings SelfUpdateSettingsFor(const std::string& own_version) {
    SelfUpdateSettings s;
    s.endpoint = server.endpoint;
    s.account = server.update_account;
    s.timeouts = server.timeouts;
    s.own_exe_path = app.file("qx_update");
    s.own_version = own_version;
    s.app_dir = app.dir_with_sep();
    s.log_file = app.file("update.log");
    s.restart = [this](const std::string&, const std::vector<std::string>&) { ++restarts; };
    return s;
  }

  // The names the server was asked to send, in order.
  std::vector<std::string> Retrieved() const {
    std::vector<std::string> out;
    for (const auto& line : ftp.CommandsNamed("RETR")) out.push_back(line.substr(line.rfind(' ') + 1));
    return out;
  }

  FtpServer ftp;
  TestDrive drive;  // the POS's drive
  TempDir app;
  int restarts = 0;
  AppState state;
  UpdateServer server;
  RecordingWindow window;
};

}  // namespace qx::test
