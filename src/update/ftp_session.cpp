#include "update/ftp_session.h"

#include <curl/curl.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <mutex>
#include <system_error>

#include "platform/path_text.h"
#include "platform/qx_error.h"
#include "update/ftp_error.h"

namespace qx {
namespace {

using Clock = std::chrono::steady_clock;

// How often a blocked operation lets the window run, and how often the
// Transfer event reports bytes that keep arriving.
constexpr auto kKeepAliveEvery = std::chrono::milliseconds(25);
constexpr auto kTransferEventEvery = std::chrono::milliseconds(50);
constexpr int kPollMilliseconds = 50;

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A remote name travels inside an FTP command line: a control character
// would end that line early and smuggle in a command of its own.
void CheckRemoteName(const std::string& action, const std::string& name) {
  if (name.empty()) throw QxError(action + " failed: no remote file name was given");
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) {
      throw QxError(action + " failed: the remote file name holds a control character");
    }
  }
}

enum class Direction { kNone, kDownload, kUpload };

// Where downloaded bytes go. In ASCII mode the server sends CRLF line ends;
// on this system a text file ends its lines with LF alone, so a CR that
// stands right before an LF is dropped (also across two chunks). Some
// libcurl builds do this themselves; doing it again changes nothing.
struct Sink {
  std::FILE* file = nullptr;  // null: the bytes are counted and dropped
  bool text_to_local = false;
  bool pending_cr = false;
  bool failed = false;

  bool Put(const char* data, std::size_t n) {
    if (file == nullptr || n == 0) return true;
    if (std::fwrite(data, 1, n, file) != n) {
      failed = true;
      return false;
    }
    return true;
  }

  std::size_t Write(const char* data, std::size_t n) {
    if (!text_to_local) return Put(data, n) ? n : 0;
    std::size_t start = 0;
    if (pending_cr) {
      pending_cr = false;
      if (n > 0 && data[0] != '\n' && !Put("\r", 1)) return 0;
    }
    for (std::size_t i = 0; i < n; ++i) {
      if (data[i] != '\r') continue;
      if (i + 1 == n) {
        if (!Put(data + start, i - start)) return 0;
        pending_cr = true;
        start = n;
        break;
      }
      if (data[i + 1] == '\n') {
        if (!Put(data + start, i - start)) return 0;
        start = i + 1;
      }
    }
    if (start < n && !Put(data + start, n - start)) return 0;
    return n;
  }

  bool Finish() {
    if (pending_cr) {
      pending_cr = false;
      return Put("\r", 1);
    }
    return !failed;
  }
};

// Without a sink (a request without a body still reports the file's size
// and date as text) the bytes are dropped.
size_t WriteToSink(char* data, size_t size, size_t count, void* user) {
  if (user == nullptr) return size * count;
  return static_cast<Sink*>(user)->Write(data, size * count);
}

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* user) {
  auto* file = static_cast<std::FILE*>(user);
  const size_t n = std::fread(buffer, 1, size * count, file);
  if (n == 0 && std::ferror(file) != 0) return CURL_READFUNC_ABORT;
  return n;
}

