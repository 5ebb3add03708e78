// FtpSession against a real FTP server: both data-connection modes, one
// logon for several transfers, progress events, and every way a transfer
// can go wrong without leaving a partial file under the final name.
#ifdef _WIN32
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "platform/path_text.h"
#include "platform/qx_error.h"
#include "support/update_world.h"
#include "support/wine.h"
#include "update/ftp_session.h"
#include "update/session_events.h"

namespace qx {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;

// A port on 127.0.0.1 that takes connections into its backlog and never
// says a word.
class SilentListener {
 public:
  SilentListener() {
#ifdef _WIN32
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
#endif
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
#ifdef _WIN32
    int len = sizeof addr;
#else
    socklen_t len = sizeof addr;
#endif
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::listen(socket_, 4) == 0 &&
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
      port_ = ntohs(addr.sin_port);
    }
  }
  ~SilentListener() {
#ifdef _WIN32
    ::closesocket(socket_);
#else
    ::close(socket_);
#endif
  }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  int port() const { return port_; }  // 0: no port could be had

 private:
#ifdef _WIN32
  SOCKET socket_;
#else
  int socket_;
#endif
  int port_ = 0;
};

std::string RandomBytes(std::size_t n, unsigned stream) {
  std::mt19937 gen(stream);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xff);
  return s;
}

class FtpSessionTest : public ::testing::Test {
 protected:
  FtpSessionTest() : server(test::ProgramAccounts()) {}

  // A session set up the way the commands open one.
  void Open(FtpSession& s, int mode, bool passive, const FtpAccount& account = UpdateAccount()) {
    s.RemoteHost = server.host();
    s.RemotePort = server.port();
    s.User = account.user;
    s.Password = account.password;
    s.TransferMode = mode;
    s.Passive = passive;
    s.Timeouts = test::ShortTimeouts();
  }

  std::string Download(FtpSession& s, const std::string& name) {
    s.LocalFile = local.file(name);
    s.RemoteFile = name;
    s.Download();
    return test::ReadFile(local.file(name));
  }

  // The text of the error that a download of `name` raises; empty when the
  // download succeeds.
  std::string FailedDownload(FtpSession& s, const std::string& name) {
    s.LocalFile = local.file(name);
    s.RemoteFile = name;
    try {
      s.Download();
    } catch (const QxError& e) {
      return e.what();
    }
    return {};
  }

  test::FtpServer server;
  test::TempDir local;
};

// Passive follows `xfer`; active mode uses EPRT. Both carry downloads and
// uploads, binary bytes unchanged.
TEST_F(FtpSessionTest, PassiveAndActiveModesCarryTransfers) {
  const std::string payload = RandomBytes(300000, 7) + "\r\n\r\r\n";
  test::WriteFile(server.update_file("data.bin"), payload);
  for (const bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    server.ClearCommands();
    FtpSession s;
    Open(s, FtpSession::kModeBinary, passive);
    s.Logon();
    EXPECT_EQ(Download(s, "data.bin"), payload);
    s.Logoff();

    FtpSession up;
    Open(up, FtpSession::kModeBinary, passive, UploadAccount());
    test::WriteFile(local.file("BD1.DBF"), payload);
    up.LocalFile = local.file("BD1.DBF");
    up.RemoteFile = passive ? "BD_passive.DBF" : "BD_active.DBF";
    up.Logon();
    up.Upload();
    up.Logoff();
    EXPECT_EQ(test::ReadFile(server.upload_file(up.RemoteFile)), payload);

    if (passive) {
      EXPECT_THAT(server.CommandsNamed("EPSV"), SizeIs(2));
      EXPECT_THAT(server.CommandsNamed("EPRT"), IsEmpty());
      EXPECT_THAT(server.CommandsNamed("PORT"), IsEmpty());
    } else {
      EXPECT_THAT(server.CommandsNamed("EPRT"), SizeIs(2));
      EXPECT_THAT(server.CommandsNamed("EPSV"), IsEmpty());
      EXPECT_THAT(server.CommandsNamed("PASV"), IsEmpty());
    }
  }
}

