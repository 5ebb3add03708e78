#pragma once
// A real FTP server on 127.0.0.1 for the tests: pyftpdlib run by
// /usr/bin/python3 with tests/support/ftp_server.py, on a port the system
// picks, with the two accounts of the update server, each in its own folder
// under a fresh temporary folder. Started by the constructor (which waits
// until it accepts connections), stopped by the destructor. A Windows suite
// under Wine starts the same server on the Linux side.
//
//   qx::test::FtpServer server({UpdateAccount().user, UpdateAccount().password,
//                               UploadAccount().user, UploadAccount().password});
//   qx::test::WriteFile(server.update_file("version.ini"), "[updates]\ncurrent=300\n");
//   ... connect to server.host() : server.port() (or server.endpoint_text()) ...
//   EXPECT_EQ(qx::test::ReadFile(server.upload_file("BD1.DBF")), ...);
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "support/linux_program.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace qx::test {

struct FtpServerAccounts {
  std::string update_user;      // customer-update account: list and read
  std::string update_password;
  std::string upload_user;      // data-upload account: list, read and store
  std::string upload_password;
};

// How a download of one remote name goes wrong (see ftp_server.py).
enum class FtpFault {
  kDropMidway,        // half the file, then the data connection is closed; reply 426
  kShortWithSuccess,  // half the file, then closed; reply 226 as if complete
  kStallMidway,       // half the file, then nothing while the connection stays open
  kTrickle,           // the whole file at 2 bytes per second
  kNoFinalReply,      // the whole file, but the final reply (226) never comes
  kCrBeforeEveryLf,   // ASCII mode: a CR put before every LF, so CRLF arrives as CR CR LF
  kNoSize,            // SIZE is refused: the client does not learn the size
  kNegativeSize,      // SIZE is answered "213 -5"
  kImpossibleSize,    // SIZE is answered with a size no file has
};

// How the whole server misbehaves.
enum class FtpServerFault {
  kSilentQuit,             // QUIT is never answered; the connection stays open
  kListingOf450,           // a listing of a missing name is answered 450 instead of 550
  kListingOf450AfterData,  // ... 450 after an empty listing on a data connection
};

// One transfer the server ended: "RETR", the bare name, the bytes it sent
// (or received), and whether it counted the transfer as complete.
struct FtpTransfer {
  std::string command;
  std::string name;
  long long bytes = 0;
  bool complete = false;
};

class FtpServer {
 public:
  explicit FtpServer(FtpServerAccounts accounts);
  ~FtpServer();  // stops the server and removes its folders
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  std::string host() const { return "127.0.0.1"; }
  int port() const { return port_; }
  std::string endpoint_text() const { return host() + ":" + std::to_string(port_); }  // "host:port"
  const FtpServerAccounts& accounts() const { return accounts_; }

  // Login folders of the two accounts; files put there are what the
  // account sees, files uploaded appear there.
  const std::filesystem::path& update_root() const { return update_root_; }
  const std::filesystem::path& upload_root() const { return upload_root_; }
  // UTF-8, as `name` is.
  std::string update_file(const std::string& name) const {
    return PathToUtf8(update_root_ / PathFromUtf8(name));
  }
  std::string upload_file(const std::string& name) const {
    return PathToUtf8(upload_root_ / PathFromUtf8(name));
  }

  // Every command received so far, in order, as "<user> <COMMAND> <argument>"
  // ("-" before a user is known; the password shows as ******).
  std::vector<std::string> Commands() const;
  // The commands whose COMMAND is `command` (e.g. "USER", "EPSV").
  std::vector<std::string> CommandsNamed(const std::string& command) const;
  void ClearCommands();

  // Make every later download of `remote_name` fail as `fault` says; faults
  // add up (a size fault with a cut transfer).
  void InjectFault(const std::string& remote_name, FtpFault fault);
  void InjectFault(FtpServerFault fault);
  void ClearFaults();

  // Every transfer the server has ended so far, in order.
  std::vector<FtpTransfer> Transfers() const;

 private:
  FtpServerAccounts accounts_;
  TempDir dir_;
  std::filesystem::path update_root_;
  std::filesystem::path upload_root_;
  std::string command_log_;
  std::string fault_file_;
  std::string transfer_log_;
#ifdef _WIN32
  std::unique_ptr<LinuxProgram> process_;  // under Wine, on the Linux side
#else
  std::unique_ptr<Process> process_;
#endif
  int port_ = 0;
};

}  // namespace qx::test
