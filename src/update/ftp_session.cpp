#include "update/ftp_session.h"

#include <curl/curl.h>

#ifdef _WIN32
#include <winsock2.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/path_text.h"
#include "platform/qx_error.h"
#include "platform/tcp_bytes_received.h"
#include "update/download_sink.h"
#include "update/ftp_error.h"
#include "update/socket_peek.h"
#include "update/transfer_pace.h"

namespace qx {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a blocked operation lets the window run, and how often the
// Transfer event reports bytes that keep arriving.
constexpr auto kKeepAliveEvery = milliseconds(25);
constexpr auto kTransferEventEvery = milliseconds(50);
constexpr int kPollMilliseconds = 50;
constexpr int kHoldPollMilliseconds = 25;
// libcurl has kept us inside one of its calls this long: it waits there
// for the server (the final reply after an upload) and calls the progress
// function once a second, from where the window is then let run.
constexpr auto kHeldInsideLibrary = milliseconds(200);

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

size_t ReadFromFile(char* buffer, size_t size, size_t count, void* user) {
  auto* file = static_cast<std::FILE*>(user);
  const size_t n = std::fread(buffer, 1, size * count, file);
  if (n == 0 && std::ferror(file) != 0) return CURL_READFUNC_ABORT;
  return n;
}

std::string BracketedHost(const std::string& host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

enum class Direction { kNone, kIn, kOut };

// Why the session itself ended an operation.
enum class Stop {
  kNone,
  kCancelled,     // Cancelled said so
  kTooSlow,       // below the floor for a whole window
  kTooLate,       // past the deadline of its size
  kNoFinalReply,  // the data all arrived, the server's final reply did not
  kTimeLimit,     // the caller's own limit (the wait for QUIT)
  kSinkRefused,   // the download's bytes passed its limit or cannot be written
};

struct Outcome {
  CURLcode code = CURLE_OK;
  Stop stop = Stop::kNone;
  std::string detail;
  bool ok() const { return stop == Stop::kNone && code == CURLE_OK; }
};

}  // namespace

struct FtpSession::Impl {
  FtpSession& owner;
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  char errbuf[CURL_ERROR_SIZE] = {};
  bool logged_on = false;
  bool size_told = false;  // the last download's size was given by the server
  bool cancelled = false;
  std::string base_url;  // ftp://host:port/ of the logon

  // The control connection of the session, while libcurl keeps it open,
  // and the data connection of the running transfer.
  curl_socket_t control = CURL_SOCKET_BAD;
  curl_socket_t data = CURL_SOCKET_BAD;

  // The running operation.
  Direction direction = Direction::kNone;
  DownloadSink* sink = nullptr;  // where incoming data goes
  // Text mode: the bytes are taken as they came from the server (libcurl
  // shows them to its debug function) rather than after its own line-end
  // conversion, which turns a lone CR into a line end of its own and so
  // makes two lines of every CR CR LF.
  bool raw_text = false;
  bool raw_seen = false;
  std::int64_t moved = 0;  // bytes so far, as libcurl counts them
  Clock::time_point started{};
  std::optional<TransferPace> pace;  // of a transfer of data
  std::int64_t upload_size = -1;

  // The server's replies to this operation.
  int replies = 0;
  int last_code = 0;
  std::string last_reply;
  // libcurl writes its error text once per transfer, at the first failure
  // it notes; some of those (an address it cannot print while it opens an
  // active-mode data connection) are no failure at all, and the transfer
  // goes on. Such a text says nothing about the step that later fails.
  bool errbuf_stale = false;

  // Every byte of the server's replies on the control connection that
  // libcurl has looked at (it shows each reply line to its debug function).
  // libcurl reads what the socket holds at once, so a final reply that came
  // right behind the transfer's opening reply may sit unread in libcurl
  // while the socket is empty; the system's count of bytes received, set
  // against this, tells.
  std::uint64_t reply_bytes = 0;
  bool reply_bytes_known = false;
  bool system_counts_bytes = false;  // else nothing is held: libcurl waits as it would

  // Incoming data that may end at any moment (its size is not known, or
  // every byte of it is in) is read one piece at a time: libcurl is paused
  // after each piece and only let read again once the socket shows more
  // data, or once the server's final reply has come. libcurl never meets
  // the end of the data connection before that reply, so it never waits
  // for the reply inside its own call (for as long as the response
  // time-out, with the window frozen); the wait happens in Run, with the
  // window alive and Cancelled asked.
  bool held = false;        // libcurl must not read now
  bool piece_held = false;  // ... and keeps the piece it last read until released
  bool releasing = false;   // that piece is being handed over again
  std::optional<Clock::time_point> reply_due;  // the data has ended: the reply must come by then