TEST_F(FtpSessionTest, OneLogonServesSeveralTransfers) {
  test::WriteFile(server.update_file("a.txt"), "first\n");
  test::WriteFile(server.update_file("b.txt"), "second\n");
  test::WriteFile(server.update_file("c.txt"), "third\n");
  FtpSession s;
  Open(s, FtpSession::kModeAscii, true);
  s.Logon();
  EXPECT_TRUE(s.LoggedOn());
  EXPECT_EQ(Download(s, "a.txt"), test::WithLocalLineEnds("first\n"));
  EXPECT_EQ(Download(s, "b.txt"), test::WithLocalLineEnds("second\n"));
  EXPECT_EQ(Download(s, "c.txt"), test::WithLocalLineEnds("third\n"));
  s.Logoff();
  EXPECT_FALSE(s.LoggedOn());
  EXPECT_THAT(server.CommandsNamed("USER"), SizeIs(1));
  EXPECT_THAT(server.CommandsNamed("RETR"), SizeIs(3));
  EXPECT_THAT(server.CommandsNamed("QUIT"), SizeIs(1));
}

// ASCII mode: CRLF on the wire, this system's line ends in the local file,
// whether the server keeps its text with LF or with CRLF, and also from a
// server that puts its own CR before every LF (CR CR LF on the wire).
TEST_F(FtpSessionTest, AsciiModeGivesLocalLineEnds) {
  std::string stored, expected;
  for (int i = 0; i < 3000; ++i) {
    const std::string line = "line " + std::to_string(i);
    stored += line + (i % 3 == 0 ? "\r\n" : "\n");
    expected += line + "\n";
  }
  // A CR that no LF follows is the file's own.
  stored += "a lone \r stays\r\nno line end at the end";
  expected += "a lone \r stays\nno line end at the end";
  test::WriteFile(server.update_file("notes.txt"), stored);
  expected = test::WithLocalLineEnds(expected);
  for (const bool own_cr : {false, true}) {
    SCOPED_TRACE(own_cr ? "server adds its own CR" : "server converts");
    server.ClearFaults();
    if (own_cr) server.InjectFault("notes.txt", test::FtpFault::kCrBeforeEveryLf);
    FtpSession s;
    Open(s, FtpSession::kModeAscii, true);
    s.Logon();
    const std::string got = Download(s, "notes.txt");
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
    // The same file in binary mode arrives byte for byte.
    s.TransferMode = FtpSession::kModeBinary;
    EXPECT_TRUE(Download(s, "notes.txt") == stored);
  }
}

// Local names are UTF-8, as the settings keep them: a folder and a file
// named beyond ASCII take a download, give an upload, and keep nothing of
// a cut transfer.
TEST_F(FtpSessionTest, LocalNamesBeyondAsciiCarryTransfers) {
  namespace fs = std::filesystem;
  const fs::path folder = local.path() / PathFromUtf8("B\u00fcro Caf\u00e9 \u2713");
  fs::create_directories(folder);
  const fs::path notes = folder / PathFromUtf8("Notizen f\u00fcr heute.txt");
  const std::string payload = RandomBytes(200000, 13);
  test::WriteFile(server.update_file("notes.bin"), payload);

  FtpSession s;
  Open(s, FtpSession::kModeBinary, true);
  s.Logon();
  s.LocalFile = PathToUtf8(notes);
  s.RemoteFile = "notes.bin";
  s.Download();
  EXPECT_EQ(test::ReadFile(notes), payload);

  server.InjectFault("notes.bin", test::FtpFault::kDropMidway);
  const fs::path cut = folder / PathFromUtf8("Men\u00fc.zip");
  s.LocalFile = PathToUtf8(cut);
  EXPECT_THROW(s.Download(), QxError);
  EXPECT_FALSE(fs::exists(cut));
  EXPECT_FALSE(fs::exists(PathFromUtf8(PartialFileName(PathToUtf8(cut)))));
  s.Logoff();

  FtpSession up;
  Open(up, FtpSession::kModeBinary, true, UploadAccount());
  up.LocalFile = PathToUtf8(notes);
  up.RemoteFile = "BD1.DBF";
  up.Logon();
  up.Upload();
  up.Logoff();
  EXPECT_EQ(test::ReadFile(server.upload_file("BD1.DBF")), payload);
}

