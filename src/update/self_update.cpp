/*
 * Checks the update account for a newer build of the utility and installs it in place of the
 * running executable. NewVersionAvailable fetches the control file, ParseControlFile checks its
 * values and CompareVersions decides whether it is newer; the accepted offer is kept in offer_.
 * Install downloads the offered file beside the executable, checks its size, hash, signature and
 * embedded version, and swaps it in by renaming. It then either hands over to a child through the
 * instance guard or restarts. A version that does not start is put back and recorded so that later
 * checks skip it.
 */
#include "update/self_update.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <process.h>

#include "platform/utf8.h"
#include "platform/win32/command_line.h"
#else
#include <unistd.h>
#endif

#include "core/file_head.h"
#include "core/file_version_text.h"
#include "core/ini_text.h"
#include "platform/ascii.h"
#include "platform/child_process.h"
#include "platform/path_text.h"
#include "platform/pos_path.h"
#include "platform/qx_error.h"
#include "platform/replace_file.h"
#include "update/sha256.h"
#include "update/update_signature.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

// Splits dotted decimal text into numbers, e.g. "2.10.3" into {2, 10, 3}. Each part must be one to
// nine digits, so the largest, 999999999, still fits a uint32_t. An empty text, an empty part as
// in "2..3" or "2.", or any other character fails.
bool ParseVersionParts(std::string_view text, std::vector<std::uint32_t>& parts) {
  parts.clear();
  if (text.empty()) return false;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    const std::string_view part =
        text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
    if (part.empty() || part.size() > 9) return false;
    std::uint32_t value = 0;
    for (char c : part) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    parts.push_back(value);
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// A file name on the account, never a path: it also names the file we
// write beside the utility.
bool IsBareFileName(const std::string& name) {
  // Refuses control bytes, DEL, the separators / and \, the colon and the names "." and ".."; a
  // name longer than 255 bytes fails too.
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

// Needs exactly 64 hex digits of either case; ParseControlFile lowercases the text before this
// check.
bool IsSha256Hex(const std::string& s) {
  if (s.size() != 64) return false;
  for (char c : s) {
    if (std::isxdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b])) != 0) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])) != 0) --e;
  return s.substr(b, e - b);
}

std::string OversizedControlFile(std::uint64_t size) {
  return "the control file is " + std::to_string(size) + " bytes, more than the " +
         std::to_string(kControlFileSizeLimit) + " a control file may have";
}

}  // namespace

// The file is read up to kControlFileSizeLimit bytes. A head marked cut is refused before parsing,
// reported with the size ReadFileHead gives.
ControlFileReading ReadControlFile(const std::string& path) {
  ControlFileReading out;
  const auto head = ReadFileHead(path, kControlFileSizeLimit);
  if (!head) {
    out.error = "the control file " + path + " is missing";
    return out;
  }
  if (head->cut) {
    out.error = OversizedControlFile(head->size);
    return out;
  }
  return ParseControlFile(head->bytes);
}

// The limit is checked again for bytes passed in directly. The five keys are read from the section
// named kSelfUpdateSignature and trimmed, and the hex values are lowercased. The first bad value,
// in the order version, file, size, SHA-256, signature, sets error and leaves offer empty.
ControlFileReading ParseControlFile(std::string_view bytes) {
  ControlFileReading out;
  if (bytes.size() > kControlFileSizeLimit) {
    out.error = OversizedControlFile(bytes.size());
    return out;
  }
  const IniText ini = IniText::FromBytes(std::string(bytes));
  SelfUpdateOffer offer;
  offer.version = Trim(ini.ReadString(kSelfUpdateSignature, "version", ""));
  offer.file = Trim(ini.ReadString(kSelfUpdateSignature, "file", ""));
  const std::string size_text = Trim(ini.ReadString(kSelfUpdateSignature, "size", ""));
  offer.sha256 = AsciiLower(Trim(ini.ReadString(kSelfUpdateSignature, "sha256", "")));
  offer.signature = AsciiLower(Trim(ini.ReadString(kSelfUpdateSignature, "signature", "")));

  std::vector<std::uint32_t> parts;
  if (!ParseVersionParts(offer.version, parts)) {
    out.error = "the control file gives no valid version (\"" + offer.version + "\")";
    return out;
  }
  if (!IsBareFileName(offer.file)) {
    out.error = "the control file gives no valid file name (\"" + offer.file + "\")";
    return out;
  }
  const char* first = size_text.data();
  const char* last = first + size_text.size();
  // from_chars must use up the whole text: "1024" passes, while "10kB", "+1024", "0" and "-5" are
  // refused.
  const auto [end, err] = std::from_chars(first, last, offer.size);
  if (size_text.empty() || err != std::errc() || end != last || offer.size <= 0) {
    out.error = "the control file gives no valid size (\"" + size_text + "\")";
    return out;
  }
  if (!IsSha256Hex(offer.sha256)) {
    out.error = "the control file gives no valid SHA-256 (\"" + offer.sha256 + "\")";
    return out;
  }
  // An empty signature passes here; Install refuses it only when it has a public key.
  if (!offer.signature.empty() && !IsSignatureHex(offer.signature)) {
    out.error = "the control file gives no valid signature (\"" + offer.signature + "\")";
    return out;
  }
  out.offer = offer;
  return out;
}