  // Transfer events.
  std::int64_t last_bytes = -1;
  int last_percent = -1;
  Clock::time_point last_event{};
  Clock::time_point last_keepalive{};

  explicit Impl(FtpSession& o) : owner(o) {}
  // A session dropped while still logged on is one whose command a failed
  // transfer ended: the command never logs off, so no QUIT may reach the
  // server. The control connection is cut first, so that the QUIT libcurl
  // sends while it closes its connections goes nowhere.
  ~Impl() {
    if (logged_on) ShutDownSocket(control);
    Close();
  }

  void Close() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    // Closing the connection cache sends QUIT on a connection still open.
    if (multi != nullptr) curl_multi_cleanup(multi);
    easy = nullptr;
    multi = nullptr;
    logged_on = false;
    control = CURL_SOCKET_BAD;
    data = CURL_SOCKET_BAD;
  }

  // Ends the running request where it stands: both connections are shut,
  // so nothing libcurl still sends on them (ABOR, QUIT) waits for an
  // answer, and the session is closed.
  void Cut() {
    ShutDownSocket(data);
    ShutDownSocket(control);
    if (multi != nullptr && easy != nullptr) curl_multi_remove_handle(multi, easy);
    Close();
  }

  // libcurl closes its sockets through us, so that `control` and `data`
  // never name a descriptor that has been closed (and perhaps reused).
  static int CloseSocket(void* user, curl_socket_t socket) {
    auto* self = static_cast<Impl*>(user);
    if (socket == self->control) self->control = CURL_SOCKET_BAD;
    if (socket == self->data) self->data = CURL_SOCKET_BAD;
#ifdef _WIN32
    return ::closesocket(socket);
#else
    return ::close(socket);
#endif
  }

  // Every socket libcurl opens or accepts after the logon is a data
  // connection (in active mode the listening one first, then the one the
  // server made).
  static int OpenedSocket(void* user, curl_socket_t socket, curlsocktype) {
    auto* self = static_cast<Impl*>(user);
    if (socket != self->control) self->data = socket;
    return CURL_SOCKOPT_OK;
  }

  void Status(const std::string& text) {
    if (owner.OnConnectionStatus) owner.OnConnectionStatus(text);
  }

  bool CancelRequested() {
    if (!cancelled && owner.Cancelled && owner.Cancelled()) cancelled = true;
    return cancelled;
  }

  void KeepAlive(bool force) {
    const auto now = Clock::now();
    if (!force && now - last_keepalive < kKeepAliveEvery) return;
    last_keepalive = now;
    if (owner.OnKeepAlive) owner.OnKeepAlive();
  }