TEST_F(FtpSessionTest, EventsReportProgressAndKeepTheWindowAlive) {
  const std::string payload = RandomBytes(3 * 1024 * 1024, 11);
  test::WriteFile(server.update_file("big.zip"), payload);
  test::RecordingWindow window;
  int keepalives = 0;
  FtpSession s;
  Open(s, FtpSession::kModeBinary, true);
  ConnectMyftpEvents(s, window);
  s.OnKeepAlive = [&] { ++keepalives; };
  s.Logon();
  EXPECT_EQ(window.connection_panel, "Connected");
  Download(s, "big.zip");
  s.Logoff();
  EXPECT_EQ(window.connection_panel, "Disconnected");
  EXPECT_EQ(window.progress_hint, std::to_string(payload.size()) + " Bytes transfered");
  ASSERT_FALSE(window.progress_history.empty());
  EXPECT_EQ(window.progress_history.back(), 100);
  EXPECT_TRUE(std::is_sorted(window.progress_history.begin(), window.progress_history.end()));
  EXPECT_GT(keepalives, 1);
}

// Whatever the server does halfway through, nothing appears under the final
// name, an earlier copy there stays as it was, and no partial file is left.
TEST_F(FtpSessionTest, CutTransferLeavesNoFileUnderTheFinalName) {
  struct Case {
    const char* name;
    test::FtpFault fault;
    const char* reason;
  };
  const Case cases[] = {
      {"dropped", test::FtpFault::kDropMidway, "failed"},
      {"short but reported complete", test::FtpFault::kShortWithSuccess, "failed"},
      {"stalled", test::FtpFault::kStallMidway, "too slow or stalled"},
  };
  const std::string payload = RandomBytes(2 * 1024 * 1024, 3);
  test::WriteFile(server.update_file("version300.zip"), payload);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.ClearFaults();
    server.InjectFault("version300.zip", c.fault);
    for (const bool earlier_copy : {false, true}) {
      const std::string target = local.file("version300.zip");
      std::filesystem::remove(target);
      if (earlier_copy) test::WriteFile(target, "an earlier, whole archive");
      // A leftover from an earlier cut transfer is never used.
      test::WriteFile(PartialFileName(target), std::string(payload.size(), 'x'));
      FtpSession s;
      Open(s, FtpSession::kModeBinary, true);
      s.Logon();
      s.LocalFile = target;
      s.RemoteFile = "version300.zip";
      try {
        s.Download();
        FAIL() << "a cut transfer was reported as complete";
      } catch (const QxError& e) {
        EXPECT_THAT(e.what(), HasSubstr("Download of version300.zip failed"));
        EXPECT_THAT(e.what(), HasSubstr(c.reason));
      }
      EXPECT_FALSE(std::filesystem::exists(PartialFileName(target)));
      if (earlier_copy) {
        EXPECT_EQ(test::ReadFile(target), "an earlier, whole archive");
      } else {
        EXPECT_FALSE(std::filesystem::exists(target));
      }
    }
  }
  // Without the fault the same session settings fetch the whole file.
  server.ClearFaults();
  FtpSession s;
  Open(s, FtpSession::kModeBinary, true);
  s.Logon();
  EXPECT_EQ(Download(s, "version300.zip"), payload);
}

// The server sends the whole file but never its final reply. The session
// gives up on it after the response time-out, and the window runs all the
// while it waits (libcurl would wait inside its own call, the window
// frozen), whatever the size, mode and data-connection mode.
TEST_F(FtpSessionTest, AWithheldFinalReplyEndsTheTransferWithTheWindowAlive) {
  struct Case {
    const char* name;
    int mode;
    std::size_t size;
  };
  const Case cases[] = {
      {"archive", FtpSession::kModeBinary, 300000},
      {"tiny binary file", FtpSession::kModeBinary, 40},
      {"notes", FtpSession::kModeAscii, 5000},
  };
  for (const bool passive : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (passive ? ", passive" : ", active"));
      const std::string name =
          std::string("held_") + (passive ? "p" : "a") + std::to_string(c.size);
      test::WriteFile(server.update_file(name), std::string(c.size, 'x'));
      server.InjectFault(name, test::FtpFault::kNoFinalReply);
      FtpSession s;
      Open(s, c.mode, passive);
      s.Timeouts.response = std::chrono::milliseconds(2000);
      // Keep-alive calls made once the server has sent everything.
      int keepalives_after_data = 0;
      s.OnKeepAlive = [&] {
        for (const auto& t : server.Transfers()) {
          if (t.name == name && t.complete) ++keepalives_after_data;
        }
      };
      s.Logon();
      const std::string failure = FailedDownload(s, name);
      if (test::UnderWine()) {
        // Wine keeps no count of the bytes a connection has received
        // (SIO_TCP_INFO), which tells a withheld reply from one libcurl has
        // read: libcurl waits for it itself, the window idle meanwhile,
        // and the transfer ends all the same.
        EXPECT_THAT(failure, HasSubstr("did not answer in time"));
      } else {
        EXPECT_THAT(failure,
                    HasSubstr("failed: the server did not confirm the end of the transfer in time"));
        EXPECT_GT(keepalives_after_data, 10);
      }
      EXPECT_FALSE(std::filesystem::exists(local.file(name)));
      EXPECT_FALSE(std::filesystem::exists(PartialFileName(local.file(name))));
    }
  }
}