// Compares part by part, with a missing part counting as 0: "1.2" equals "1.2.0", and "1.10" is
// newer than "1.9". The result is -1 when a is older, 1 when it is newer and 0 when equal; it is
// nullopt when either text does not parse.
std::optional<int> CompareVersions(std::string_view a, std::string_view b) {
  std::vector<std::uint32_t> pa, pb;
  if (!ParseVersionParts(a, pa) || !ParseVersionParts(b, pb)) return std::nullopt;
  const std::size_t n = std::max(pa.size(), pb.size());
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t x = i < pa.size() ? pa[i] : 0;
    const std::uint32_t y = i < pb.size() ? pb[i] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

void RestartProcess(const std::string& exe, const std::vector<std::string>& arguments) {
#ifdef _WIN32
  // The C runtime's exec starts the new process and ends this one. It joins
  // the arguments into one command line as they are, so each is quoted for
  // the new program to split back as it was.
  std::vector<std::wstring> wide;
  auto widen = [](const std::string& s) {
    const std::u16string u = Utf8ToUtf16(s);
    return std::wstring(u.begin(), u.end());
  };
  wide.push_back(platform::QuotedArgument(widen(exe)));
  for (const auto& a : arguments) wide.push_back(platform::QuotedArgument(widen(a)));
  std::vector<const wchar_t*> argv;
  for (const auto& w : wide) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  const std::wstring path = widen(exe);
  _wexecv(path.c_str(), argv.data());
#else
  std::vector<std::string> all;
  all.push_back(exe);
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of all, which must stay alive until execv.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(exe.c_str(), argv.data());
#endif
  // A successful exec replaces this process and never returns, so reaching here means it failed,
  // and errno says why.
  throw QxError("Restart of " + exe + " failed: " + std::strerror(errno));
}

// Takes the endpoint, update account and timeouts from the server. own_version is the executable's
// own version text and app_dir its folder. Settings such as guard, restart and log_file are not
// set here.
SelfUpdateSettings MakeSelfUpdateSettings(const UpdateServer& server,
                                          const std::string& own_exe_path,
                                          const std::vector<std::string>& arguments) {
  SelfUpdateSettings s;
  s.endpoint = server.endpoint;
  s.account = server.update_account;
  s.timeouts = server.timeouts;
  s.own_exe_path = own_exe_path;
  s.own_version = GetFileVersionText(own_exe_path);
  s.public_key = BuildPublicKey();
  s.app_dir = FolderOf(own_exe_path);
  s.arguments = arguments;
  return s;
}

// log_ is built from settings_.log_file after the move, so settings_ must be initialized before
// log_.
SelfUpdater::SelfUpdater(SelfUpdateSettings settings, SelfUpdateProgress& webwiz)
    : settings_(std::move(settings)),
      webwiz_(webwiz),
      log_(settings_.log_file) {}

// Points the log at kUpdateLogName in app_dir by replacing the log object; later writes go to that
// file.
void SelfUpdater::SetUpdateLog(const std::string& app_dir) {
  settings_.log_file = app_dir + kUpdateLogName;
  log_ = UpdateLog(settings_.log_file);
}

// Steps go to the callback that Install stores; before Install runs they are dropped.
void SelfUpdater::Step(const std::string& text, int percent) {
  if (progress_) progress_(text, percent);
}

// This is only for the log: the arguments are joined with single spaces and not quoted.
std::string SelfUpdater::CommandLine() const {
  std::string command = settings_.own_exe_path;
  for (const auto& a : settings_.arguments) command += " " + a;
  return command;
}

// Calls settings_.restart with the same executable and arguments. An exception is logged and its
// text returned; nullopt means restart returned without raising.
std::optional<std::string> SelfUpdater::Restart() {
  log_.Write("Restarting: " + CommandLine());
  try {
    settings_.restart(settings_.own_exe_path, settings_.arguments);
  } catch (const std::exception& e) {
    log_.Write(std::string("Restart failed: ") + e.what());
    return std::string(e.what());
  }
  return std::nullopt;
}

std::string SelfUpdater::FailedVersionPath() const { return settings_.app_dir + kFailedVersionFile; }

// Sets a session to binary and passive, with the update account and the settings' timeouts. Its
// hooks keep the wizard window alive and cancel the operation when the window's session ends.
void SelfUpdater::Prepare(FtpSession& session) {
  session.RemoteHost = settings_.endpoint.host;
  session.RemotePort = settings_.endpoint.port;
  session.User = settings_.account.user;
  session.Password = settings_.account.password;
  session.TransferMode = FtpSession::kModeBinary;
  session.Passive = true;  // whatever the transfer-mode setting says
  session.Timeouts = settings_.timeouts;
  session.OnKeepAlive = [this] { webwiz_.KeepAlive(); };
  session.Cancelled = [this] { return webwiz_.SessionEnding(); };
}

void SelfUpdater::RunWizard() {
  const WizardResult result = Install([this](const std::string& step, int percent) {
    webwiz_.ShowStep(step, percent);
  });
  // Reaching here means the utility was not restarted; after a hand-over
  // the new version runs and this process is ending.
  if (!result.handed_over) webwiz_.ShowOutcome(result.message);
}

// Any earlier offer is cleared first, so a failed check leaves none behind for Install. Any
// failure while fetching the control file into app_dir ends the check with false and a log line.
bool SelfUpdater::NewVersionAvailable() {
  offer_.reset();
  if (settings_.app_dir.empty()) return false;  // nowhere to put what it fetches
  log_.Write("Checking for a new version (running " + settings_.own_version + ")");
  const std::string control = settings_.app_dir + kSelfUpdateControlFile;
  try {
    FtpSession webup;
    Prepare(webup);
    webup.Logon();
    webup.LocalFile = control;
    webup.RemoteFile = kSelfUpdateControlFile;
    webup.Download();
    webup.Logoff();
  } catch (const std::exception& e) {
    log_.Write(std::string("No update information: ") + e.what());
    return false;
  }
  const ControlFileReading reading = ReadControlFile(control);
  if (!reading.offer) {
    log_.Write("Control file not usable: " + reading.error);
    return false;
  }
  // order is -1 only when the running version is older than the offered one. Equal, newer or
  // unparsable running versions all mean no update.
  const auto order = CompareVersions(settings_.own_version, reading.offer->version);
  if (!order) {
    log_.Write("The running version \"" + settings_.own_version +
               "\" cannot be compared; no update");
    return false;
  }
  if (*order >= 0) {
    log_.Write("No new version (server offers " + reading.offer->version + ")");
    return false;
  }
  // The failed-version file holds one version that did not start here. A match skips the offer; a
  // file over 64 bytes is ignored.
  if (const auto failed = ReadFileHead(FailedVersionPath(), 64);
      failed && !failed->cut && Trim(failed->bytes) == reading.offer->version) {
    log_.Write("Version " + reading.offer->version +
               " did not start here before; it is not installed again");
    return false;
  }
  offer_ = reading.offer;
  log_.Write("New version " + offer_->version + " available as " + offer_->file + " (" +
             std::to_string(offer_->size) + " bytes)");
  return true;
}

// Installs offer_, running the check first when no offer is kept. After the download, each failure
// removes the .new file and returns through fail, which logs the reason and shows it as the last
// step.
WizardResult SelfUpdater::Install(
    const std::function<void(const std::string& step, int percent)>& progress) {
  progress_ = progress;
  auto step = [&](const std::string& text, int percent) { Step(text, percent); };
  auto fail = [&](const std::string& text) {
    log_.Write("Update not installed: " + text);
    step("Update not installed: " + text, 100);
    return WizardResult{false, false, text};
  };

  step("Preparing the update", 0);
  std::error_code ec;
  fs::current_path(PathFromUtf8(settings_.app_dir), ec);
  if (ec) log_.Write("Cannot make " + settings_.app_dir + " the working folder: " + ec.message());

  if (!offer_ && !NewVersionAvailable()) return fail("no new version is offered");
  const SelfUpdateOffer offer = *offer_;

  const fs::path own = PathFromUtf8(settings_.own_exe_path);
  // For an executable "/opt/qx/pos" the new file is "/opt/qx/pos.new" and the old one moves to
  // "/opt/qx/pos.old". For "C:\qx\pos.exe" the extension is replaced, giving "C:\qx\pos.old".
  const std::string fresh = settings_.own_exe_path + ".new";  // beside it: renames stay on one file system
  fs::path aside = own;
  aside.replace_extension(".old");

  log_.Write("Downloading " + offer.file + " into " + fresh);
  step("Downloading version " + offer.version, 0);
  try {
    FtpSession webwiz;
    Prepare(webwiz);
    webwiz.OnTransfer = [&](std::int64_t, int percent) {
      step("Downloading version " + offer.version, percent);
    };
    webwiz.Logon();
    webwiz.LocalFile = fresh;
    webwiz.RemoteFile = offer.file;
    // A larger file is not the one offered: it is not fetched to its end.
    webwiz.SizeLimit = offer.size;
    webwiz.Download();
    webwiz.Logoff();
  } catch (const std::exception& e) {
    return fail(e.what());
  }

  step("Checking the new version", 100);
  auto discard = [&] { fs::remove(PathFromUtf8(fresh), ec); };
  // The size is checked before hashing. An error from file_size, such as a missing file, counts as
  // a mismatch and shows as "none".
  const auto size = fs::file_size(PathFromUtf8(fresh), ec);
  if (ec || static_cast<std::int64_t>(size) != offer.size) {
    discard();
    return fail("size mismatch: expected " + std::to_string(offer.size) + " bytes, got " +
                (ec ? std::string("none") : std::to_string(size)));
  }
  const auto hash = Sha256OfFile(fresh);
  if (!hash || *hash != offer.sha256) {
    discard();
    return fail("SHA-256 mismatch: expected " + offer.sha256 + ", got " +
                (hash ? *hash : std::string("an unreadable file")));
  }
  // The SHA-256 comes from the same account as the file: it guards against a
  // cut transfer, the signature against a replaced file.
  if (!settings_.public_key.empty()) {
    if (offer.signature.empty()) {
      discard();
      return fail("the new file is not signed, and this utility installs only signed updates");
    }
    if (const auto wrong = CheckFileSignature(fresh, offer.signature, settings_.public_key)) {
      discard();
      return fail("signature refused: " + *wrong);
    }
    log_.Write("Signature verified");
  }
  // The control file may name a version the file is not: installing it
  // would offer the same update again at every start.
  const std::string embedded = GetFileVersionText(fresh);
  // An embedded version that does not parse, such as empty text, fails just as a different one
  // does.
  const auto same = CompareVersions(embedded, offer.version);
  if (!same || *same != 0) {
    discard();
    return fail(embedded.empty() ? "the new file carries no version, " + offer.version +
                                       " was offered"
                                 : "the new file is version " + embedded + ", not the offered " +
                                       offer.version);
  }
  log_.Write("Size, SHA-256 and version " + embedded + " verified");

  step("Installing version " + offer.version, 100);
  // The old file's permissions are carried over to the new one, with execute for all and read for
  // the owner added.
  const auto old_perms = fs::status(own, ec).permissions();
  // An earlier .old copy is removed so the rename has a free name. A failed remove shows only
  // through the rename's error.
  fs::remove(aside, ec);
  fs::rename(own, aside, ec);
  if (ec) {
    discard();
    return fail("cannot move " + settings_.own_exe_path + " aside: " + ec.message());
  }
  log_.Write("Moved the running version aside to " + PathToUtf8(aside));
  // If the new file cannot take the executable's name, the old one is renamed back, and the
  // message says whether that worked.
  fs::rename(PathFromUtf8(fresh), own, ec);
  if (ec) {
    const std::string why = ec.message();
    std::error_code back;
    fs::rename(aside, own, back);
    discard();
    return fail("cannot put the new version in place: " + why +
                (back ? "; the old version could not be put back: " + back.message()
                      : "; the old version is back in place"));
  }
  fs::permissions(own,
                  old_perms | fs::perms::owner_exec | fs::perms::group_exec |
                      fs::perms::others_exec | fs::perms::owner_read,
                  ec);
  if (ec) log_.Write("Cannot make the new version executable: " + ec.message());
  log_.Write("Installed version " + offer.version + " as " + settings_.own_exe_path);
  // With an instance guard the new version is started as a child and waited for. Without one, the
  // process is replaced through Restart.
  if (settings_.guard != nullptr) return HandOver(offer, PathToUtf8(aside));

  step("Restarting", 100);
  // Restart returning with text means no restart took place; that text becomes the message, though
  // the new file is installed.
  if (auto failed = Restart()) return WizardResult{true, false, *failed};
  return WizardResult{true, false, "Version " + offer.version + " installed"};
}

// Starts the installed file as a child, with the hand-over token in kHandOverVariable, and polls
// every 20 ms until the guard reports that token up. If the child ends, the session ends or
// start_confirmation passes first, PutBack takes over. Only a session end skips the restart of the
// old version.
WizardResult SelfUpdater::HandOver(const SelfUpdateOffer& offer, const std::string& aside) {
  using Clock = std::chrono::steady_clock;
  platform::InstanceGuard& guard = *settings_.guard;
  Step("Starting version " + offer.version, 100);
  log_.Write("Starting: " + CommandLine());

  std::string token;
  try {
    token = guard.OfferHandOver();
  } catch (const std::exception& e) {
    return PutBack(offer, aside, e.what(), true);
  }
  std::optional<platform::ChildProcess> started;
  try {
    started.emplace(settings_.own_exe_path, settings_.arguments,
                    std::vector<std::pair<std::string, std::string>>{
                        {platform::kHandOverVariable, token}});
  } catch (const std::exception& e) {
    return PutBack(offer, aside, e.what(), true);
  }

  const auto since = Clock::now();
  for (;;) {
    if (guard.HandOverStateOf(token) == platform::HandOverState::kUp) break;
    if (const auto code = started->ExitCode()) {
      // It may have shown its window and ended just after.
      if (guard.HandOverStateOf(token) == platform::HandOverState::kUp) break;
      return PutBack(offer, aside,
                     "it ended with exit status " + std::to_string(*code) +
                         " before its window showed",
                     true);
    }
    if (webwiz_.SessionEnding()) {
      started->Kill();
      return PutBack(offer, aside, "the session ended while it started", false);
    }
    if (Clock::now() - since > settings_.start_confirmation) {
      started->Kill();
      const auto seconds =
          std::chrono::duration_cast<std::chrono::duration<double>>(settings_.start_confirmation);
      // For a start_confirmation of 15000 ms the message reads "within 15.0 s".
      char text[32];
      std::snprintf(text, sizeof text, "%.1f", seconds.count());
      return PutBack(offer, aside,
                     std::string("its window did not show within ") + text + " s; it was ended",
                     true);
    }
    webwiz_.KeepAlive();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Once the new process is up, the offer is withdrawn and end_process, when set, ends this one;
  // handed_over tells RunWizard to show nothing.
  guard.WithdrawHandOver();
  log_.Write("Version " + offer.version + " started and took over");
  if (settings_.end_process) settings_.end_process();
  return WizardResult{true, true, "Version " + offer.version + " installed"};
}

// Withdraws any hand-over, deletes the new executable and renames the .old copy back. When that
// rename fails nothing is recorded and no restart is tried. Otherwise the version is written to
// the failed-version file that NewVersionAvailable reads, and with restart set the restored
// version is started through Restart, which logs its own failure.
WizardResult SelfUpdater::PutBack(const SelfUpdateOffer& offer, const std::string& aside,
                                  const std::string& why, bool restart) {
  if (settings_.guard != nullptr) settings_.guard->WithdrawHandOver();
  log_.Write("Version " + offer.version + " did not start: " + why);
  const fs::path own = PathFromUtf8(settings_.own_exe_path);
  std::error_code ec;
  fs::remove(own, ec);
  fs::rename(PathFromUtf8(aside), own, ec);
  if (ec) {
    const std::string text = "version " + offer.version + " did not start (" + why +
                             ") and the running version could not be put back from " + aside +
                             ": " + ec.message();
    log_.Write(text);
    Step("Update failed: " + text, 100);
    return WizardResult{false, false, text};
  }
  log_.Write("Put version " + settings_.own_version + " back in place");
  // Remembered, so the same file is not fetched and started at every start.
  if (!platform::ReplaceFileContents(FailedVersionPath(), offer.version + "\n")) {
    log_.Write("Cannot write " + FailedVersionPath());
  }
  const std::string text = "version " + offer.version + " did not start (" + why +
                           "); version " + settings_.own_version + " was put back";
  Step("Update not installed: " + text, 100);
  if (restart) Restart();
  return WizardResult{false, false, text};
}

}  // namespace qx
