// The program side of bench/ftp_bench.py: one FTP job through the
// utility's own code, timed from outside by the script.
//   qx_ftp_bench download <host:port> <remote name> <local file>
//   qx_ftp_bench check <host:port> <app dir/> <pos exe path> [active]
// "active": the check's transfers in active mode (the `xfer` setting off).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

#include "core/app_state.h"
#include "core/window_port.h"
#include "update/ftp_session.h"
#include "update/server_endpoint.h"
#include "update/session_events.h"
#include "update/update_check.h"

namespace {

// A window that shows nothing and answers every box with OK.
class NullWindow : public qx::WindowPort {
 public:
  void ShowMessagePos(const std::string&) override {}
  qx::ModalResult MessageDlgPos(const std::string&, qx::MsgType, qx::MsgButtons) override {
    return qx::ModalResult::Ok;
  }
  void ShowMessage(const std::string&) override {}
  qx::ModalResult ShowSelfClosingMessage(const std::string&, qx::MsgType, qx::MsgButtons,
                                         std::chrono::milliseconds) override {
    return qx::ModalResult::Ok;
  }
  std::optional<std::string> InputBox(const std::string&, const std::string&,
                                      const std::string&) override {
    return std::nullopt;
  }
  // Errors reported through the window still reach the script, on stderr.
  void ShowError(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  // The panel text is kept so main can tell afterwards whether the check reached a final message.
  void SetMessagePanel(const std::string& text) override { panel_ = text; }
  std::string MessagePanel() const override { return panel_; }
  void SetConnectionPanel(const std::string&) override {}
  void SetProgress(int) override {}
  void SetProgressHint(const std::string&) override {}
  void SetBanner(const std::string&, qx::Rgb) override {}
  void ShowNotes(const std::vector<std::string>&) override {}
  void ShowTrayNotice(const std::string&) override {}
  void HideToTray() override {}
  bool IsMinimised() const override { return false; }
  void SetOpacity(int) override {}
  void Pause(int) override {}
  // The longest time the window would have gone without painting tells
  // whether a session ever held it inside the library.
  void KeepAlive() override {
    // The first call only records a start time; gaps count from the second call. For example,
    // calls at 0, 40 and 250 ms leave keepalives at 3 and longest_gap at 210 ms.
    const auto now = std::chrono::steady_clock::now();
    if (keepalives > 0) longest_gap = std::max(longest_gap, now - last_keepalive);
    last_keepalive = now;
    ++keepalives;
  }
  // Truncates to whole milliseconds, and is 0 when KeepAlive ran fewer than two times.
  long long LongestGapMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest_gap).count();
  }

  // Public so main can print the count and the gap after the job, whether it succeeded or threw.
  long keepalives = 0;
  std::chrono::steady_clock::time_point last_keepalive{};
  std::chrono::steady_clock::duration longest_gap{};

 private:
  std::string panel_;
};

}  // namespace

int main(int argc, char** argv) {
  // Download uses five arguments and check uses five or six; a sixth argument given to download is
  // accepted and ignored.
  if (argc != 5 && argc != 6) {
    std::fprintf(stderr, "usage: %s download|check host:port ...\n", argv[0]);
    return 2;
  }
  const std::string mode = argv[1];
  const auto endpoint = qx::ParseEndpoint(argv[2]);
  // Usage and endpoint errors exit with 2, while a job that fails exits with 1.
  if (!endpoint) {
    std::fprintf(stderr, "bad endpoint %s\n", argv[2]);
    return 2;
  }
  NullWindow window;
  try {
    if (mode == "download") {
      qx::FtpSession myftp;
      qx::ConnectMyftpEvents(myftp, window);
      myftp.RemoteHost = endpoint->host;
      myftp.RemotePort = endpoint->port;
      myftp.User = qx::UpdateAccount().user;
      myftp.Password = qx::UpdateAccount().password;
      myftp.TransferMode = qx::FtpSession::kModeBinary;
      myftp.Passive = true;
      // Logs on, makes one binary passive download, then logs off.
      myftp.Logon();
      myftp.LocalFile = argv[4];
      myftp.RemoteFile = argv[3];
      myftp.Download();
      myftp.Logoff();
    } else if (mode == "check") {
      qx::AppState state;
      state.shared.app_dir = argv[3];
      state.shared.pos_exe_path = argv[4];
      // Transfers stay passive unless the sixth argument is exactly "active".
      state.shared.xfer = !(argc == 6 && std::string(argv[5]) == "active");
      qx::UpdateContext context;
      context.endpoint = *endpoint;
      qx::check_butClick(state, window, context);
      // The check counts as finished only when it set a web version and left text in the panel;
      // otherwise the panel text, possibly empty, is reported.
      if (state.update.web_version_no == 0 || window.MessagePanel().empty()) {
        std::fprintf(stderr, "the check did not finish: %s\n", window.MessagePanel().c_str());
        return 1;
      }
    } else {
      // An unknown mode exits with 2 and prints nothing.
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    // The keepalive figures are printed on stderr even on failure, so a run that threw still shows
    // how long the window went unserviced.
    std::fprintf(stderr, "keepalives=%ld longest_gap_ms=%lld\n", window.keepalives,
                 window.LongestGapMs());
    return 1;
  }
  // On success the figures go to stdout for the script to read.
  std::printf("keepalives=%ld longest_gap_ms=%lld\n", window.keepalives, window.LongestGapMs());
  return 0;
}