  void Progress(std::int64_t all, std::int64_t now_bytes, bool final_event) {
    int percent = 0;
    if (all > 0) {
      percent = static_cast<int>(std::clamp<std::int64_t>(now_bytes * 100 / all, 0, 100));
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
    if (self->direction == Direction::kIn) {
      self->moved = dlnow;
      if (self->pace) self->pace->SizeKnown(dltotal);
      self->Progress(dltotal, dlnow, false);
    } else if (self->direction == Direction::kOut) {
      self->moved = ulnow;
      if (self->pace) self->pace->SizeKnown(ultotal);
      self->Progress(ultotal, ulnow, false);
    }
    if (self->CancelRequested()) return 1;
    if (Clock::now() - self->last_keepalive >= kHeldInsideLibrary) self->KeepAlive(true);
    return 0;
  }

  // The server's replies reach libcurl's header function line by line; the
  // last line of a reply starts with its code and a space.
  static size_t OnReply(char* text, size_t size, size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    const size_t n = size * count;
    std::string line(text, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const auto digit = [&](std::size_t i) { return line[i] >= '0' && line[i] <= '9'; };
    if (line.size() >= 4 && digit(0) && digit(1) && digit(2) && line[3] == ' ') {
      ++self->replies;
      self->last_code = std::stoi(line.substr(0, 3));
      self->last_reply = line;
      if ((self->last_code == 125 || self->last_code == 150) && self->pace) {
        self->pace->DataFlows(Clock::now(), self->moved);
      }
    }
    return n;
  }

  static int OnDebug(CURL*, curl_infotype type, char* bytes, size_t n, void* user) {
    auto* self = static_cast<Impl*>(user);
    if (type == CURLINFO_HEADER_IN) {
      self->reply_bytes += n;
      self->reply_bytes_known = true;
    } else if (type == CURLINFO_DATA_IN && self->raw_text && self->sink != nullptr) {
      self->raw_seen = true;
      self->sink->Put(bytes, n);
    }
    return 0;
  }

  static size_t OnData(char* bytes, size_t size, size_t count, void* user) {
    auto* self = static_cast<Impl*>(user);
    const size_t n = size * count;
    // A request without a body still reports the file's size and date as
    // text: dropped.
    if (self->sink == nullptr) return n;
    if (!self->releasing && self->MayEndAfter(self->sink->received() + (self->raw_text ? 0 : n))) {
      self->held = true;
      self->piece_held = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    if (self->raw_text) {
      if (self->raw_seen) return self->sink->over_limit() || self->sink->write_failed() ? 0 : n;
      // This libcurl shows no raw bytes: its converted ones will do.
      self->raw_text = false;
    }
    return self->sink->Put(bytes, n) ? n : 0;
  }

  // Whether the incoming data may end once `bytes_in` have arrived: its
  // size is not known, or they are all of it. A large transfer of a known
  // size is read at full speed up to its last piece.
  bool MayEndAfter(std::int64_t bytes_in) const {
    if (direction != Direction::kIn || data == CURL_SOCKET_BAD || control == CURL_SOCKET_BAD) {
      return false;
    }
    // Without both counts a reply could not be told from its absence.
    if (!reply_bytes_known || !system_counts_bytes) return false;
    return KnownSize() < 0 || bytes_in >= KnownSize();
  }

  std::int64_t KnownSize() const {
    curl_off_t size = -1;
    if (!raw_text && easy != nullptr)
      curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return size;
  }

  // Whether the server's next reply has reached us, waiting up to
  // `wait_ms` for it. Where that cannot be told, it counts as here: libcurl
  // then waits for it itself, as it would without us.
  bool FinalReplyHere(int wait_ms) const {
    if (!reply_bytes_known) return true;
    const auto received = platform::TcpBytesReceived(static_cast<std::uintptr_t>(control));
    if (!received) return true;
    if (*received > reply_bytes) return true;
    return AnyReadable({control}, wait_ms);
  }

  // While held: whether libcurl may read again, after a wait of a few
  // milliseconds at most; kNoFinalReply once the data has ended and the
  // reply is overdue.
  enum class Step { kRelease, kWait, kNoFinalReply };
  Step WhileHeld() {
    if (FinalReplyHere(0)) return Step::kRelease;
    const SocketNext next = PeekSocket(data);
    const bool all_in = KnownSize() >= 0 && sink != nullptr && sink->received() >= KnownSize();
    if (next == SocketNext::kData && !all_in) return Step::kRelease;
    if (next == SocketNext::kNothingYet && !all_in) {
      AnyReadable({data, control}, kHoldPollMilliseconds);
      return Step::kWait;
    }
    // The data has ended (or all of it is in, or the server sends more
    // than it announced): only the final reply is due.
    if (!reply_due) reply_due = Clock::now() + owner.Timeouts.response;
    if (FinalReplyHere(kHoldPollMilliseconds)) return Step::kRelease;
    if (next == SocketNext::kData) return Step::kRelease;  // libcurl finds the excess
    return Clock::now() >= *reply_due ? Step::kNoFinalReply : Step::kWait;
  }

  CURLcode Release() {
    held = false;
    reply_due.reset();
    if (!piece_held) return CURLE_OK;
    piece_held = false;
    releasing = true;
    const CURLcode rc = curl_easy_pause(easy, CURLPAUSE_CONT);
    releasing = false;
    return rc;
  }

  // A transfer whose data connection ends without a piece (an empty file)
  // is held before libcurl reads that end.
  bool EndedWithoutPiece() const {
    if (!MayEndAfter(sink != nullptr ? sink->received() : 0)) return false;
    return PeekSocket(data) == SocketNext::kEnd && !FinalReplyHere(0);
  }

  // The floor and the deadline of the running transfer; not while only
  // the final reply is due, which has a time-out of its own.
  Stop CheckPace(std::string& detail) {
    if (!pace || reply_due) return Stop::kNone;
    const auto shortfall = pace->Check(Clock::now(), moved);
    if (!shortfall) return Stop::kNone;
    detail = shortfall->detail;
    return shortfall->past_deadline ? Stop::kTooLate : Stop::kTooSlow;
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
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &Impl::OpenedSocket);
    curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, this);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnReply);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, &Impl::OnDebug);
    curl_easy_setopt(easy, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(easy, CURLOPT_USERNAME, owner.User.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, owner.Password.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(t.connect.count()));
    curl_easy_setopt(easy, CURLOPT_ACCEPTTIMEOUT_MS, static_cast<long>(t.connect.count()));
    const auto response_seconds =
        std::max<long>(1, static_cast<long>((t.response.count() + 999) / 1000));
    curl_easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, response_seconds);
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
    // Archives run to hundreds of megabytes: read in large pieces. Against
    // 256 KiB, 512 KiB took a little less time in the system; beyond it
    // the buffer only costs memory.
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024L);
  }

  // Options an operation may have changed, back to their defaults, and
  // the state of the previous operation forgotten.
  void ResetOperationOptions() {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(easy, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(easy, CURLOPT_QUOTE, nullptr);
    // The debug function is where the raw bytes of a text download and
    // the count of reply bytes come from.
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(0));
    curl_easy_setopt(easy, CURLOPT_TRANSFERTEXT, owner.TransferMode == kModeAscii ? 1L : 0L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, nullptr);
    curl_easy_setopt(easy, CURLOPT_READDATA, nullptr);
    curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
    curl_easy_setopt(easy, CURLOPT_FTPPORT, owner.Passive ? nullptr : "-");
    errbuf[0] = '\0';
    errbuf_stale = false;
    direction = Direction::kNone;
    sink = nullptr;
    raw_text = false;
    raw_seen = false;
    moved = 0;
    pace.reset();
    upload_size = -1;
    data = CURL_SOCKET_BAD;
    replies = 0;
    last_code = 0;
    last_reply.clear();
    held = false;
    piece_held = false;
    releasing = false;
    reply_due.reset();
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
  // milliseconds, also while the server is silent or holds back its final
  // reply. The session cuts the request short when Cancelled says so, when
  // the transfer falls below the floor or passes its deadline, when the
  // final reply does not come, or after `limit`; the session is then closed.
  Outcome Run(std::optional<Clock::duration> limit = std::nullopt) {
    Outcome out;
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
      out.code = CURLE_FAILED_INIT;
      return out;
    }
    started = Clock::now();
    if (direction != Direction::kNone) {
      const FtpTimeouts& t = owner.Timeouts;
      pace.emplace(t.low_speed_bytes, t.no_progress, t.response);
      pace->Start(started);
      if (direction == Direction::kOut) pace->SizeKnown(upload_size);
    }
    KeepAlive(true);
    int running = 1;
    while (true) {
      if (CancelRequested()) {
        out.stop = Stop::kCancelled;
        break;
      }
      if (limit && Clock::now() - started >= *limit) {
        out.stop = Stop::kTimeLimit;
        break;
      }
      if (!held && EndedWithoutPiece()) held = true;
      if (held) {
        const Step step = WhileHeld();
        if (step == Step::kNoFinalReply) {
          out.stop = Stop::kNoFinalReply;
          break;
        }
        if (step == Step::kRelease) {
          // The piece handed over again may be refused; libcurl would not
          // end the transfer for that.
          if (Release() != CURLE_OK) {
            out.stop = Stop::kSinkRefused;
            break;
          }
          continue;
        }
        out.stop = CheckPace(out.detail);
        if (out.stop != Stop::kNone) break;
        KeepAlive(false);
        continue;
      }
      const int replies_before = replies;
      if (curl_multi_perform(multi, &running) != CURLM_OK || running == 0) break;
      // libcurl wrote its error text yet goes on: it was no failure.
      if (errbuf[0] != '\0') errbuf_stale = true;
      out.stop = CheckPace(out.detail);
      if (out.stop != Stop::kNone) break;
      // A reply read in this round may leave libcurl a step it does not
      // wake itself for (opening the data connection after an EPSV answer
      // that came at once): it would sit until the poll below times out.
      if (replies != replies_before || held) {
        KeepAlive(false);
        continue;
      }
      // libcurl may need to go on before any socket is ready (the data
      // connection after EPSV, for one): its own timer says when.
      long wait = kPollMilliseconds;
      if (curl_multi_timeout(multi, &wait) != CURLM_OK || wait < 0 || wait > kPollMilliseconds) {
        wait = kPollMilliseconds;
      }
      if (wait > 0) curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait), nullptr);
      KeepAlive(false);
    }
    if (out.stop != Stop::kNone) {
      Cut();
      KeepAlive(true);
      return out;
    }
    out.code = CURLE_FAILED_INIT;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) out.code = msg->data.result;
    }
    // The connection libcurl keeps for the next request (the control
    // connection; a data connection never outlives its transfer), or none.
    curl_socket_t kept = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &kept) == CURLE_OK) control = kept;
    curl_multi_remove_handle(multi, easy);
    KeepAlive(true);
    return out;
  }

  // What the failing step said: the server's refusal, else libcurl's error
  // text when it belongs to this failure.
  std::string StepDetail() const {
    if (last_code >= 400) return last_reply;
    if (errbuf[0] != '\0' && !errbuf_stale) return errbuf;
    return {};
  }

  std::string FailureText(const std::string& action, const Outcome& out) const {
    switch (out.stop) {
      case Stop::kCancelled:
        return FtpFailureText(action, "it was cancelled", "");
      case Stop::kTooSlow:
        return FtpFailureText(action, "the transfer was too slow or stalled", out.detail);
      case Stop::kTooLate:
        return FtpFailureText(action, "the transfer did not finish in time", out.detail);
      case Stop::kNoFinalReply:
        return FtpFailureText(action, "the server did not confirm the end of the transfer in time",
                              "");
      case Stop::kTimeLimit:
        return FtpFailureText(action, "the update server did not answer in time", "");
      case Stop::kSinkRefused:
        if (sink != nullptr && sink->over_limit()) return TooLargeText(action);
        return FtpFailureText(action, CURLE_WRITE_ERROR, "");
      case Stop::kNone:
        break;
    }
    if (cancelled) return FtpFailureText(action, "it was cancelled", "");
    if (sink != nullptr && sink->over_limit()) return TooLargeText(action);
    if (out.code == CURLE_FILESIZE_EXCEEDED) return TooLargeText(action);
    return FtpFailureText(action, out.code, StepDetail());
  }

  std::string TooLargeText(const std::string& action) const {
    return FtpFailureText(
        action,
        "the file is larger than the " + std::to_string(owner.SizeLimit) + " bytes expected", "");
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
  s.reply_bytes = 0;
  s.reply_bytes_known = false;
  s.system_counts_bytes = false;
  s.base_url = "ftp://" + BracketedHost(RemoteHost) + ":" + std::to_string(RemotePort) + "/";
  s.SetSessionOptions();
  s.ResetOperationOptions();
  // A request without a body on the login folder: connect, USER, PASS,
  // PWD, and nothing else. The connection stays open for the transfers.
  curl_easy_setopt(s.easy, CURLOPT_URL, s.base_url.c_str());
  curl_easy_setopt(s.easy, CURLOPT_NOBODY, 1L);
  s.Status("Connecting");
  const Outcome out = s.Run();
  if (!out.ok()) {
    s.Status("Disconnected");
    const std::string text = s.FailureText(action, out);
    s.Close();
    throw QxError(text);
  }
  s.logged_on = true;
  s.system_counts_bytes =
      platform::TcpBytesReceived(static_cast<std::uintptr_t>(s.control)).has_value();
  s.Status("Connected");
}