// Log-off asks the server with QUIT, but a server that never answers holds
// it for moments only, with the window alive meanwhile.
TEST_F(FtpSessionTest, AnUnansweredQuitIsCutShort) {
  server.InjectFault(test::FtpServerFault::kSilentQuit);
  test::RecordingWindow window;
  FtpSession s;
  Open(s, FtpSession::kModeAscii, true);
  ConnectMyftpEvents(s, window);
  s.Timeouts.response = std::chrono::milliseconds(20000);
  s.Timeouts.quit = std::chrono::milliseconds(1000);
  int keepalives = 0;
  s.OnKeepAlive = [&] { ++keepalives; };
  s.Logon();
  keepalives = 0;
  s.Logoff();
  EXPECT_FALSE(s.LoggedOn());
  EXPECT_EQ(window.connection_panel, "Disconnected");
  EXPECT_THAT(server.CommandsNamed("QUIT"), SizeIs(1));
  EXPECT_GT(keepalives, 5);
}

// A server that trickles a few bytes a second never reaches the end of a
// transfer: the floor ends it when the data flows too slowly for a whole
// window, and the deadline of its size ends it when the window is long.
TEST_F(FtpSessionTest, AServerThatTricklesIsGivenUp) {
  struct Case {
    const char* name;
    int mode;
    std::chrono::seconds window;
    const char* reason;
  };
  const Case cases[] = {
      {"below the floor, notes", FtpSession::kModeAscii, std::chrono::seconds(2),
       "the transfer was too slow or stalled"},
      {"below the floor, archive", FtpSession::kModeBinary, std::chrono::seconds(2),
       "the transfer was too slow or stalled"},
      {"past the deadline", FtpSession::kModeBinary, std::chrono::seconds(600),
       "the transfer did not finish in time"},
  };
  // 120 bytes at 2 bytes a second: a minute, were the server not given up.
  test::WriteFile(server.update_file("slow.bin"), std::string(120, 's'));
  server.InjectFault("slow.bin", test::FtpFault::kTrickle);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FtpSession s;
    Open(s, c.mode, true);
    s.Timeouts.no_progress = c.window;
    s.Timeouts.response = std::chrono::milliseconds(1500);
    s.Logon();
    EXPECT_THAT(FailedDownload(s, "slow.bin"), HasSubstr(c.reason));
    EXPECT_FALSE(std::filesystem::exists(PartialFileName(local.file("slow.bin"))));
  }
}

// A download bounded by the size its caller expects stops as soon as it
// passes it: refused outright when the server announces a larger size, cut
// off as the bytes pass the limit when it does not.
TEST_F(FtpSessionTest, ADownloadStopsAsSoonAsItPassesItsSizeLimit) {
  constexpr std::int64_t kLimit = 200000;
  const std::string payload = RandomBytes(24 * 1024 * 1024, 9);
  for (const bool size_announced : {true, false}) {
    SCOPED_TRACE(size_announced ? "size announced" : "size not announced");
    const std::string name = size_announced ? "big_told.exe" : "big_untold.exe";
    test::WriteFile(server.update_file(name), payload);
    if (!size_announced) server.InjectFault(name, test::FtpFault::kNoSize);
    server.ClearCommands();
    FtpSession s;
    Open(s, FtpSession::kModeBinary, true);
    std::int64_t most = 0;
    s.OnTransfer = [&](std::int64_t bytes, int) { most = std::max(most, bytes); };
    s.SizeLimit = kLimit;
    s.Logon();
    EXPECT_THAT(FailedDownload(s, name),
                HasSubstr("failed: the file is larger than the 200000 bytes expected"));
    EXPECT_FALSE(std::filesystem::exists(local.file(name)));
    EXPECT_FALSE(std::filesystem::exists(PartialFileName(local.file(name))));
    if (size_announced) {
      EXPECT_THAT(server.CommandsNamed("RETR"), IsEmpty());
    } else {
      // One read of libcurl's (512 KiB) at most beyond the limit.
      EXPECT_LE(most, kLimit + 1024 * 1024);
    }
  }
  // Within its limit a file arrives whole.
  test::WriteFile(server.update_file("fits.exe"), payload.substr(0, kLimit));
  FtpSession s;
  Open(s, FtpSession::kModeBinary, true);
  s.SizeLimit = kLimit;
  s.Logon();
  EXPECT_EQ(Download(s, "fits.exe"), payload.substr(0, kLimit));
}