std::string BracketedHost(const std::string& host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

struct FtpSession::Impl {
  FtpSession& owner;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  char errbuf[CURL_ERROR_SIZE] = {};
  bool logged_on = false;
  std::string base_url;  // ftp://host:port/ of the logon

  Direction direction = Direction::kNone;
  std::int64_t last_bytes = -1;
  int last_percent = -1;
  Clock::time_point last_event{};
  Clock::time_point last_keepalive{};

  // The control connection of the session, while libcurl keeps it open.
  curl_socket_t control = CURL_SOCKET_BAD;

  explicit Impl(FtpSession& o) : owner(o) {}
  // A session dropped while still logged on is one whose command a failed
  // transfer ended: the command never logs off, so no QUIT may reach the
  // server. The control connection is cut first, so that the QUIT libcurl
  // sends while it closes its connections goes nowhere.
  ~Impl() {
    if (logged_on && control != CURL_SOCKET_BAD) {
#ifdef _WIN32
      ::shutdown(control, SD_BOTH);
#else
      ::shutdown(control, SHUT_RDWR);
#endif
    }
    Close();
  }

  void Close() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    // Closing the connection cache sends QUIT on a connection still open:
    // this is the log-off.
    if (multi != nullptr) curl_multi_cleanup(multi);
    easy = nullptr;
    multi = nullptr;
    logged_on = false;
    control = CURL_SOCKET_BAD;
  }

  // libcurl closes its sockets through us, so that `control` never names a
  // descriptor that has been closed (and perhaps reused by someone else).
  static int CloseSocket(void* user, curl_socket_t socket) {
    auto* self = static_cast<Impl*>(user);
    if (socket == self->control) self->control = CURL_SOCKET_BAD;
#ifdef _WIN32
    return ::closesocket(socket);
#else
    return ::close(socket);
#endif
  }

  void Status(const std::string& text) {
    if (owner.OnConnectionStatus) owner.OnConnectionStatus(text);
  }

  void KeepAlive(bool force) {
    const auto now = Clock::now();
    if (!force && now - last_keepalive < kKeepAliveEvery) return;
    last_keepalive = now;
    if (owner.OnKeepAlive) owner.OnKeepAlive();
  }

  void Progress(std::int64_t total, std::int64_t now_bytes, bool final_event) {
    int percent = 0;
    if (total > 0) {
      percent = static_cast<int>(std::clamp<std::int64_t>(now_bytes * 100 / total, 0, 100));
    }
    if (final_event) percent = 100;
    const auto now = Clock::now();
    const bool changed = now_bytes != last_bytes || percent != last_percent;
    if (!changed) return;
    if (!final_event && percent == last_percent && now - last_event < kTransferEventEvery) return;
    last_bytes = now_bytes;
    last_percent = percent;
    last_event = now;
    if (owner.OnTransfer) owner.OnTransfer(now_bytes, percent);
  }

  static int XferInfo(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                      curl_off_t ulnow) {
    auto* self = static_cast<Impl*>(user);
    if (self->direction == Direction::kDownload) {
      self->Progress(dltotal, dlnow, false);
    } else if (self->direction == Direction::kUpload) {
      self->Progress(ultotal, ulnow, false);
    }
    return 0;
  }

  void Create() {
    GlobalInit();
    multi = curl_multi_init();
    easy = curl_easy_init();
    if (multi == nullptr || easy == nullptr) {
      Close();
      throw QxError("Logon failed: the FTP library could not be started");
    }
  }

  // Options that hold for every operation of the session.
  void SetSessionOptions() {
    const FtpTimeouts& t = owner.Timeouts;
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Impl::CloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_USERNAME, owner.User.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, owner.Password.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.connect.count()));
    curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(t.connect.count()));
    const auto response_seconds =
        std::max<long>(1, static_cast<long>((t.response.count() + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, response_seconds);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, t.low_speed_bytes);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(t.no_progress.count()));
    // Passive: EPSV, then PASV. Active: EPRT, then PORT, on the address of
    // the control connection.
    curl_easy_setopt(easy, CURLOPT_FTPPORT, owner.Passive ? nullptr : "-");
    // A PASV answer naming another host is not followed.
    curl_easy_setopt(easy, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    curl_easy_setopt(easy, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::XferInfo);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "QXUpdate");
    // Archives run to hundreds of megabytes: read in large pieces.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
  }

  // Options an operation may have changed, back to their defaults.
  void ResetOperationOptions() {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT,
                     owner.TransferMode == kModeAscii ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteToSink);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(easy, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
    curl_easy_setopt(easy, CURLOPT_FTPPORT, owner.Passive ? nullptr : "-");
    errbuf[0] = '\0';
    direction = Direction::kNone;
    last_bytes = -1;
    last_percent = -1;
    last_event = Clock::time_point{};
  }

  std::string FileUrl(const std::string& name) const {
    char* escaped = curl_easy_escape(easy, name.c_str(), static_cast<int>(name.size()));
    if (escaped == nullptr) throw QxError("out of memory");
    std::string url = base_url + escaped;
    curl_free(escaped);
    return url;
  }

  // Runs the prepared request, letting the window run every few
  // milliseconds, also while the server is silent.
  CURLcode Run() {
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    KeepAlive(true);
    int running = 1;
    while (running != 0) {
      if (curl_multi_perform(multi, &running) != CURLM_OK) break;
      if (running == 0) break;
      // libcurl may need to go on before any socket is ready (the data
      // connection after EPSV, for one): its own timer says when.
      long wait = kPollMilliseconds;
      if (curl_multi_timeout(multi, &wait) != CURLM_OK || wait < 0 || wait > kPollMilliseconds) {
        wait = kPollMilliseconds;
      }
      if (wait > 0) curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr);
      KeepAlive(false);
    }
    CURLcode result = CURLE_FAILED_INIT;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
    }
    // The connection libcurl keeps for the next request (the control
    // connection; a data connection never outlives its transfer), or none.
    curl_socket_t kept = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &kept) == CURLE_OK) control = kept;
    curl_multi_remove_handle(multi, easy);
    KeepAlive(true);
    return result;
  }

  [[noreturn]] void Fail(const std::string& action, CURLcode code) const {
    throw QxError(FtpFailureText(action, code, errbuf));
  }

  void RequireLogon(const std::string& action) const {
    if (!logged_on) throw QxError(action + " failed: not logged on to the update server");
  }
};

