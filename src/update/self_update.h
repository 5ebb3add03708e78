#pragma once
// The utility's own update: whether the server offers a newer version
// (`webup.NewVersionAvailable`) and the wizard that installs it and
// restarts the utility (`webwiz.Execute`). The wizard here is headless: it
// reports its steps through a callback, and the window around it is the
// user interface's.
//
// The control file "qx_update.INF" on the customer-update account:
//   [WebUpdate]
//   version=1.0.1          dotted version of the new utility
//   file=qx_update         bare name of the new executable on the account
//   size=1234567           its size in bytes
//   sha256=<64 hex digits> its SHA-256
//   signature=<128 hex>    Ed25519 signature of the file by the vendor's key;
//                          required when the build carries a public key
//
// The new executable is fetched in passive mode into the utility's folder
// under a temporary name, checked against size, SHA-256 and the version
// written in the file itself, and only then put in place of the running one
// (which is kept beside it as "<name>.old"). The new program is started
// beside the running one, which waits until it shows its window; a program
// that ends first, cannot be started or stays silent is taken out again,
// the old one put back and restarted, and that version is not installed
// again. Every step goes to app_dir + "update.log" once the window's
// creation set the log. A missing or malformed control file, a failed
// transfer or a file that does not match changes nothing.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/instance_guard.h"
#include "update/ftp_session.h"
#include "update/self_update_progress.h"
#include "update/server_endpoint.h"
#include "update/update_log.h"
#include "update/update_server.h"

namespace qx {

inline constexpr const char* kSelfUpdateControlFile = "qx_update.INF";
inline constexpr const char* kSelfUpdateSignature = "WebUpdate";
// Beside the executable: the version that was installed and did not start,
// so that it is not fetched and started again and again.
inline constexpr const char* kFailedVersionFile = "qx_update.failed";

struct SelfUpdateOffer {
  std::string version;
  std::string file;
  std::int64_t size = 0;
  std::string sha256;     // lower case
  std::string signature;  // lower case; empty when the control file has none
};

// The offer in a control file, or the reason it is not usable.
struct ControlFileReading {
  std::optional<SelfUpdateOffer> offer;
  std::string error;
};
ControlFileReading ReadControlFile(const std::string& path);
// The same from the file's bytes.
ControlFileReading ParseControlFile(std::string_view bytes);

// A control file is a few lines; a larger one is not usable and is never
// read into memory whole.
inline constexpr std::size_t kControlFileSizeLimit = 64 * 1024;

// Dotted versions compared part by part as numbers (1.10 is newer than
// 1.9; a missing part counts as 0). nullopt when either is not digits
// separated by single dots.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

// Replaces the running process with `exe`, given `arguments` after the
// program name. Returns only by raising QxError, when that fails.
void RestartProcess(const std::string& exe, const std::vector<std::string>& arguments);

struct SelfUpdateSettings {
  ServerEndpoint endpoint;
  FtpAccount account;  // the customer-update account
  FtpTimeouts timeouts;
  std::string own_exe_path;  // the running executable, a path of this machine
  std::string own_version;   // its FileVersion text
  // The vendor's Ed25519 public key (hex). With one, only a file signed
  // with its secret key is installed; empty, a signature is not asked for.
  std::string public_key;
  // Its folder, with the trailing separator: where the control file and the
  // new executable go.
  std::string app_dir;
  // The log file; empty (no log) until the main window's creation sets it
  // (SelfUpdater::SetUpdateLog), which an error during creation skips.
  std::string log_file;
  std::vector<std::string> arguments;  // the parameters it was started with
  // How a program is started in place of this one: the old version put
  // back, or, without a guard, the new version. Tests replace it.
  std::function<void(const std::string& exe, const std::vector<std::string>& arguments)> restart =
      RestartProcess;
  // This process's single-instance guard. With it, the new version is
  // started beside this process and must confirm through the guard that
  // its window shows; without it, `restart` replaces this process unchecked.
  platform::InstanceGuard* guard = nullptr;
  // How long the new version has to show its window: a store PC under load
  // takes seconds, a program that hangs never does.
  std::chrono::milliseconds start_confirmation{60000};
  // Ends this process once the new version has taken over.
  std::function<void()> end_process;
};

// What the entry sequence gives its self-update: the server, account and
// time-outs of `server`, the running executable with the FileVersion read
// from it and its folder, the public key of the build, and the parameters
// to restart with. No log yet.
SelfUpdateSettings MakeSelfUpdateSettings(const UpdateServer& server,
                                          const std::string& own_exe_path,
                                          const std::vector<std::string>& arguments);

struct WizardResult {
  bool installed = false;
  bool handed_over = false;  // the new version runs and this process ends
  std::string message;  // what happened, for the wizard's window
};

// The one self-update of the utility: `webup` asks, `webwiz` installs.
class SelfUpdater {
 public:
  // `webwiz` is the window the wizard shows its steps in.
  SelfUpdater(SelfUpdateSettings settings, SelfUpdateProgress& webwiz);

  // The main window's creation, once the settings are read: each step from
  // now on goes to app_dir + "update.log". Without it the update works the
  // same, unlogged.
  void SetUpdateLog(const std::string& app_dir);

  // Fetches the control file into app_dir and compares its version with the
  // running one. False when the server cannot be reached or the file is
  // missing or malformed (each logged). The working folder is not changed.
  bool NewVersionAvailable();

  // The wizard: Install with each step shown in its window, then, when the
  // utility was not restarted, what happened.
  void RunWizard();

  // Makes the utility's folder the working folder, then fetches, checks and
  // installs the offered version and restarts it. `progress` gets each step
  // with a percentage. Without an offer from NewVersionAvailable it asks the
  // server first. Returns only when the restart did not happen.
  WizardResult Install(const std::function<void(const std::string& step, int percent)>& progress);

  const std::optional<SelfUpdateOffer>& offer() const { return offer_; }

 private:
  void Prepare(FtpSession& session);
  // Starts the installed new version beside this process and waits for it.
  WizardResult HandOver(const SelfUpdateOffer& offer, const std::string& aside);
  // The new version did not start: it goes, the old one comes back and is
  // restarted.
  WizardResult PutBack(const SelfUpdateOffer& offer, const std::string& aside,
                       const std::string& why, bool restart);
  std::string FailedVersionPath() const;
  // The executable and its arguments, as the log shows them.
  std::string CommandLine() const;
  // Starts the installed executable in place of this process (`restart`);
  // returns only when that failed, with why.
  std::optional<std::string> Restart();
  void Step(const std::string& text, int percent);

  SelfUpdateSettings settings_;
  SelfUpdateProgress& webwiz_;
  UpdateLog log_;
  std::optional<SelfUpdateOffer> offer_;
  std::function<void(const std::string& step, int percent)> progress_;  // of the running Install
};

}  // namespace qx