// Cancelled ends a running transfer at once, the partial file removed,
// the connection cut without a QUIT.
TEST_F(FtpSessionTest, CancelledEndsARunningTransfer) {
  test::WriteFile(server.update_file("slow.txt"), std::string(4000, 't'));
  server.InjectFault("slow.txt", test::FtpFault::kTrickle);
  for (const bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    server.ClearCommands();
    FtpSession s;
    Open(s, FtpSession::kModeAscii, passive);
    s.Timeouts.no_progress = std::chrono::seconds(600);
    bool ending = false;
    s.OnTransfer = [&](std::int64_t bytes, int) { ending = ending || bytes > 0; };
    s.Cancelled = [&] { return ending; };
    s.Logon();
    EXPECT_THAT(FailedDownload(s, "slow.txt"),
                HasSubstr("Download of slow.txt failed: it was cancelled"));
    EXPECT_FALSE(std::filesystem::exists(local.file("slow.txt")));
    EXPECT_FALSE(std::filesystem::exists(PartialFileName(local.file("slow.txt"))));
    s.Logoff();
    EXPECT_THAT(server.CommandsNamed("QUIT"), IsEmpty());
  }
}

// A command that a failed transfer or listing ends never logs off: the
// session is dropped where it stands and no QUIT reaches the server, in
// either data-connection mode. The server serves the next session as usual.
TEST_F(FtpSessionTest, SessionDroppedAfterAFailureSendsNoLogoff) {
  struct Case {
    const char* name;
    void (*fail)(FtpSession&, const std::string& local_file);
  };
  const Case cases[] = {
      {"download", [](FtpSession& s, const std::string& local_file) {
         s.LocalFile = local_file;
         s.RemoteFile = "version999.zip";
         s.Download();
       }},
      {"listing", [](FtpSession& s, const std::string&) {
         s.LocalFile.clear();
         s.RemoteFile = "patch999.zip";
         s.ListDirectory();
       }},
  };
  for (const bool passive : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (passive ? ", passive" : ", active"));
      server.ClearCommands();
      test::RecordingWindow window;
      {
        FtpSession s;
        Open(s, FtpSession::kModeBinary, passive);
        ConnectMyftpEvents(s, window);
        s.Logon();
        EXPECT_THROW(c.fail(s, local.file("x.zip")), QxError);
      }
      EXPECT_THAT(server.CommandsNamed("QUIT"), IsEmpty());
      EXPECT_EQ(window.connection_panel, "Connected");

      FtpSession next;
      Open(next, FtpSession::kModeBinary, passive);
      next.Logon();
      next.Logoff();
      EXPECT_THAT(server.CommandsNamed("QUIT"), SizeIs(1));
    }
  }
}

