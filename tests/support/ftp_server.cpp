/*
 * Runs the Python FTP test server as a child process and deals with it only through files in its
 * temporary folder. The constructor passes the paths of the port file, command log, fault file and
 * transfer log, then waits until the port file appears. Tests inject faults by appending lines to
 * the fault file and read back commands and transfers by parsing the two logs. Under Windows the
 * server runs on the Linux side and stops when its input ends; elsewhere it is given this
 * process's pid and the destructor terminates it.
 */
#include "support/ftp_server.h"

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>
#endif

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qx::test {
namespace {


// Maps each fault to the word written for it in the fault file; the trailing return is reached
// only for a value outside the listed enumerators.
const char* FaultName(FtpFault fault) {
  switch (fault) {
    case FtpFault::kDropMidway: return "drop";
    case FtpFault::kShortWithSuccess: return "short";
    case FtpFault::kStallMidway: return "stall";
    case FtpFault::kTrickle: return "trickle";
    case FtpFault::kNoFinalReply: return "noreply";
    case FtpFault::kCrBeforeEveryLf: return "crcrlf";
    case FtpFault::kNoSize: return "nosize";
    case FtpFault::kNegativeSize: return "negsize";
    case FtpFault::kImpossibleSize: return "hugesize";
  }
  return "drop";
}

// Server-wide faults get their own words, written after the "*" that InjectFault uses instead of a
// file name.
const char* FaultName(FtpServerFault fault) {
  switch (fault) {
    case FtpServerFault::kSilentQuit: return "noquit";
    case FtpServerFault::kListingOf450: return "list450";
    case FtpServerFault::kListingOf450AfterData: return "list450late";
  }
  return "noquit";
}

}  // namespace

FtpServer::FtpServer(FtpServerAccounts accounts) : accounts_(std::move(accounts)) {
  update_root_ = dir_.path() / "update_account";
  upload_root_ = dir_.path() / "upload_account";
  // Both login folders exist before launch, so each account starts with an empty folder.
  std::filesystem::create_directories(update_root_);
  std::filesystem::create_directories(upload_root_);
  command_log_ = dir_.file("commands.log");
  fault_file_ = dir_.file("faults.txt");
  transfer_log_ = dir_.file("transfers.log");
  const std::string port_file = dir_.file("port");

  // Paths go through LinuxPath because under Wine the script runs on the Linux side and needs
  // paths in that form.
  std::vector<std::string> argv{
      "/usr/bin/python3", QX_FTP_SERVER_SCRIPT, "--port-file", LinuxPath(port_file),
      "--update-user", accounts_.update_user, "--update-password", accounts_.update_password,
      "--update-root", LinuxPath(update_root_),
      "--upload-user", accounts_.upload_user, "--upload-password", accounts_.upload_password,
      "--upload-root", LinuxPath(upload_root_),
      "--passive-ports", "41000-41999",
      "--command-log", LinuxPath(command_log_), "--fault-file", LinuxPath(fault_file_),
      "--transfer-log", LinuxPath(transfer_log_),
      "--log-file", LinuxPath(dir_.file("server.log"))};
  // The server ends with this program, crashed or not.
#ifdef _WIN32
  argv.push_back("--exit-at-end-of-input");
  process_ = std::make_unique<LinuxProgram>(argv);
#else
  argv.insert(argv.end(), {"--parent-pid", std::to_string(::getpid())});
  process_ = std::make_unique<Process>(argv);
#endif

  // The script writes the port once the server listens.
  const bool up = Eventually(
      [&] { return std::filesystem::exists(port_file) || !process_->Running(); },
      std::chrono::seconds(20));
  // Checked again because the wait may have ended on the process exiting rather than on the port
  // file.
  if (!up || !std::filesystem::exists(port_file)) {
    std::string log;
    try {
      // The server log may not exist yet; then the message simply has no log text.
      log = ReadFile(dir_.file("server.log"));
    } catch (const std::exception&) {
    }
    throw std::runtime_error("the test FTP server did not start (is python3-pyftpdlib installed?) " +
                             log);
  }
  // stoi throws if the port file holds no number.
  port_ = std::stoi(ReadFile(port_file));
}

FtpServer::~FtpServer() {
#ifdef _WIN32
  // Its input ends with the connection: the server stops.
  process_.reset();
#else
  if (process_) {
    process_->Kill(SIGTERM);
    // A server that ignores SIGTERM for 5 seconds is killed outright.
    if (!process_->WaitExit(std::chrono::seconds(5))) process_->Kill(SIGKILL);
    process_.reset();
  }
#endif
}

std::vector<std::string> FtpServer::Commands() const {
  std::vector<std::string> out;
  std::ifstream in(command_log_);
  std::string line;
  while (std::getline(in, line)) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> FtpServer::CommandsNamed(const std::string& command) const {
  std::vector<std::string> out;
  for (const auto& line : Commands()) {
    std::istringstream words(line);
    std::string user, cmd;
    // The first word is the user and the second the command name.
    words >> user >> cmd;
    if (cmd == command) out.push_back(line);
  }
  return out;
}

void FtpServer::ClearCommands() {
  // Opening a temporary stream with trunc empties the log while the file stays in place.
  std::ofstream(command_log_, std::ios::trunc);
}

void FtpServer::InjectFault(const std::string& remote_name, FtpFault fault) {
  std::ofstream out(fault_file_, std::ios::app);
  // Appended, so faults for the same or other names add up line by line.
  out << remote_name << ' ' << FaultName(fault) << '\n';
}

void FtpServer::InjectFault(FtpServerFault fault) {
  std::ofstream out(fault_file_, std::ios::app);
  out << "* " << FaultName(fault) << '\n';
}

std::vector<FtpTransfer> FtpServer::Transfers() const {
  std::vector<FtpTransfer> out;
  std::ifstream in(transfer_log_);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    FtpTransfer t;
    std::string state;
    // Lines that do not give all four fields are skipped; any state other than "complete" counts
    // as incomplete.
    if (words >> t.command >> t.name >> t.bytes >> state) {
      t.complete = state == "complete";
      out.push_back(t);
    }
  }
  return out;
}

void FtpServer::ClearFaults() {
  // Deleting the whole file drops every fault at once, server-wide ones included.
  std::filesystem::remove(fault_file_);
}

}  // namespace qx::test
