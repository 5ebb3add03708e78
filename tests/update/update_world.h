#pragma once
// What an update-check test stands on: the real FTP server with both
// accounts, the utility's folder, and a POS installation on drive c: of a
// temporary Wine prefix, its executable a real PE with a chosen FileVersion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/app_state.h"
#include "support/ftp_server.h"
#include "support/recording_window.h"
#include "support/temp_dir.h"
#include "update/update_context.h"

namespace qx::test {

inline std::string PosExeFixture(const std::string& name) {
  return std::string(QX_FIXTURE_DIR) + "/posexe/" + name;
}

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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
  UpdateWorld()
      : server(ProgramAccounts()),
        wine_(),
        wineprefix_("WINEPREFIX", wine_.path().string()) {
    std::filesystem::create_directories(wine_.path() / "drive_c" / "vintaro");
    std::filesystem::create_directories(wine_.path() / "dosdevices");
    std::filesystem::create_symlink("../drive_c", wine_.path() / "dosdevices" / "c:");

    state.shared.app_dir = app.dir_with_sep();
    state.shared.pos_exe_path = PosPath("c:\\vintaro\\vintaro.exe");
    state.shared.pos_dir = PosPath("c:\\vintaro\\");

    context.endpoint = {server.host(), server.port()};
    context.timeouts = ShortTimeouts();

    PublishFile("relnote.txt", "Release notes\r\nfull update\r\n");
    PublishFile("patchnote.txt", "Patch notes\npatch 295\n");
  }

  // The POS folder on this machine.
  std::filesystem::path pos_folder() const { return wine_.path() / "drive_c" / "vintaro"; }
  std::string pos_file(const std::string& name) const { return (pos_folder() / name).string(); }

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
  TempDir app;
  AppState state;
  UpdateContext context;
  RecordingWindow window;

 private:
  TempDir wine_;
  ScopedEnv wineprefix_;
};

}  // namespace qx::test