void FtpSession::Download() {
  Impl& s = *impl_;
  const std::string action = "Download of " + RemoteFile;
  CheckRemoteName(action, RemoteFile);
  if (LocalFile.empty()) throw QxError(action + " failed: no local file name was given");
  s.RequireLogon(action);
  s.size_told = false;

  const std::string part = PartialFileName(LocalFile);
  std::error_code ec;
  if (!Overwrite && std::filesystem::exists(PathFromUtf8(LocalFile), ec)) {
    throw QxError(action + " failed: " + LocalFile + " exists already");
  }
  // A partial file left by an earlier, interrupted run is never used.
  std::filesystem::remove(PathFromUtf8(part), ec);
  FilePtr file = OpenFile(part, "wb");
  if (!file) throw QxError(action + " failed: cannot write " + part);

  const bool text = TransferMode == kModeAscii;
  std::optional<std::int64_t> limit;
  if (SizeLimit >= 0) limit = SizeLimit;
  DownloadSink sink(file.get(), text, limit);
  s.ResetOperationOptions();
  const std::string url = s.FileUrl(RemoteFile);
  curl_easy_setopt(s.easy, CURLOPT_URL, url.c_str());
  // A size the server announces beyond the limit is refused before RETR.
  if (limit) curl_easy_setopt(s.easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*limit));
  s.direction = Direction::kIn;
  s.sink = &sink;
  s.raw_text = text;

  const Outcome out = s.Run();
  const bool finished = sink.Finish();
  const bool closed = std::fclose(file.release()) == 0;
  auto discard = [&] { std::filesystem::remove(PathFromUtf8(part), ec); };
  if (!out.ok()) {
    const std::string failure = s.FailureText(action, out);
    s.sink = nullptr;
    discard();
    throw QxError(failure);
  }
  s.sink = nullptr;
  if (!finished || !closed) {
    discard();
    throw QxError(action + " failed: cannot write " + part);
  }
  curl_off_t expected = -1, received = 0;
  curl_easy_getinfo(s.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected);
  curl_easy_getinfo(s.easy, CURLINFO_SIZE_DOWNLOAD_T, &received);
  // In ASCII mode line ends change on the way, so only a binary transfer
  // can be held to the size the server announced.
  if (!text && expected >= 0 && expected != received) {
    discard();
    throw QxError(action + " failed: received " + std::to_string(received) + " of " +
                  std::to_string(expected) + " bytes");
  }
  std::filesystem::rename(PathFromUtf8(part), PathFromUtf8(LocalFile), ec);
  if (ec) {
    discard();
    throw QxError(action + " failed: cannot replace " + LocalFile + " (" + ec.message() + ")");
  }
  s.size_told = !text && expected >= 0;
  s.Progress(received, received, true);
}