FtpSession::FtpSession() : impl_(std::make_unique<Impl>(*this)) {}

FtpSession::~FtpSession() = default;

bool FtpSession::LoggedOn() const { return impl_->logged_on; }

void FtpSession::Logon() {
  Impl& s = *impl_;
  const std::string action = "Logon to " + RemoteHost + " as " + User;
  s.Close();
  if (RemoteHost.empty()) throw QxError(action + " failed: no server name was given");
  if (RemotePort < 1 || RemotePort > 65535) {
    throw QxError(action + " failed: the port " + std::to_string(RemotePort) + " is not valid");
  }
  s.Create();
  s.base_url = "ftp://" + BracketedHost(RemoteHost) + ":" + std::to_string(RemotePort) + "/";
  s.SetSessionOptions();
  s.ResetOperationOptions();
  // A request without a body on the login folder: connect, USER, PASS,
  // PWD, and nothing else. The connection stays open for the transfers.
  curl_easy_setopt(s.easy, CURLOPT_URL, s.base_url.c_str());
  curl_easy_setopt(s.easy, CURLOPT_NOBODY, 1L);
  s.Status("Connecting");
  const CURLcode rc = s.Run();
  if (rc != CURLE_OK) {
    s.Status("Disconnected");
    std::string detail = s.errbuf;
    s.Close();
    throw QxError(FtpFailureText(action, rc, detail));
  }
  s.logged_on = true;
  s.Status("Connected");
}