TEST_F(FtpSessionTest, LogonFailuresRaiseWithTheirReason) {
  struct Case {
    const char* name;
    std::string user, password;
    int port;
    const char* reason;
  };
  const Case cases[] = {
      {"wrong password", UpdateAccount().user, "8157#RxP", server.port(),
       "refused the user name or password"},
      {"unknown user", "nobody@vintaro.example", UpdateAccount().password, server.port(),
       "refused the user name or password"},
      {"nothing listening", UpdateAccount().user, UpdateAccount().password, 1,
       "cannot be reached"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingWindow window;
    FtpSession s;
    Open(s, FtpSession::kModeAscii, true);
    ConnectMyftpEvents(s, window);
    s.User = c.user;
    s.Password = c.password;
    s.RemotePort = c.port;
    try {
      s.Logon();
      FAIL() << "logon succeeded";
    } catch (const QxError& e) {
      EXPECT_THAT(e.what(), HasSubstr("Logon to 127.0.0.1 as " + c.user + " failed"));
      EXPECT_THAT(e.what(), HasSubstr(c.reason));
    }
    EXPECT_FALSE(s.LoggedOn());
    EXPECT_EQ(window.connection_panel, "Disconnected");
    s.LocalFile = local.file("x");
    s.RemoteFile = "x";
    EXPECT_THROW(s.Download(), QxError);
  }
}

// A server that accepts the connection and then says nothing must not
// hang the utility: the logon ends with a time-out.
TEST_F(FtpSessionTest, SilentServerTimesOut) {
  SilentListener silent;
  ASSERT_NE(silent.port(), 0);

  FtpSession s;
  Open(s, FtpSession::kModeAscii, true);
  s.RemotePort = silent.port();
  s.Timeouts.connect = std::chrono::milliseconds(1500);
  s.Timeouts.response = std::chrono::milliseconds(1500);
  int keepalives = 0;
  s.OnKeepAlive = [&] { ++keepalives; };
  try {
    s.Logon();
    FAIL() << "logon to a silent server succeeded";
  } catch (const QxError& e) {
    EXPECT_THAT(e.what(), HasSubstr("did not answer in time"));
  }
  // The window was kept alive while the server was silent.
  EXPECT_GT(keepalives, 5);
}

// Servers answer a listing of a name that is not there in different ways;
// each is a missing file, never a cut transfer nor an empty listing.
TEST_F(FtpSessionTest, ListDirectoryProbesAName) {
  struct Case {
    const char* name;
    std::optional<test::FtpServerFault> fault;
  };
  const Case cases[] = {
      {"550", std::nullopt},
      {"450", test::FtpServerFault::kListingOf450},
      {"450 after an empty listing", test::FtpServerFault::kListingOf450AfterData},
  };
  test::WriteFile(server.update_file("patch295.zip"), "zip");
  for (const auto& c : cases) {
    for (const bool passive : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (passive ? ", passive" : ", active"));
      server.ClearFaults();
      server.ClearCommands();
      if (c.fault) server.InjectFault(*c.fault);
      FtpSession s;
      Open(s, FtpSession::kModeBinary, passive);
      s.Logon();
      s.LocalFile = "";
      s.RemoteFile = "patch295.zip";
      EXPECT_NO_THROW(s.ListDirectory());
      s.RemoteFile = "version999.zip";
      try {
        s.ListDirectory();
        ADD_FAILURE() << "listing of a missing name succeeded";
      } catch (const QxError& e) {
        EXPECT_THAT(e.what(),
                    HasSubstr("Listing of version999.zip failed: the file is not on the server"));
        EXPECT_THAT(e.what(), Not(HasSubstr("inet_ntop")));
      }
      EXPECT_THAT(server.CommandsNamed("LIST"),
                  ElementsAre(HasSubstr("LIST patch295.zip"), HasSubstr("LIST version999.zip")));
    }
  }
}

// A failed transfer says what the failing step met, in either mode: in
// active mode libcurl notes an address it cannot print while it opens the
// data connection, and that note must not stand in for the real reason.
TEST_F(FtpSessionTest, AFailedTransferNamesTheServersAnswer) {
  test::WriteFile(server.update_file("version300.zip"), RandomBytes(100000, 5));
  for (const bool passive : {true, false}) {
    for (const int mode : {FtpSession::kModeBinary, FtpSession::kModeAscii}) {
      SCOPED_TRACE(std::string(passive ? "passive" : "active") +
                   (mode == FtpSession::kModeAscii ? ", ASCII" : ", binary"));
      FtpSession s;
      Open(s, mode, passive);
      s.Logon();
      // A transfer that works first, so the failure is not the first step.
      EXPECT_NO_THROW(Download(s, "version300.zip"));
      const std::string failure = FailedDownload(s, "version999.zip");
      EXPECT_THAT(
          failure,
          HasSubstr("Download of version999.zip failed: the file is not on the server (550 "));
      EXPECT_THAT(failure, Not(HasSubstr("inet_ntop")));
    }
  }
}

