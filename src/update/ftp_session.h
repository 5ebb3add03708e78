#pragma once
// One FTP session with the update server, on libcurl: set the properties,
// Logon, any number of transfers, Logoff. The connection made by Logon is
// kept and reused by every transfer until Logoff.
//
// Every operation blocks until it is done; while it runs, the events are
// called often (at least every 50 ms, also while the server is silent), so
// a window can keep painting. A failure raises QxError with a text that says
// what was being done and why it failed. A dead or silent server ends an
// operation with an error after the time-outs below instead of hanging it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qx {

struct FtpTimeouts {
  // Connecting and logging on, each.
  std::chrono::milliseconds connect{20000};
  // Waiting for any answer of the server to a command.
  std::chrono::milliseconds response{30000};
  // A transfer that moves less than `low_speed_bytes` per second for this
  // long is given up.
  std::chrono::seconds no_progress{30};
  long low_speed_bytes = 1;
};

class FtpSession {
 public:
  // TransferMode values.
  static constexpr int kModeDefault = 0;
  static constexpr int kModeAscii = 1;
  static constexpr int kModeBinary = 2;

  FtpSession();
  ~FtpSession();
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // Properties, set before the operation that uses them.
  std::string RemoteHost;
  int RemotePort = 21;
  std::string User;
  std::string Password;
  int TransferMode = kModeDefault;  // 1 ASCII, 2 binary; 0 is binary too
  bool Passive = false;             // false: active mode (EPRT/PORT)
  bool Overwrite = true;            // Download may replace LocalFile; Upload may replace RemoteFile
  std::string LocalFile;            // a full path of this machine
  std::string RemoteFile;           // a bare name in the account's login folder
  FtpTimeouts Timeouts;

  // Events. ConnectionStatus: a short text ("Connecting", "Connected",
  // "Disconnected"). Transfer: bytes moved so far and the percentage of the
  // file (0 while the size is not known). KeepAlive: called often while an
  // operation blocks.
  std::function<void(const std::string& status)> OnConnectionStatus;
  std::function<void(std::int64_t bytes, int percent)> OnTransfer;
  std::function<void()> OnKeepAlive;

  // Connects to RemoteHost:RemotePort and logs in as User/Password.
  void Logon();
  // Fetches RemoteFile into LocalFile. The data goes to LocalFile + ".part"
  // and replaces LocalFile only once the transfer completed and, where the
  // server gave the file's size, the size matches; otherwise LocalFile is
  // left as it was and the partial file is removed.
  void Download();
  // Sends LocalFile to the server as RemoteFile.
  void Upload();
  // Asks the server for a listing of RemoteFile; the entries are not used.
  // Raises when the name is not there.
  void ListDirectory();
  // Ends the session. Does nothing when not logged on.
  void Logoff();

  bool LoggedOn() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The temporary name a download is written to before it is complete.
std::string PartialFileName(const std::string& local_file);

}  // namespace qx
