// The self-update against a real FTP server, with a real program standing
// in for the utility: the offer from the control file, the replacement of
// the running executable and its restart, and every refusal that must
// leave the installed program as it was.
#ifndef _WIN32
#include <unistd.h>
#endif

#include <gmock/gmock.h>
#include <sodium.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/ascii.h"
#include "platform/instance_guard.h"
#include "platform/path_text.h"
#include "platform/pos_path.h"
#include "platform/qx_error.h"
#include "support/linux_program.h"
#include "support/process.h"
#include "support/recording_progress.h"
#include "support/scoped_env.h"
#include "support/update_world.h"
#include "update/self_update.h"
#include "update/sha256.h"
#include "update/update_signature.h"

namespace qx {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

#ifdef _WIN32
constexpr const char* kExe = ".exe";
#else
constexpr const char* kExe = "";
#endif

std::string Probe(const std::string& build) {
  return std::string(QX_FIXTURE_DIR) + "/selfupdate/probe_" + build + kExe;
}

std::string ControlFile(const std::string& version, const std::string& file, const std::string& size,
                        const std::string& sha) {
  return "[WebUpdate]\r\nversion=" + version + "\r\nfile=" + file + "\r\nsize=" + size +
         "\r\nsha256=" + sha + "\r\n";
}

// The same program made unrunnable while its version stays readable: an
// ELF file that is no executable (a relocatable object), a PE image for a
// machine that does not exist.
std::string NotRunnable(std::string bytes) {
#ifdef _WIN32
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes.at(i)); };
  const std::size_t pe = at(0x3C) | at(0x3D) << 8 | at(0x3E) << 16 | static_cast<std::size_t>(at(0x3F)) << 24;
  bytes.at(pe + 4) = 0x34;
  bytes.at(pe + 5) = 0x12;
#else
  bytes.at(16) = 1;  // e_type ET_REL
  bytes.at(17) = 0;
#endif
  return bytes;
}

// An Ed25519 key pair as the vendor holds it, made by libsodium.
struct VendorKey {
  unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
  unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
  VendorKey() {
    if (sodium_init() < 0) throw std::runtime_error("libsodium does not start");
    crypto_sign_keypair(public_key, secret_key);
  }
  std::string PublicHex() const {
    char hex[2 * crypto_sign_PUBLICKEYBYTES + 1];
    return sodium_bin2hex(hex, sizeof hex, public_key, sizeof public_key);
  }
  std::string Sign(const std::string& bytes) const {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(bytes.data()),
                         bytes.size(), secret_key);
    char hex[2 * crypto_sign_BYTES + 1];
    return sodium_bin2hex(hex, sizeof hex, signature, sizeof signature);
  }
};