void FtpSession::Download() {
  Impl& s = *impl_;
  const std::string action = "Download of " + RemoteFile;
  CheckRemoteName(action, RemoteFile);
  if (LocalFile.empty()) throw QxError(action + " failed: no local file name was given");
  s.RequireLogon(action);

  const std::string part = PartialFileName(LocalFile);
  std::error_code ec;
  if (!Overwrite && std::filesystem::exists(PathFromUtf8(LocalFile), ec)) {
    throw QxError(action + " failed: " + LocalFile + " exists already");
  }
  // A partial file left by an earlier, interrupted run is never used.
  std::filesystem::remove(PathFromUtf8(part), ec);
  FilePtr file = OpenFile(part, "wb");
  if (!file) throw QxError(action + " failed: cannot write " + part);

  Sink sink;
  sink.file = file.get();
  sink.text_to_local = TransferMode == kModeAscii;
#ifdef _WIN32
  sink.text_to_local = false;  // CRLF is this system's own line end
#endif
  s.ResetOperationOptions();
  const std::string url = s.FileUrl(RemoteFile);
  curl_easy_setopt(s.easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(s.easy, CURLOPT_WRITEDATA, &sink);
  s.direction = Direction::kDownload;

  const CURLcode rc = s.Run();
  const bool finished = sink.Finish();
  const bool closed = std::fclose(file.release()) == 0;
  auto discard = [&] { std::filesystem::remove(PathFromUtf8(part), ec); };
  if (rc != CURLE_OK) {
    discard();
    s.Fail(action, rc);
  }
  if (!finished || !closed) {
    discard();
    throw QxError(action + " failed: cannot write " + part);
  }
  curl_off_t expected = -1, received = 0;
  curl_easy_getinfo(s.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
  curl_easy_getinfo(s.easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
  // In ASCII mode line ends change on the way, so only a binary transfer
  // can be held to the size the server announced.
  if (TransferMode != kModeAscii && expected >= 0 && expected != received) {
    discard();
    throw QxError(action + " failed: received " + std::to_string(received) + " of " +
                  std::to_string(expected) + " bytes");
  }
  std::filesystem::rename(PathFromUtf8(part), PathFromUtf8(LocalFile), ec);
  if (ec) {
    discard();
    throw QxError(action + " failed: cannot replace " + LocalFile + " (" + ec.message() + ")");
  }
  s.Progress(received, received, true);
}

void FtpSession::Upload() {
  Impl& s = *impl_;
  const std::string action = "Upload of " + RemoteFile;
  CheckRemoteName(action, RemoteFile);
  s.RequireLogon(action);
  FilePtr file = OpenFile(LocalFile, "rb");
  if (!file) throw QxError(action + " failed: cannot read " + LocalFile);
  std::error_code ec;
  const auto size = std::filesystem::file_size(PathFromUtf8(LocalFile), ec);
  if (ec) throw QxError(action + " failed: cannot read " + LocalFile);

  const std::string url = s.FileUrl(RemoteFile);
  if (!Overwrite) {
    // Ask for the remote file's size: an answer means it is there.
    s.ResetOperationOptions();
    curl_easy_setopt(s.easy, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(s.easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(s.easy, CURLOPT_NOBODY, 1L);
    if (s.Run() == CURLE_OK) {
      throw QxError(action + " failed: " + RemoteFile + " is on the server already");
    }
  }

  s.ResetOperationOptions();
  curl_easy_setopt(s.easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(s.easy, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(s.easy, CURLOPT_READFUNCTION, &ReadFromFile);
  curl_easy_setopt(s.easy, CURLOPT_READDATA, file.get());
  curl_easy_setopt(s.easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  s.direction = Direction::kUpload;
  const CURLcode rc = s.Run();
  if (rc != CURLE_OK) s.Fail(action, rc);
  s.Progress(static_cast<std::int64_t>(size), static_cast<std::int64_t>(size), true);
}

void FtpSession::ListDirectory() {
  Impl& s = *impl_;
  const std::string action = "Listing of " + RemoteFile;
  CheckRemoteName(action, RemoteFile);
  s.RequireLogon(action);
  Sink discard;  // the entries are not used
  s.ResetOperationOptions();
  const std::string command = "LIST " + RemoteFile;
  curl_easy_setopt(s.easy, CURLOPT_URL, s.base_url.c_str());
  curl_easy_setopt(s.easy, CURLOPT_CUSTOMREQUEST, command.c_str());
  curl_easy_setopt(s.easy, CURLOPT_WRITEDATA, &discard);
  const CURLcode rc = s.Run();
  if (rc != CURLE_OK) s.Fail(action, rc);
}

void FtpSession::Logoff() {
  if (!impl_->logged_on) return;
  impl_->Close();
  impl_->Status("Disconnected");
}

std::string PartialFileName(const std::string& local_file) { return local_file + ".part"; }

}  // namespace qx
