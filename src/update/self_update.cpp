#include "update/self_update.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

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
#include "platform/path_text.h"
#include "platform/qx_error.h"
#include "update/sha256.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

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
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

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
  const auto [end, err] = std::from_chars(first, last, offer.size);
  if (size_text.empty() || err != std::errc() || end != last || offer.size <= 0) {
    out.error = "the control file gives no valid size (\"" + size_text + "\")";
    return out;
  }
  if (!IsSha256Hex(offer.sha256)) {
    out.error = "the control file gives no valid SHA-256 (\"" + offer.sha256 + "\")";
    return out;
  }
  out.offer = offer;
  return out;
}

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
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(exe.c_str(), argv.data());
#endif
  throw QxError("Restart of " + exe + " failed: " + std::strerror(errno));
}

SelfUpdateSettings MakeSelfUpdateSettings(const UpdateServer& server,
                                          const std::string& own_exe_path,
                                          const std::vector<std::string>& arguments) {
  SelfUpdateSettings s;
  s.endpoint = server.endpoint;
  s.account = server.update_account;
  s.timeouts = server.timeouts;
  s.own_exe_path = own_exe_path;
  s.own_version = GetFileVersionText(own_exe_path);
  s.arguments = arguments;
  return s;
}

SelfUpdater::SelfUpdater(SelfUpdateSettings settings, SelfUpdateProgress& webwiz)
    : settings_(std::move(settings)),
      webwiz_(webwiz),
      log_(settings_.app_dir.empty() ? std::string() : settings_.app_dir + kUpdateLogName) {}

void SelfUpdater::SetUpdateLog(const std::string& app_dir) {
  settings_.app_dir = app_dir;
  log_ = UpdateLog(app_dir + kUpdateLogName);
}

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
  // Reaching here means the utility was not restarted.
  webwiz_.ShowOutcome(result.message);
}

bool SelfUpdater::NewVersionAvailable() {
  offer_.reset();
  if (settings_.app_dir.empty()) return false;  // the log is not set yet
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
  offer_ = reading.offer;
  log_.Write("New version " + offer_->version + " available as " + offer_->file + " (" +
             std::to_string(offer_->size) + " bytes)");
  return true;
}

WizardResult SelfUpdater::Install(
    const std::function<void(const std::string& step, int percent)>& progress) {
  auto step = [&](const std::string& text, int percent) {
    if (progress) progress(text, percent);
  };
  auto fail = [&](const std::string& text) {
    log_.Write("Update not installed: " + text);
    step("Update not installed: " + text, 100);
    return WizardResult{false, text};
  };

  step("Preparing the update", 0);
  std::error_code ec;
  fs::current_path(PathFromUtf8(settings_.app_dir), ec);
  if (ec) log_.Write("Cannot make " + settings_.app_dir + " the working folder: " + ec.message());

  if (!offer_ && !NewVersionAvailable()) return fail("no new version is offered");
  const SelfUpdateOffer offer = *offer_;

  const fs::path own = PathFromUtf8(settings_.own_exe_path);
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
  log_.Write("Size and SHA-256 verified");

  step("Installing version " + offer.version, 100);
  const auto old_perms = fs::status(own, ec).permissions();
  fs::remove(aside, ec);
  fs::rename(own, aside, ec);
  if (ec) {
    discard();
    return fail("cannot move " + settings_.own_exe_path + " aside: " + ec.message());
  }
  log_.Write("Moved the running version aside to " + PathToUtf8(aside));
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

  step("Restarting", 100);
  std::string command = settings_.own_exe_path;
  for (const auto& a : settings_.arguments) command += " " + a;
  log_.Write("Restarting: " + command);
  try {
    settings_.restart(settings_.own_exe_path, settings_.arguments);
  } catch (const std::exception& e) {
    log_.Write(std::string("Restart failed: ") + e.what());
    return WizardResult{true, e.what()};
  }
  return WizardResult{true, "Version " + offer.version + " installed"};
}

}  // namespace qx