// The working folder, put back after a test that lets the wizard change it.
class KeepWorkingFolder {
 public:
  KeepWorkingFolder() : saved_(fs::current_path()) {}
  ~KeepWorkingFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

class SelfUpdateTest : public ::testing::Test {
 protected:
  SelfUpdateTest() : server(test::ProgramAccounts()) {
    // As the running program names itself: the guard and the new version
    // must agree on the path.
    own = PathToUtf8(fs::canonical(app.path()) / (std::string("qx_update") + kExe));
    fs::copy_file(Probe("old"), own);
    fs::permissions(own, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    old_bytes = test::ReadFile(own);
    new_bytes = test::ReadFile(Probe("new"));
    test::WriteFile(server.update_file("qx_update_101"), new_bytes);
    // The running version offered again under a newer number, and a file
    // that carries no version at all.
    test::WriteFile(server.update_file("qx_update_stale"), old_bytes);
    plain_bytes = test::ReadFile(std::string(QX_FIXTURE_DIR) + "/selfupdate/restart" + kExe);
    test::WriteFile(server.update_file("qx_update_plain"), plain_bytes);
    good_control = ControlFile("1.0.1", "qx_update_101", std::to_string(new_bytes.size()),
                               Sha256Hex(new_bytes));
    marker = app.file("restarted.txt");

    settings.endpoint = {server.host(), server.port()};
    settings.account = UpdateAccount();
    settings.timeouts = test::ShortTimeouts();
    settings.own_exe_path = own;
    settings.own_version = "1.0.0";
    settings.app_dir = app.dir_with_sep();
    settings.log_file = app.file("update.log");
    settings.arguments = {marker, "/DEBUG"};
    // Start the installed program as the real restart would, but as a child
    // of the test, and wait for it.
    settings.restart = [this](const std::string& exe, const std::vector<std::string>& args) {
      restarts.push_back(exe);
      std::vector<std::string> argv{exe};
      argv.insert(argv.end(), args.begin(), args.end());
      test::Process child(argv);
      restarted_exit = child.WaitExit(std::chrono::seconds(20));
    };
  }

  std::string Log() const {
    return fs::exists(app.file("update.log")) ? test::ReadFile(app.file("update.log")) : "";
  }

  test::FtpServer server;
  test::TempDir app;
  test::RecordingProgress webwiz;
  std::string own, old_bytes, new_bytes, plain_bytes, good_control, marker;
  SelfUpdateSettings settings;
  std::vector<std::string> restarts;
  std::optional<int> restarted_exit;
};

TEST_F(SelfUpdateTest, NewVersionAvailableReadsTheControlFile) {
  struct Case {
    const char* name;
    std::optional<std::string> control;  // nullopt: not on the server
    std::string own_version;
    bool available;
    const char* logged;
  };
  const std::string sha = Sha256Hex(new_bytes);
  const std::string size = std::to_string(new_bytes.size());
  const Case cases[] = {
      {"newer", good_control, "1.0.0", true, "New version 1.0.1 available"},
      {"newer by a two-digit part", ControlFile("1.0.10", "qx_update_101", size, sha), "1.0.9",
       true, "New version 1.0.10 available"},
      {"same", good_control, "1.0.1", false, "No new version"},
      {"older", good_control, "1.1.0", false, "No new version"},
      {"missing", std::nullopt, "1.0.0", false, "No update information"},
      {"empty", std::string(), "1.0.0", false, "Control file not usable"},
      {"other section", "[Update]\nversion=9.0\nfile=x\nsize=1\nsha256=" + sha + "\n", "1.0.0",
       false, "Control file not usable"},
      {"no hash", ControlFile("1.0.1", "qx_update_101", size, ""), "1.0.0", false,
       "no valid SHA-256"},
      {"short hash", ControlFile("1.0.1", "qx_update_101", size, sha.substr(1)), "1.0.0", false,
       "no valid SHA-256"},
      {"hash not hex", ControlFile("1.0.1", "qx_update_101", size, std::string(64, 'g')),
       "1.0.0", false, "no valid SHA-256"},
      {"size not a number", ControlFile("1.0.1", "qx_update_101", "12k", sha), "1.0.0", false,
       "no valid size"},
      {"size zero", ControlFile("1.0.1", "qx_update_101", "0", sha), "1.0.0", false,
       "no valid size"},
      {"size negative", ControlFile("1.0.1", "qx_update_101", "-4", sha), "1.0.0", false,
       "no valid size"},
      {"path instead of a name", ControlFile("1.0.1", "../qx_update_101", size, sha), "1.0.0",
       false, "no valid file name"},
      {"folder in the name", ControlFile("1.0.1", "sub/x", size, sha), "1.0.0", false,
       "no valid file name"},
      {"version with letters", ControlFile("1.0.x", "qx_update_101", size, sha), "1.0.0", false,
       "no valid version"},
      {"version with empty part", ControlFile("1..1", "qx_update_101", size, sha), "1.0.0", false,
       "no valid version"},
      {"own version unknown", good_control, "", false, "cannot be compared"},
      {"signature not hex", good_control + "signature=" + std::string(128, 'x') + "\r\n", "1.0.0",
       false, "no valid signature"},
      {"signature cut short", good_control + "signature=" + std::string(127, 'a') + "\r\n",
       "1.0.0", false, "no valid signature"},
      // A good offer followed by more than a control file may hold.
      {"far too large", good_control + std::string(kControlFileSizeLimit, ';'), "1.0.0", false,
       "more than the 65536 a control file may have"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(app.file("update.log"));
    fs::remove(server.update_file("qx_update.INF"));
    if (c.control) test::WriteFile(server.update_file("qx_update.INF"), *c.control);
    settings.own_version = c.own_version;
    const fs::path before = fs::current_path();
    SelfUpdater webup(settings, webwiz);
    EXPECT_EQ(webup.NewVersionAvailable(), c.available);
    EXPECT_EQ(webup.offer().has_value(), c.available);
    EXPECT_THAT(Log(), HasSubstr(c.logged));
    EXPECT_EQ(fs::current_path(), before);
  }
  EXPECT_EQ(test::ReadFile(own), old_bytes);
  EXPECT_THAT(restarts, IsEmpty());
}

TEST_F(SelfUpdateTest, UnreachableServerMeansNoNewVersion) {
  settings.endpoint.port = 1;
  SelfUpdater webup(settings, webwiz);
  EXPECT_FALSE(webup.NewVersionAvailable());
  EXPECT_THAT(Log(), HasSubstr("cannot be reached"));
}

TEST_F(SelfUpdateTest, WizardReplacesTheExecutableAndRestartsIt) {
  KeepWorkingFolder keep;
  test::WriteFile(server.update_file("qx_update.INF"), good_control);
  SelfUpdater webup(settings, webwiz);
  ASSERT_TRUE(webup.NewVersionAvailable());

  std::vector<std::string> steps;
  std::vector<int> percents;
  const WizardResult result = webup.Install([&](const std::string& step, int percent) {
    if (steps.empty() || steps.back() != step) steps.push_back(step);
    percents.push_back(percent);
  });

  EXPECT_TRUE(result.installed) << result.message;
  EXPECT_EQ(test::ReadFile(own), new_bytes);
  EXPECT_EQ(test::ReadFile(app.file("qx_update.old")), old_bytes);
  EXPECT_FALSE(fs::exists(own + ".new"));
#ifndef _WIN32
  EXPECT_EQ(::access(own.c_str(), X_OK), 0);
#endif
  EXPECT_EQ(fs::current_path(), app.path());

  // Restarted with the same arguments; the new build ran and wrote its marker.
  EXPECT_THAT(restarts, ElementsAre(own));
  ASSERT_EQ(restarted_exit, 0);
  EXPECT_EQ(test::ReadFile(marker),
            "build=new\ncwd=" + fs::canonical(app.path()).string() + "\nargs=" + marker +
                " /DEBUG\n");

  EXPECT_THAT(steps, ElementsAre("Preparing the update", "Downloading version 1.0.1",
                                 "Checking the new version", "Installing version 1.0.1",
                                 "Restarting"));
  EXPECT_THAT(percents, testing::Contains(100));

  const std::string log = Log();
  const std::vector<std::string> in_order = {
      "New version 1.0.1 available", "Downloading qx_update_101",
      "Size, SHA-256 and version 1.0.1 verified",
      "Moved the running version aside", "Installed version 1.0.1",
      "Restarting: " + own + " " + marker + " /DEBUG"};
  std::size_t at = 0;
  for (const auto& text : in_order) {
    const auto found = log.find(text, at);
    ASSERT_NE(found, std::string::npos) << text << "\n" << log;
    at = found;
  }
  // Each line carries the date and time, dd/mm/yyyy hh:nn.
  // (std::regex: GoogleTest's own on Windows knows no groups or counts.)
  EXPECT_TRUE(std::regex_match(
      log, std::regex("([0-9]{2}/[0-9]{2}/[0-9]{4} [0-9]{2}:[0-9]{2} [^\n]*\n)+")))
      << log;
}

// A file that does not match what the control file promises, or that does
// not arrive whole, changes nothing: the installed program stays, nothing
// is left beside it, nothing restarts, and the reason is logged.
TEST_F(SelfUpdateTest, WizardRefusesAFileThatDoesNotMatch) {
  struct Case {
    const char* name;
    std::string control;
    bool cut_transfer;
    const char* logged;
  };
  const std::string size = std::to_string(new_bytes.size());
  const Case cases[] = {
      {"hash of another file",
       ControlFile("1.0.1", "qx_update_101", size, Sha256Hex(old_bytes)), false,
       "SHA-256 mismatch"},
      {"hash with one digit changed",
       ControlFile("1.0.1", "qx_update_101", size,
                   [&] {
                     std::string h = Sha256Hex(new_bytes);
                     h[10] = h[10] == '0' ? '1' : '0';
                     return h;
                   }()),
       false, "SHA-256 mismatch"},
      {"size differs",
       ControlFile("1.0.1", "qx_update_101", std::to_string(new_bytes.size() + 1),
                   Sha256Hex(new_bytes)),
       false, "size mismatch"},
      {"file not on the server", ControlFile("1.0.1", "absent_file", size, Sha256Hex(new_bytes)),
       false, "not on the server"},
      {"transfer cut midway", good_control, true, "Download of qx_update_101 failed"},
      // Installed, it would be offered again at every start.
      {"running version offered as newer",
       ControlFile("1.0.1", "qx_update_stale", std::to_string(old_bytes.size()),
                   Sha256Hex(old_bytes)),
       false, "the new file is version 1.0.0, not the offered 1.0.1"},
      {"file without a version",
       ControlFile("1.0.1", "qx_update_plain", std::to_string(plain_bytes.size()),
                   Sha256Hex(plain_bytes)),
       false, "the new file carries no version, 1.0.1 was offered"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeepWorkingFolder keep;
    fs::remove(app.file("update.log"));
    server.ClearFaults();
    if (c.cut_transfer) server.InjectFault("qx_update_101", test::FtpFault::kDropMidway);
    test::WriteFile(server.update_file("qx_update.INF"), c.control);
    SelfUpdater webup(settings, webwiz);
    ASSERT_TRUE(webup.NewVersionAvailable());
    std::string last_step;
    const WizardResult result =
        webup.Install([&](const std::string& step, int) { last_step = step; });
    EXPECT_FALSE(result.installed);
    EXPECT_THAT(result.message, HasSubstr(c.logged));
    EXPECT_THAT(last_step, HasSubstr("Update not installed"));
    EXPECT_EQ(test::ReadFile(own), old_bytes);
    EXPECT_FALSE(fs::exists(own + ".new"));
    EXPECT_FALSE(fs::exists(own + ".new.part"));
    EXPECT_FALSE(fs::exists(app.file("qx_update.old")));
    EXPECT_THAT(restarts, IsEmpty());
    EXPECT_THAT(Log(), HasSubstr("Update not installed"));
    EXPECT_THAT(Log(), HasSubstr(c.logged));
  }
}

// A file larger than the control file announces is not fetched to its
// end: refused when the server tells its size, cut off as soon as the
// bytes pass the announced size when it does not.
TEST_F(SelfUpdateTest, WizardStopsAFileLargerThanAnnounced) {
  const std::string big(32 * 1024 * 1024, 'B');
  for (const bool size_told : {true, false}) {
    SCOPED_TRACE(size_told ? "server tells the size" : "server does not tell the size");
    KeepWorkingFolder keep;
    const std::string name = size_told ? "qx_update_told" : "qx_update_untold";
    test::WriteFile(server.update_file(name), big);
    server.ClearFaults();
    if (!size_told) server.InjectFault(name, test::FtpFault::kNoSize);
    server.ClearCommands();
    test::WriteFile(
        server.update_file("qx_update.INF"),
        ControlFile("1.0.1", name, std::to_string(new_bytes.size()), Sha256Hex(new_bytes)));
    SelfUpdater webup(settings, webwiz);
    ASSERT_TRUE(webup.NewVersionAvailable());
    const WizardResult result = webup.Install(nullptr);
    EXPECT_FALSE(result.installed);
    EXPECT_THAT(result.message, HasSubstr("larger than the " + std::to_string(new_bytes.size()) +
                                          " bytes expected"));
    EXPECT_EQ(test::ReadFile(own), old_bytes);
    EXPECT_FALSE(fs::exists(own + ".new"));
    EXPECT_FALSE(fs::exists(own + ".new.part"));
    EXPECT_THAT(restarts, IsEmpty());
    if (size_told) {
      EXPECT_THAT(server.CommandsNamed("RETR"), Not(Contains(HasSubstr(name))));
    } else {
      // The server learns of the end when it next sends: its account of the
      // transfer then shows it cut short.
      std::vector<test::FtpTransfer> sent;
      EXPECT_TRUE(test::Eventually(
          [&] {
            sent = server.Transfers();
            return !sent.empty() && sent.back().name == name;
          },
          std::chrono::seconds(20)));
      ASSERT_FALSE(sent.empty());
      EXPECT_FALSE(sent.back().complete);
      EXPECT_LT(sent.back().bytes, static_cast<long long>(big.size()));
    }
  }
}

// The new version starts beside the running one, is let in by the guard
// through the hand-over and reports that its window shows; only then does
// the running one end. Any other start is still refused meanwhile.
TEST_F(SelfUpdateTest, WizardHandsTheInstanceOverToTheNewVersion) {
  KeepWorkingFolder keep;
  test::WriteFile(server.update_file("qx_update.INF"), good_control);
  platform::InstanceGuard running(own);
  ASSERT_FALSE(running.ActivatePreviousInstance(running.ApplicationWindowHandle(), 1));
  settings.guard = &running;
  settings.arguments = {marker, "linger"};
  int ended = 0;
  settings.end_process = [&] { ++ended; };
  SelfUpdater webup(settings, webwiz);
  ASSERT_TRUE(webup.NewVersionAvailable());

  std::vector<std::string> steps;
  const WizardResult result = webup.Install([&](const std::string& step, int) {
    if (steps.empty() || steps.back() != step) steps.push_back(step);
  });

  EXPECT_TRUE(result.installed) << result.message;
  EXPECT_TRUE(result.handed_over);
  EXPECT_EQ(ended, 1);
  EXPECT_THAT(restarts, IsEmpty());
  EXPECT_EQ(test::ReadFile(own), new_bytes);
  EXPECT_THAT(steps, Contains("Starting version 1.0.1"));
  EXPECT_FALSE(fs::exists(platform::HandOverPath(own)));
  EXPECT_THAT(Log(), HasSubstr("Version 1.0.1 started and took over"));
  // Its marker is written once its window counts as shown.
  ASSERT_TRUE(fs::exists(marker));
  EXPECT_EQ(test::ReadFile(marker), "build=new\ncwd=" + fs::canonical(app.path()).string() +
                                        "\nargs=" + marker + " linger\nhanded over\n");

  // Both run now: an ordinary start is refused, and so is one that claims
  // a hand-over nobody offered it.
  // (Each refused start lets go of the record as its process would, by ending.)
  {
    platform::InstanceGuard ordinary(own);
    EXPECT_TRUE(ordinary.ActivatePreviousInstance(ordinary.ApplicationWindowHandle(), 1));
  }
  {
    test::ScopedEnv forged(platform::kHandOverVariable, std::string(32, 'a'));
    platform::InstanceGuard claiming(own);
    EXPECT_TRUE(claiming.ActivatePreviousInstance(claiming.ApplicationWindowHandle(), 1));
  }
  EXPECT_EQ(platform::ReadInstanceRecord(running.mapping_name())->instance_count, 2);

  // The old one leaves, then the new one: the record goes with the last.
  running.ReleaseInstance();
  test::WriteFile(marker + ".stop", "");
  EXPECT_TRUE(test::Eventually(
      [&] { return !platform::ReadInstanceRecord(running.mapping_name()).has_value(); },
      std::chrono::seconds(20)));
}

// A new version that ends at once, cannot be started or never shows its
// window is taken out again: the running version is put back and started
// with the same arguments, the log says why, and that version is not
// fetched and started again.
TEST_F(SelfUpdateTest, AVersionThatDoesNotStartIsTakenOutAndTheOldOnePutBack) {
  using std::chrono::milliseconds;
  struct Case {
    const char* name;  // also names the restore time in the test's report
    std::string bytes;
    milliseconds confirmation;
    std::string logged;
  };
#ifdef _WIN32
  const std::string not_runnable = "Start of " + own + " failed: ";
#else
  const std::string not_runnable = "Start of " + own + " failed: Exec format error";
#endif
  const Case cases[] = {
      {"ends_at_once", test::ReadFile(Probe("quitter")), milliseconds(60000),
       "it ended with exit status 1 before its window showed"},
      {"not_runnable", NotRunnable(new_bytes), milliseconds(60000), not_runnable},
      {"never_shows", test::ReadFile(Probe("silent")), milliseconds(2000),
       "its window did not show within 2.0 s; it was ended"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeepWorkingFolder keep;
    fs::remove(app.file("update.log"));
    fs::remove(app.file(kFailedVersionFile));
    fs::remove(marker);
    restarts.clear();
    test::WriteFile(server.update_file("qx_update_bad"), c.bytes);
    test::WriteFile(server.update_file("qx_update.INF"),
                    ControlFile("1.0.1", "qx_update_bad", std::to_string(c.bytes.size()),
                                Sha256Hex(c.bytes)));
    platform::InstanceGuard running(own);
    ASSERT_FALSE(running.ActivatePreviousInstance(running.ApplicationWindowHandle(), 1));
    settings.guard = &running;
    settings.start_confirmation = c.confirmation;
    int ended = 0;
    settings.end_process = [&] { ++ended; };
    SelfUpdater webup(settings, webwiz);
    ASSERT_TRUE(webup.NewVersionAvailable());

    const auto began = std::chrono::steady_clock::now();
    const WizardResult result = webup.Install(nullptr);
    RecordProperty(std::string("restore_ms_") + c.name,
                   static_cast<int>(std::chrono::duration_cast<milliseconds>(
                                        std::chrono::steady_clock::now() - began)
                                        .count()));

    EXPECT_FALSE(result.installed);
    EXPECT_FALSE(result.handed_over);
    EXPECT_EQ(ended, 0);
    EXPECT_THAT(result.message, HasSubstr(c.logged));
    EXPECT_THAT(result.message, HasSubstr("version 1.0.0 was put back"));
    EXPECT_EQ(test::ReadFile(own), old_bytes);
    EXPECT_FALSE(fs::exists(app.file("qx_update.old")));
    EXPECT_FALSE(fs::exists(own + ".new"));
    EXPECT_FALSE(fs::exists(platform::HandOverPath(own)));
    // The old version itself ran again, with the same arguments.
    EXPECT_THAT(restarts, ElementsAre(own));
    EXPECT_EQ(restarted_exit, 0);
    ASSERT_TRUE(fs::exists(marker));
    EXPECT_THAT(test::ReadFile(marker), HasSubstr("build=old\n"));
    const std::string log = Log();
    std::size_t at = 0;
    for (const std::string& text :
         {"Version 1.0.1 did not start: " + c.logged, std::string("Put version 1.0.0 back in place"),
          "Restarting: " + own + " " + marker + " /DEBUG"}) {
      const auto found = log.find(text, at);
      ASSERT_NE(found, std::string::npos) << text << "\n" << log;
      at = found;
    }

    // Offered again, it is neither fetched nor started.
    server.ClearCommands();
    SelfUpdater again(settings, webwiz);
    EXPECT_FALSE(again.NewVersionAvailable());
    EXPECT_THAT(Log(), HasSubstr("Version 1.0.1 did not start here before"));
    EXPECT_THAT(server.CommandsNamed("RETR"), Not(Contains(HasSubstr("qx_update_bad"))));
    running.ReleaseInstance();
  }
  // A later version is offered as any other.
  test::WriteFile(server.update_file("qx_update.INF"),
                  ControlFile("1.0.2", "qx_update_101", std::to_string(new_bytes.size()),
                              Sha256Hex(new_bytes)));
  SelfUpdater later(settings, webwiz);
  EXPECT_TRUE(later.NewVersionAvailable());
}

// A build that carries a public key installs only a file signed with its
// secret key; a build without one installs unsigned and signed files alike,
// as servers without signatures expect.
TEST_F(SelfUpdateTest, ABuildWithAKeyInstallsOnlyFilesSignedWithIt) {
  const VendorKey vendor;
  const VendorKey stranger;
  const auto signed_by = [&](const std::string& signature) {
    return good_control + "signature=" + signature + "\r\n";
  };
  std::string one_digit_off = vendor.Sign(new_bytes);
  one_digit_off[7] = one_digit_off[7] == '0' ? '1' : '0';
  struct Case {
    const char* name;
    std::string key;  // of the build
    std::string control;
    bool installed;
    const char* logged;
  };
  const Case cases[] = {
      {"signed with the build's key", vendor.PublicHex(), signed_by(vendor.Sign(new_bytes)), true,
       "Signature verified"},
      {"key given in capitals", AsciiUpper(vendor.PublicHex()),
       signed_by(AsciiUpper(vendor.Sign(new_bytes))), true, "Signature verified"},
      {"unsigned", vendor.PublicHex(), good_control, false, "the new file is not signed"},
      {"signed with another key", vendor.PublicHex(), signed_by(stranger.Sign(new_bytes)), false,
       "signature refused: the signature does not match"},
      {"signature of another file", vendor.PublicHex(), signed_by(vendor.Sign(old_bytes)), false,
       "signature refused: the signature does not match"},
      {"signature with one digit changed", vendor.PublicHex(), signed_by(one_digit_off), false,
       "signature refused: the signature does not match"},
      {"no key, unsigned", "", good_control, true, "version 1.0.1 verified"},
      {"no key, signed", "", signed_by(stranger.Sign(new_bytes)), true, "version 1.0.1 verified"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    KeepWorkingFolder keep;
    fs::remove(own);
    fs::copy_file(Probe("old"), own);
    fs::remove(app.file("qx_update.old"));
    fs::remove(app.file("update.log"));
    restarts.clear();
    test::WriteFile(server.update_file("qx_update.INF"), c.control);
    settings.public_key = c.key;
    SelfUpdater webup(settings, webwiz);
    ASSERT_TRUE(webup.NewVersionAvailable()) << Log();
    const WizardResult result = webup.Install(nullptr);
    EXPECT_EQ(result.installed, c.installed) << result.message;
    EXPECT_THAT(Log(), HasSubstr(c.logged));
    EXPECT_EQ(test::ReadFile(own), c.installed ? new_bytes : old_bytes);
    EXPECT_EQ(restarts.size(), c.installed ? 1u : 0u);
    EXPECT_FALSE(fs::exists(own + ".new"));
  }
  EXPECT_THAT(Log(), Not(HasSubstr("Signature verified")));
}

// The vendor's script makes the key pair and the signed control file that
// a build with its public key accepts.
TEST_F(SelfUpdateTest, TheSigningScriptMakesAControlFileTheUtilityAccepts) {
  KeepWorkingFolder keep;
  test::TempDir vendor;
  const std::string script =
      test::LinuxPath(fs::path(QX_SOURCE_DIR) / "scripts" / "sign_update.py");
  const auto run = [&](const std::string& arguments) {
    return test::Capture("/usr/bin/python3 '" + script + "' " + arguments);
  };
  const std::string secret = test::LinuxPath(vendor.file("vendor.key"));
  const std::string pub = test::LinuxPath(vendor.file("vendor.pub"));
  EXPECT_THAT(run("keygen --secret-key '" + secret + "' --public-key '" + pub + "'"),
              HasSubstr("-DQX_UPDATE_PUBLIC_KEY="));
  test::WriteFile(vendor.file("qx_update_101"), new_bytes);
  run("control --secret-key '" + secret + "' --version 1.0.1 --executable '" +
      test::LinuxPath(vendor.file("qx_update_101")) + "' --file qx_update_101 --output '" +
      test::LinuxPath(server.update_file("qx_update.INF")) + "'");
  // A second key pair never replaces the first.
  run("keygen --secret-key '" + secret + "' --public-key '" + pub + "' 2>/dev/null");

  std::string key = test::ReadFile(vendor.file("vendor.pub"));
  key.erase(key.find_last_not_of("\r\n") + 1);
  ASSERT_TRUE(IsPublicKeyHex(key)) << key;
  settings.public_key = key;
  SelfUpdater webup(settings, webwiz);
  ASSERT_TRUE(webup.NewVersionAvailable()) << Log();
  const WizardResult result = webup.Install(nullptr);
  EXPECT_TRUE(result.installed) << result.message;
  EXPECT_EQ(test::ReadFile(own), new_bytes);
  EXPECT_THAT(Log(), HasSubstr("Signature verified"));
}

TEST_F(SelfUpdateTest, WizardWithoutAnOfferInstallsNothing) {
  KeepWorkingFolder keep;
  test::WriteFile(server.update_file("qx_update.INF"),
                  ControlFile("1.0.0", "qx_update_101", "1", std::string(64, 'a')));
  SelfUpdater webwiz_only(settings, webwiz);
  const WizardResult result = webwiz_only.Install(nullptr);
  EXPECT_FALSE(result.installed);
  EXPECT_EQ(test::ReadFile(own), old_bytes);
  EXPECT_THAT(restarts, IsEmpty());
}

// The real restart ends the process that makes it: run it in one of its own.
TEST_F(SelfUpdateTest, RestartProcessStartsTheProgramWithTheArguments) {
  const std::string restart = std::string(QX_FIXTURE_DIR) + "/selfupdate/restart" + kExe;
  test::Process restarting({restart, Probe("new"), marker, "two words", ""});
  EXPECT_EQ(restarting.WaitExit(std::chrono::seconds(20)), 0);
  // On Windows the new program runs on after the restarting process ended.
  const std::string args = "args=" + marker + " two words \n";
  EXPECT_TRUE(test::Eventually(
      [&] { return fs::exists(marker) && test::ReadFile(marker).find(args) != std::string::npos; },
      std::chrono::seconds(20)));
  EXPECT_THAT(test::ReadFile(marker), HasSubstr("build=new\n"));

  try {
    RestartProcess(app.file("no_such_program"), {});
    FAIL() << "restart of a missing program returned";
  } catch (const QxError& e) {
    EXPECT_THAT(e.what(), HasSubstr("Restart of"));
  }
}

// The wizard's window shows each step, then, as no restart followed, why.
TEST_F(SelfUpdateTest, TheWizardShowsItsStepsThenWhatHappened) {
  KeepWorkingFolder keep;
  test::WriteFile(server.update_file("qx_update.INF"),
                  ControlFile("1.0.1", "qx_update_101", std::to_string(new_bytes.size()),
                              Sha256Hex(old_bytes)));
  SelfUpdater self_update(settings, webwiz);
  ASSERT_TRUE(self_update.NewVersionAvailable());
  self_update.RunWizard();
  EXPECT_THAT(webwiz.steps, ElementsAre("Preparing the update", "Downloading version 1.0.1",
                                        "Checking the new version", HasSubstr("Update not installed")));
  ASSERT_EQ(webwiz.outcomes.size(), 1u);
  EXPECT_THAT(webwiz.outcomes[0], HasSubstr("SHA-256 mismatch"));
  EXPECT_GT(webwiz.keep_alive_calls, 0);
  EXPECT_EQ(test::ReadFile(own), old_bytes);
}

// The running version is the FileVersion of the executable itself; the
// folder, and with it the log, come with the window's creation.
TEST(SelfUpdateSettingsTest, TakeTheVersionFromTheExecutable) {
  UpdateServer server;
  server.endpoint = {"127.0.0.1", 2121};
  const auto s = MakeSelfUpdateSettings(server, test::PosExeFixture("vintaro_296.exe"), {"/DEBUG"});
  EXPECT_EQ(s.own_version, "2.9.6");
  EXPECT_EQ(s.endpoint, server.endpoint);
  EXPECT_EQ(s.account.password, "8157#RxP$");
  EXPECT_EQ(s.timeouts.connect, server.timeouts.connect);
  EXPECT_EQ(s.app_dir, FolderOf(test::PosExeFixture("vintaro_296.exe")));
  EXPECT_EQ(s.log_file, "");
  EXPECT_EQ(s.arguments, std::vector<std::string>{"/DEBUG"});
  EXPECT_EQ(MakeSelfUpdateSettings(server, "/no/such/file", {}).own_version, "");
}

// A utility of version 2.9.5 is offered only a newer one.
TEST_F(SelfUpdateTest, ANewerVersionOnlyWhenTheControlFileOffersOne) {
  struct Case {
    const char* what;
    const char* version;  // nullptr: no control file on the server
    bool newer;
  };
  const Case cases[] = {{"newer", "2.9.6", true},
                        {"same", "2.9.5", false},
                        {"older", "2.9.4", false},
                        {"no control file", nullptr, false}};
  UpdateServer on;
  on.endpoint = settings.endpoint;
  on.timeouts = settings.timeouts;
  fs::remove(own);
  fs::copy_file(test::PosExeFixture("vintaro_295.exe"), own);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(server.update_file("qx_update.INF"));
    if (c.version != nullptr) {
      test::WriteFile(server.update_file("qx_update.INF"),
                      ControlFile(c.version, "qx_update_101", std::to_string(new_bytes.size()),
                                  Sha256Hex(new_bytes)));
    }
    SelfUpdater self_update(MakeSelfUpdateSettings(on, own, {}), webwiz);
    self_update.SetUpdateLog(app.dir_with_sep());
    EXPECT_EQ(self_update.NewVersionAvailable(), c.newer) << Log();
  }
}

TEST(CompareVersionsTest, ComparesPartByPartAsNumbers) {
  struct Case {
    const char* a;
    const char* b;
    std::optional<int> order;
  };
  const Case cases[] = {
      {"1.0.0", "1.0.1", -1}, {"1.0.10", "1.0.9", 1}, {"1.0", "1.0.0", 0},
      {"2", "1.9.9", 1},      {"1.0.0.1", "1.0", 1},  {"01.2", "1.2", 0},
      {"", "1.0", std::nullopt}, {"1.0", "1.0.", std::nullopt}, {"1.a", "1.0", std::nullopt},
      {"1.0 ", "1.0", std::nullopt}, {"1.1234567890", "1.0", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CompareVersions(c.a, c.b), c.order);
  }
}

}  // namespace
}  // namespace qx
