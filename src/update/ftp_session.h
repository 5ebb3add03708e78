#pragma once
// One FTP session with the update server, on libcurl: set the properties,
// Logon, any number of transfers, Logoff. The connection made by Logon is
// kept and reused by every transfer until Logoff.
//
// Every operation blocks until it is done; while it runs, the events are
// called often (at least every 50 ms, also while the server is silent or
// holds back its final reply), so a window can keep painting, and
// `Cancelled` may end it at once. A failure raises QxError with a text that
// says what was being done and why it failed. A dead, silent or trickling
// server ends an operation with an error after the limits below instead of
// hanging it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qx {

struct FtpTimeouts {
  // Connecting and logging on, each.
  std::chrono::milliseconds connect{20000};
  // Waiting for any answer of the server to a command, and for its final
  // reply once the data of a transfer has all arrived.
  std::chrono::milliseconds response{30000};
  // The floor: once the data flows, a transfer that moves less than
  // `low_speed_bytes` per second over `no_progress` is given up. 1 KiB/s is
  // a fifth of what the slowest real line (a 56k modem) carries, so a line
  // to a store passes it easily even while it hiccups for a few seconds; a
  // stalled server trickling a few bytes a second stays far below it.
  // Besides, a transfer of a known size must end within twice `response`
  // plus the time its size takes at the floor, so a server that answers
  // every command just before the time-out cannot hold a command for ever.
  std::chrono::seconds no_progress{30};
  long low_speed_bytes = 1024;
  // Logoff waits this long for the answer to QUIT, then cuts the connection.
  std::chrono::milliseconds quit{2000};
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
  // Download: the most bytes the file may have. A larger file is refused
  // as soon as the server announces its size, or as soon as the bytes that
  // arrive pass the limit. Negative: no limit.
  std::int64_t SizeLimit = -1;
  FtpTimeouts Timeouts;

  // Events. ConnectionStatus: a short text ("Connecting", "Connected",
  // "Disconnected"). Transfer: bytes moved so far and the percentage of the
  // file (0 while the size is not known). KeepAlive: called often while an
  // operation blocks.
  std::function<void(const std::string& status)> OnConnectionStatus;
  std::function<void(std::int64_t bytes, int percent)> OnTransfer;
  std::function<void()> OnKeepAlive;
  // Asked as often as KeepAlive is called: true ends the running operation
  // within moments with an error ("cancelled"), the connection cut and a
  // partial download removed. Logoff cut short this way raises nothing.
  std::function<bool()> Cancelled;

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
  // Ends the session: QUIT, a short wait for its answer (Timeouts.quit),
  // then the connection is closed whatever the server did. Does nothing
  // when not logged on.
  void Logoff();

  bool LoggedOn() const;
  // Whether the last Download was of a size the server gave (in binary
  // mode, where the bytes must match it). Without it, a transfer cut short
  // with a reply of success cannot be told from a whole one here.
  bool SizeWasTold() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The temporary name a download is written to before it is complete.
std::string PartialFileName(const std::string& local_file);

}  // namespace qx