bool FtpSession::SizeWasTold() const { return impl_->size_told; }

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
    const Outcome probe = s.Run();
    if (probe.stop != Stop::kNone) throw QxError(s.FailureText(action, probe));
    if (probe.code == CURLE_OK) {
      throw QxError(action + " failed: " + RemoteFile + " is on the server already");
    }
  }

  s.ResetOperationOptions();
  curl_easy_setopt(s.easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(s.easy, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(s.easy, CURLOPT_READFUNCTION, &ReadFromFile);
  curl_easy_setopt(s.easy, CURLOPT_READDATA, file.get());
  curl_easy_setopt(s.easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
  s.direction = Direction::kOut;
  s.upload_size = static_cast<std::int64_t>(size);
  const Outcome out = s.Run();
  if (!out.ok()) throw QxError(s.FailureText(action, out));
  s.Progress(static_cast<std::int64_t>(size), static_cast<std::int64_t>(size), true);
}

void FtpSession::ListDirectory() {
  Impl& s = *impl_;
  const std::string action = "Listing of " + RemoteFile;
  CheckRemoteName(action, RemoteFile);
  s.RequireLogon(action);
  DownloadSink listing(nullptr, false, std::nullopt);  // the entries are not used
  s.ResetOperationOptions();
  const std::string command = "LIST " + RemoteFile;
  curl_easy_setopt(s.easy, CURLOPT_URL, s.base_url.c_str());
  curl_easy_setopt(s.easy, CURLOPT_CUSTOMREQUEST, command.c_str());
  s.direction = Direction::kIn;
  s.sink = &listing;
  const Outcome out = s.Run();
  s.sink = nullptr;
  if (out.stop != Stop::kNone) throw QxError(s.FailureText(action, out));
  // A name that is not there: 550, or 450, which libcurl takes for an
  // empty listing (or, after an empty data connection, for a cut one).
  if (s.last_code == 450 || s.last_code == 550) {
    throw QxError(FtpFailureText(action, CURLE_REMOTE_FILE_NOT_FOUND, s.last_reply));
  }
  if (out.code != CURLE_OK) throw QxError(s.FailureText(action, out));
}

void FtpSession::Logoff() {
  Impl& s = *impl_;
  if (!s.logged_on) return;
  // QUIT through the same loop as every other command, so the window runs
  // while the server answers; a server that does not answer soon is cut
  // off. libcurl's own QUIT, sent while it closes the connection, would
  // wait inside libcurl for as long as the response time-out.
  curl_slist* quit = curl_slist_append(nullptr, "QUIT");
  s.ResetOperationOptions();
  curl_easy_setopt(s.easy, CURLOPT_URL, s.base_url.c_str());
  curl_easy_setopt(s.easy, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(s.easy, CURLOPT_QUOTE, quit);
  s.Run(Timeouts.quit);
  // The server has answered (or been cut off): libcurl's own QUIT goes
  // nowhere.
  ShutDownSocket(s.control);
  s.Close();
  curl_slist_free_all(quit);
  s.Status("Disconnected");
}

std::string PartialFileName(const std::string& local_file) { return local_file + ".part"; }

}  // namespace qx