TEST_F(FtpSessionTest, MissingRemoteFileRaisesAndWritesNothing) {
  FtpSession s;
  Open(s, FtpSession::kModeAscii, true);
  s.Logon();
  s.LocalFile = local.file("version.ini");
  s.RemoteFile = "version.ini";
  try {
    s.Download();
    FAIL();
  } catch (const QxError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Download of version.ini failed: the file is not on the server"));
  }
  EXPECT_FALSE(std::filesystem::exists(local.file("version.ini")));
  EXPECT_FALSE(std::filesystem::exists(PartialFileName(local.file("version.ini"))));
}

// A remote name goes into a command line: a line break in it must not
// reach the server as a second command.
TEST_F(FtpSessionTest, ControlCharactersInRemoteNamesAreRefused) {
  test::WriteFile(server.update_file("a.txt"), "a");
  FtpSession s;
  Open(s, FtpSession::kModeBinary, true);
  s.Logon();
  s.LocalFile = local.file("a.txt");
  for (const std::string& name :
       {std::string("a.txt\r\nDELE a.txt"), std::string("a\0b", 3), std::string()}) {
    s.RemoteFile = name;
    EXPECT_THROW(s.Download(), QxError);
    EXPECT_THROW(s.ListDirectory(), QxError);
  }
  EXPECT_THAT(server.CommandsNamed("DELE"), IsEmpty());
  EXPECT_THAT(server.CommandsNamed("RETR"), IsEmpty());
  EXPECT_TRUE(std::filesystem::exists(server.update_file("a.txt")));
}

TEST_F(FtpSessionTest, OverwriteOffKeepsTheExistingFile) {
  test::WriteFile(server.update_file("a.txt"), "new");
  test::WriteFile(local.file("a.txt"), "old");
  FtpSession s;
  Open(s, FtpSession::kModeBinary, true);
  s.Logon();
  s.Overwrite = false;
  s.LocalFile = local.file("a.txt");
  s.RemoteFile = "a.txt";
  EXPECT_THROW(s.Download(), QxError);
  EXPECT_EQ(test::ReadFile(local.file("a.txt")), "old");
  s.Overwrite = true;
  s.Download();
  EXPECT_EQ(test::ReadFile(local.file("a.txt")), "new");

  // The same switch keeps a file that is on the server already.
  test::WriteFile(server.upload_file("BD1.DBF"), "on the server");
  test::WriteFile(local.file("BD1.DBF"), "local data");
  FtpSession up;
  Open(up, FtpSession::kModeBinary, true, UploadAccount());
  up.Logon();
  up.Overwrite = false;
  up.LocalFile = local.file("BD1.DBF");
  up.RemoteFile = "BD1.DBF";
  EXPECT_THROW(up.Upload(), QxError);
  EXPECT_EQ(test::ReadFile(server.upload_file("BD1.DBF")), "on the server");
  up.RemoteFile = "BD2.DBF";
  up.Upload();
  EXPECT_EQ(test::ReadFile(server.upload_file("BD2.DBF")), "local data");
  up.Overwrite = true;
  up.RemoteFile = "BD1.DBF";
  up.Upload();
  EXPECT_EQ(test::ReadFile(server.upload_file("BD1.DBF")), "local data");
}

TEST_F(FtpSessionTest, UploadOfAMissingLocalFileRaises) {
  FtpSession s;
  Open(s, FtpSession::kModeBinary, true, UploadAccount());
  s.Logon();
  s.LocalFile = local.file("absent.dbf");
  s.RemoteFile = "absent.dbf";
  try {
    s.Upload();
    FAIL();
  } catch (const QxError& e) {
    EXPECT_THAT(e.what(), HasSubstr("cannot read"));
  }
  EXPECT_FALSE(std::filesystem::exists(server.upload_file("absent.dbf")));
}

// The customer-update account may not store files: the server's refusal
// is raised, not swallowed.
TEST_F(FtpSessionTest, RefusedUploadRaises) {
  test::WriteFile(local.file("BD1.DBF"), "data");
  FtpSession s;
  Open(s, FtpSession::kModeBinary, true);
  s.Logon();
  s.LocalFile = local.file("BD1.DBF");
  s.RemoteFile = "BD1.DBF";
  EXPECT_THROW(s.Upload(), QxError);
  EXPECT_FALSE(std::filesystem::exists(server.update_file("BD1.DBF")));
}

}  // namespace
}  // namespace qx
