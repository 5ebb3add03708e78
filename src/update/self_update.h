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
//
// The new executable is fetched in passive mode into the utility's folder
// under a temporary name, checked against size and SHA-256, and only then
// put in place of the running one (which is kept beside it as "<name>.old").
// Every step goes to app_dir + "update.log". A missing or malformed control
// file, a failed transfer or a file that does not match changes nothing.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app_state.h"
#include "update/ftp_session.h"
#include "update/server_endpoint.h"
#include "update/update_context.h"
#include "update/update_log.h"

namespace qx {

inline constexpr const char* kSelfUpdateControlFile = "qx_update.INF";
inline constexpr const char* kSelfUpdateSignature = "WebUpdate";

struct SelfUpdateOffer {
  std::string version;
  std::string file;
  std::int64_t size = 0;
  std::string sha256;  // lower case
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
  std::string app_dir;       // its folder, with the trailing separator
  std::vector<std::string> arguments;  // the parameters it was started with
  // How the updated utility is started; tests replace it.
  std::function<void(const std::string& exe, const std::vector<std::string>& arguments)> restart =
      RestartProcess;
  // Called often while a transfer blocks; `cancelled` true ends it.
  std::function<void()> keep_alive;
  std::function<bool()> cancelled;
};

// What the main window gives its self-update: the server, account and
// time-outs of `context`, the running executable with the FileVersion read
// from it, app_dir, and the parameters to restart with.
SelfUpdateSettings MakeSelfUpdateSettings(const SharedState& shared, const UpdateContext& context,
                                          const std::string& own_exe_path,
                                          const std::vector<std::string>& arguments);

struct WizardResult {
  bool installed = false;
  std::string message;  // what happened, for the wizard's window
};

class SelfUpdater {
 public:
  explicit SelfUpdater(SelfUpdateSettings settings);

  // Fetches the control file into app_dir and compares its version with the
  // running one. False when the server cannot be reached or the file is
  // missing or malformed (each logged). The working folder is not changed.
  bool NewVersionAvailable();

  // Makes the utility's folder the working folder, then fetches, checks and
  // installs the offered version and restarts it. `progress` gets each step
  // with a percentage. Without an offer from NewVersionAvailable it asks the
  // server first. Returns only when the restart did not happen.
  WizardResult Execute(const std::function<void(const std::string& step, int percent)>& progress);

  const std::optional<SelfUpdateOffer>& offer() const { return offer_; }
  const UpdateLog& log() const { return log_; }

 private:
  void Prepare(FtpSession& session) const;

  SelfUpdateSettings settings_;
  UpdateLog log_;
  std::optional<SelfUpdateOffer> offer_;
};

}  // namespace qx
