// The single-instance guard: real processes (guard_probe runs the guard's
// module routines for its own path) for admission, refusal, activation,
// crashes and concurrent starts; guards in this process for the record's
// format and the failure paths. Each test has its own runtime folder.
#ifndef _WIN32

#include "platform/instance_guard.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/qx_error.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

extern char** environ;

namespace qx::platform {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Generous bounds that only keep a broken run from hanging; never a speed check.
constexpr auto kPatience = seconds(30);

// One guard_probe process with a pipe on its standard input (closing it ends
// the probe) and one on its standard output (read line by line).
class Probe {
 public:
  // `argv` starts the probe (perhaps through a wrapper); the runtime folder
  // replaces XDG_RUNTIME_DIR, or nothing unsets it.
  Probe(const std::vector<std::string>& args, const std::optional<std::string>& runtime_folder) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
      if (std::strncmp(*e, "XDG_RUNTIME_DIR=", 16) != 0) env.emplace_back(*e);
    }
    if (runtime_folder) env.push_back("XDG_RUNTIME_DIR=" + *runtime_folder);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  ~Probe() {
    Quit();
    if (!Wait()) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
    if (stdout_ >= 0) ::close(stdout_);
  }

  // The next line of output without its newline; nothing at end of output
  // or when none came within the bound.
  std::optional<std::string> NextLine() {
    const auto end = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      const auto nl = buffer_.find('\n');
      if (nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      if (eof_) return std::nullopt;
      const auto left = std::chrono::duration_cast<milliseconds>(end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{stdout_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[256];
      const ssize_t n = ::read(stdout_, chunk, sizeof chunk);
      if (n <= 0) {
        eof_ = true;
      } else {
        buffer_.append(chunk, static_cast<std::size_t>(n));
      }
    }
  }

  // The first line: "admitted <handle>", "refused" or "error <text>".
  std::string Outcome() {
    if (!outcome_) {
      const auto line = NextLine();
      outcome_ = line.value_or("(no outcome)");
      if (outcome_->rfind("admitted ", 0) == 0) handle_ = static_cast<std::uint32_t>(std::stoul(outcome_->substr(9)));
    }
    return outcome_->substr(0, outcome_->find(' '));
  }
  std::uint32_t handle() {
    Outcome();
    return handle_;
  }

  // Every line still to come, up to the end of the output.
  std::vector<std::string> RemainingLines() {
    std::vector<std::string> lines;
    while (auto line = NextLine()) lines.push_back(*line);
    return lines;
  }

  void Quit() {
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
  }
  void Kill() { ::kill(pid_, SIGKILL); }

  // Exit status (128 + signal when killed), once the probe has ended.
  std::optional<int> Wait() {
    if (status_) return status_;
    const auto end = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < end) {
      int st = 0;
      const pid_t r = ::waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return status_;
      }
      if (r < 0) return std::nullopt;
      std::this_thread::sleep_for(milliseconds(10));
    }
    return std::nullopt;
  }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  std::string buffer_;
  bool eof_ = false;
  std::optional<std::string> outcome_;
  std::uint32_t handle_ = 0;
  std::optional<int> status_;
};

class InstanceGuardTest : public ::testing::Test {
 protected:
  // Put back when the test ends, whatever the test set it to meanwhile.
  void SetUp() override { runtime_env_.emplace("XDG_RUNTIME_DIR", Runtime()); }

  std::string Runtime() const { return runtime_.path().string(); }
  std::unique_ptr<Probe> Start(const std::string& exe, int max_instances = 1, const std::string& gate = {}) {
    std::vector<std::string> args = {exe, "--max", std::to_string(max_instances)};
    if (!gate.empty()) args.insert(args.end(), {"--gate", gate});
    return std::make_unique<Probe>(args, Runtime());
  }
  static std::optional<InstanceRecord> RecordOf(const std::string& exe) {
    return ReadInstanceRecord(MappingNameOf(exe));
  }
  static std::string RecordFileOf(const std::string& exe) {
    return InstanceRecordLocation(MappingNameOf(exe));
  }
  std::vector<std::string> RuntimeEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(runtime_.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  std::size_t SocketCount() const {
    const auto names = RuntimeEntries();
    return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [](const std::string& n) {
      return n.size() > 5 && n.compare(n.size() - 5, 5, ".sock") == 0;
    }));
  }

  // The probe as the system reports its path (links resolved).
  const std::string probe_ = fs::canonical(QX_FIXTURE_DIR "/guard/guard_probe").string();
  test::TempDir runtime_;  // private (0700), as the guard demands
  std::optional<test::ScopedEnv> runtime_env_;
};

MATCHER_P2(IsRecord, handle, count, "") {
  return arg.has_value() && arg->window_handle == static_cast<std::uint32_t>(handle) &&
         arg->instance_count == count;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// --- real processes ---------------------------------------------------------

TEST_F(InstanceGuardTest, SecondStartRaisesTheRunningOneAndEnds) {
  auto first = Start(probe_);
  ASSERT_EQ(first->Outcome(), "admitted");
  EXPECT_NE(first->handle(), 0u);
  EXPECT_THAT(RecordOf(probe_), IsRecord(first->handle(), 1));

  auto second = Start(probe_);
  EXPECT_EQ(second->Outcome(), "refused");
  EXPECT_EQ(second->Wait(), 0);
  EXPECT_TRUE(second->RemainingLines().empty());  // no window, no message
  EXPECT_EQ(first->NextLine(), "activated");
  // Neither the refused start nor its end touched the record.
  EXPECT_THAT(RecordOf(probe_), IsRecord(first->handle(), 1));

  first->Quit();
  EXPECT_EQ(first->Wait(), 0);
  EXPECT_FALSE(fs::exists(RecordFileOf(probe_)));
  EXPECT_EQ(RuntimeEntries(), std::vector<std::string>{});  // no lock file or socket left

  // With nobody running, the next start is a first instance again.
  auto third = Start(probe_);
  ASSERT_EQ(third->Outcome(), "admitted");
  EXPECT_THAT(RecordOf(probe_), IsRecord(third->handle(), 1));
}

TEST_F(InstanceGuardTest, KilledInstanceDoesNotBlockTheNextStart) {
  auto killed = Start(probe_);
  ASSERT_EQ(killed->Outcome(), "admitted");
  killed->Kill();
  EXPECT_EQ(killed->Wait(), 128 + SIGKILL);
  // It left its record and socket behind, still counting it.
  EXPECT_THAT(RecordOf(probe_), IsRecord(killed->handle(), 1));
  EXPECT_EQ(SocketCount(), 1u);

  auto next = Start(probe_);
  ASSERT_EQ(next->Outcome(), "admitted");
  EXPECT_THAT(RecordOf(probe_), IsRecord(next->handle(), 1));
  EXPECT_EQ(SocketCount(), 1u);  // the dead one's socket is gone, the new one's is there

  // The record names the live instance: a refused start raises it.
  auto refused = Start(probe_);
  EXPECT_EQ(refused->Outcome(), "refused");
  EXPECT_EQ(next->NextLine(), "activated");

  next->Quit();
  EXPECT_EQ(next->Wait(), 0);
  EXPECT_EQ(RuntimeEntries(), std::vector<std::string>{});
}

TEST_F(InstanceGuardTest, SimultaneousStartsAdmitExactlyTheMaximum) {
  struct Case {
    int max_instances;
    int starts;
  };
  for (const Case c : {Case{1, 6}, Case{2, 6}}) {
    SCOPED_TRACE("max_instances " + std::to_string(c.max_instances));
    // The probes wait at a gate (a file the test holds locked) and all run
    // the guard the moment it is unlocked.
    test::TempDir gate_dir;
    const std::string gate = gate_dir.file("gate");
    test::WriteFile(gate, "");
    const int gate_fd = ::open(gate.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(gate_fd, 0);
    ASSERT_EQ(::flock(gate_fd, LOCK_EX), 0);
    std::vector<std::unique_ptr<Probe>> probes;
    for (int i = 0; i < c.starts; ++i) probes.push_back(Start(probe_, c.max_instances, gate));
    for (auto& p : probes) ASSERT_EQ(p->NextLine(), "waiting");
    ::close(gate_fd);

    std::vector<Probe*> admitted;
    int refused = 0;
    for (auto& p : probes) {
      const std::string outcome = p->Outcome();
      if (outcome == "admitted") admitted.push_back(p.get());
      if (outcome == "refused") ++refused;
    }
    ASSERT_EQ(admitted.size(), static_cast<std::size_t>(c.max_instances));
    EXPECT_EQ(refused, c.starts - c.max_instances);

    // Every refused start came after the last admission, so all of them
    // asked the instance the record names, and only that one.
    const auto record = RecordOf(probe_);
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->instance_count, c.max_instances);
    Probe* raised = nullptr;
    for (Probe* p : admitted) {
      if (p->handle() == record->window_handle) raised = p;
    }
    ASSERT_NE(raised, nullptr);
    EXPECT_EQ(raised->NextLine(), "activated");
    for (Probe* p : admitted) p->Quit();
    for (Probe* p : admitted) {
      EXPECT_EQ(p->Wait(), 0);
      if (p != raised) {
        EXPECT_FALSE(Contains(p->RemainingLines(), "activated"));
      }
    }
    for (auto& p : probes) EXPECT_EQ(p->Wait(), 0);
    EXPECT_EQ(RuntimeEntries(), std::vector<std::string>{});
  }
}

TEST_F(InstanceGuardTest, CopyAtAnotherPathIsAnInstanceOfItsOwn) {
  test::TempDir other;
  const std::string copy = other.file("guard_probe");
  fs::copy_file(probe_, copy);

  auto original = Start(probe_);
  auto copied = Start(copy);
  ASSERT_EQ(original->Outcome(), "admitted");
  ASSERT_EQ(copied->Outcome(), "admitted");
  EXPECT_NE(RecordFileOf(probe_), RecordFileOf(copy));
  EXPECT_THAT(RecordOf(probe_), IsRecord(original->handle(), 1));
  EXPECT_THAT(RecordOf(copy), IsRecord(copied->handle(), 1));

  // A second start of the copy raises the copy, not the original.
  auto again = Start(copy);
  EXPECT_EQ(again->Outcome(), "refused");
  EXPECT_EQ(copied->NextLine(), "activated");
  original->Quit();
  EXPECT_EQ(original->Wait(), 0);
  EXPECT_FALSE(Contains(original->RemainingLines(), "activated"));
  EXPECT_FALSE(fs::exists(RecordFileOf(probe_)));
  EXPECT_THAT(RecordOf(copy), IsRecord(copied->handle(), 1));
}

TEST_F(InstanceGuardTest, WithTwoAllowedARefusedStartRaisesTheNewest) {
  auto a = Start(probe_, 2);
  ASSERT_EQ(a->Outcome(), "admitted");
  EXPECT_THAT(RecordOf(probe_), IsRecord(a->handle(), 1));
  auto b = Start(probe_, 2);
  ASSERT_EQ(b->Outcome(), "admitted");
  EXPECT_THAT(RecordOf(probe_), IsRecord(b->handle(), 2));

  auto c = Start(probe_, 2);
  EXPECT_EQ(c->Outcome(), "refused");
  EXPECT_EQ(b->NextLine(), "activated");
  EXPECT_THAT(RecordOf(probe_), IsRecord(b->handle(), 2));

  // The newest leaves: it is uncounted, but the slot keeps its handle, so a
  // refused start finds nobody to raise and just ends.
  b->Quit();
  EXPECT_EQ(b->Wait(), 0);
  EXPECT_THAT(RecordOf(probe_), IsRecord(b->handle(), 1));
  auto d = Start(probe_, 1);
  EXPECT_EQ(d->Outcome(), "refused");
  EXPECT_EQ(d->Wait(), 0);

  auto e = Start(probe_, 2);
  ASSERT_EQ(e->Outcome(), "admitted");
  EXPECT_THAT(RecordOf(probe_), IsRecord(e->handle(), 2));

  a->Quit();
  e->Quit();
  EXPECT_EQ(a->Wait(), 0);
  EXPECT_EQ(e->Wait(), 0);
  EXPECT_FALSE(Contains(a->RemainingLines(), "activated"));
  EXPECT_EQ(RuntimeEntries(), std::vector<std::string>{});
}

TEST_F(InstanceGuardTest, TwoUsersEachRunTheirOwnInstance) {
  if (::geteuid() != 0) GTEST_SKIP() << "starting a probe as another user needs root";
  if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv is missing";
  // No runtime folder set: each user falls back to a private one of their own.
  test::TempDir app;
  fs::permissions(app.path(), fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                  fs::perms::others_exec,
                  fs::perm_options::add);
  const std::string exe = app.file("guard_probe");
  fs::copy_file(probe_, exe);

  Probe mine({exe}, std::nullopt);
  Probe theirs({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", exe}, std::nullopt);
  EXPECT_EQ(mine.Outcome(), "admitted");
  EXPECT_EQ(theirs.Outcome(), "admitted");
  Probe again({exe}, std::nullopt);
  EXPECT_EQ(again.Outcome(), "refused");
  EXPECT_EQ(mine.NextLine(), "activated");
  theirs.Quit();
  EXPECT_EQ(theirs.Wait(), 0);
  EXPECT_FALSE(Contains(theirs.RemainingLines(), "activated"));
}

// --- the record and the failure paths, with guards in this process ----------

// A hand-over lets in exactly one start: the one carrying the token the
// running instance offered, once, while the offer stands. Its report that
// its window shows reaches the running instance.
TEST_F(InstanceGuardTest, AHandOverAdmitsOneStartCarryingItsToken) {
  test::TempDir dir;
  const std::string exe = dir.file("qx_update");
  InstanceGuard running(exe);
  ASSERT_FALSE(running.ActivatePreviousInstance(running.ApplicationWindowHandle(), 1));
  const std::string token = running.OfferHandOver();
  EXPECT_EQ(running.HandOverStateOf(token), HandOverState::kOffered);

  struct Case {
    const char* name;
    std::optional<std::string> carried;  // in the environment of the start
    bool refused;
  };
  const Case cases[] = {
      {"an ordinary start", std::nullopt, true},
      {"another token", std::string(32, 'b'), true},
      {"not a token", token.substr(1), true},
      {"the offered token", token, false},
      {"the same token again", token, true},
  };
  std::vector<std::unique_ptr<InstanceGuard>> starts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::SetEnv(kHandOverVariable, c.carried);
    starts.push_back(std::make_unique<InstanceGuard>(exe));
    InstanceGuard& start = *starts.back();
    EXPECT_EQ(start.ActivatePreviousInstance(start.ApplicationWindowHandle(), 1), c.refused);
    // Taken out of the environment: what the start runs in turn does not carry it.
    EXPECT_EQ(std::getenv(kHandOverVariable), nullptr);
    EXPECT_EQ(start.admitted_by_hand_over(), !c.refused);
  }
  InstanceGuard& admitted = *starts[3];
  EXPECT_THAT(RecordOf(exe), IsRecord(admitted.ApplicationWindowHandle(), 2));
  EXPECT_EQ(running.HandOverStateOf(token), HandOverState::kAdmitted);
  admitted.ConfirmHandOver();
  EXPECT_EQ(running.HandOverStateOf(token), HandOverState::kUp);
  EXPECT_EQ(running.HandOverStateOf(std::string(32, 'b')), HandOverState::kNone);
  // A start that was refused confirms nothing.
  starts[0]->ConfirmHandOver();
  EXPECT_EQ(running.HandOverStateOf(token), HandOverState::kUp);

  running.WithdrawHandOver();
  EXPECT_FALSE(fs::exists(HandOverPath(exe)));
  EXPECT_EQ(running.HandOverStateOf(token), HandOverState::kNone);

  // A withdrawn offer admits nobody, not even with its token.
  admitted.ReleaseInstance();
  InstanceGuard second(exe);
  ASSERT_FALSE(second.ActivatePreviousInstance(second.ApplicationWindowHandle(), 2));
  const std::string late = running.OfferHandOver();
  running.WithdrawHandOver();
  test::SetEnv(kHandOverVariable, late);
  InstanceGuard too_late(exe);
  EXPECT_TRUE(too_late.ActivatePreviousInstance(too_late.ApplicationWindowHandle(), 2));
}

TEST(InstanceRecordTest, EightBytesLittleEndian) {
  struct Case {
    InstanceRecord record;
    std::array<unsigned char, kInstanceRecordSize> bytes;
  };
  const Case cases[] = {
      {{0x89ABCDEFu, 1}, {0xEF, 0xCD, 0xAB, 0x89, 0x01, 0x00, 0x00, 0x00}},
      {{0x00000001u, 0x01020304}, {0x01, 0x00, 0x00, 0x00, 0x04, 0x03, 0x02, 0x01}},
      {{0xFFFFFFFFu, -1}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {{0u, INT32_MIN}, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodeInstanceRecord(c.record), c.bytes);
    const InstanceRecord back = DecodeInstanceRecord(c.bytes);
    EXPECT_EQ(back.window_handle, c.record.window_handle);
    EXPECT_EQ(back.instance_count, c.record.instance_count);
  }
}

TEST(InstanceRecordTest, MappingNameDropsEveryBackslash) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\Apps\\Upd\\upd.exe", "C:AppsUpdupd.exe"},
      {"\\\\server\\share\\qx_update.exe", "servershareqx_update.exe"},
      {"/opt/qx/qx_update", "/opt/qx/qx_update"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(MappingNameOf(c.path), c.name) << c.path;
}

TEST_F(InstanceGuardTest, RecordFileHoldsTheEightBytes) {
  // A Windows-style path: the name is the path without its backslashes.
  InstanceGuard guard("C:\\Apps\\Upd\\upd.exe");
  ASSERT_FALSE(guard.ActivatePreviousInstance(0x89ABCDEFu, 1));
  EXPECT_EQ(guard.mapping_name(), "C:AppsUpdupd.exe");
  const std::string file = InstanceRecordLocation("C:AppsUpdupd.exe");
  EXPECT_EQ(fs::path(file).parent_path(), runtime_.path());
  EXPECT_EQ(test::ReadFile(file), std::string("\xEF\xCD\xAB\x89\x01\x00\x00\x00", 8));
  const auto mode = fs::status(file).permissions();
  EXPECT_EQ(mode & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  guard.ReleaseInstance();
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(InstanceGuardTest, RecordThatCannotBeCreatedIsRaised) {
  const std::string exe = "/opt/qx/qx_update";
  struct Case {
    const char* what;
    std::function<std::string()> prepare;  // returns the runtime folder to use
    std::string text;                      // part of the raised error's text
  };
  const Case cases[] = {
      {"missing runtime folder", [&] { return Runtime() + "/missing"; }, std::strerror(ENOENT)},
      {"runtime folder is a file",
       [&] {
         test::WriteFile(Runtime() + "/file", "x");
         return Runtime() + "/file";
       },
       std::strerror(ENOTDIR)},
      {"runtime folder open to others",
       [&] {
         fs::create_directory(Runtime() + "/open");
         fs::permissions(Runtime() + "/open", fs::perms::owner_all | fs::perms::group_read |
                                                   fs::perms::group_exec | fs::perms::others_read |
                                                   fs::perms::others_exec);
         return Runtime() + "/open";
       },
       "not private"},
      {"lock file cannot be made",
       [&] {
         fs::create_directory(Runtime() + "/lockdir");
         fs::permissions(Runtime() + "/lockdir", fs::perms::owner_all);
         test::SetEnv("XDG_RUNTIME_DIR", Runtime() + "/lockdir");
         // The lock file's name as a running guard makes it.
         std::string lock;
         {
           InstanceGuard running(exe);
           running.ActivatePreviousInstance(1, 1);
           for (const auto& e : fs::directory_iterator(Runtime() + "/lockdir")) {
             if (e.path().extension() == ".lock") lock = e.path().string();
           }
         }
         EXPECT_FALSE(lock.empty());
         fs::create_directory(lock);
         return Runtime() + "/lockdir";
       },
       std::strerror(EISDIR)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = c.prepare();
    test::SetEnv("XDG_RUNTIME_DIR", folder);
    InstanceGuard guard(exe);
    try {
      guard.ActivatePreviousInstance(7, 1);
      ADD_FAILURE() << "not raised";
    } catch (const QxError& e) {
      EXPECT_NE(std::string(e.what()).find(c.text), std::string::npos) << e.what();
    }
    EXPECT_FALSE(guard.instance_counted());
    EXPECT_EQ(guard.ActivationDescriptor(), -1);
    guard.ReleaseInstance();
    EXPECT_FALSE(ReadInstanceRecord(MappingNameOf(exe)).has_value());
  }
}

TEST_F(InstanceGuardTest, ExistingRecordThatCannotBeOpenedStopsQuietly) {
  const std::string exe = "/opt/qx/qx_update";
  const std::string record = RecordFileOf(exe);
  test::WriteFile(Runtime() + "/elsewhere", "keep");
  const std::vector<std::function<void()>> plant = {
      [&] { fs::create_directory(record); },
      [&] { fs::create_symlink(Runtime() + "/elsewhere", record); },
  };
  for (std::size_t i = 0; i < plant.size(); ++i) {
    SCOPED_TRACE(i);
    plant[i]();
    InstanceGuard guard(exe);
    EXPECT_TRUE(guard.ActivatePreviousInstance(7, 1));
    EXPECT_FALSE(guard.instance_counted());
    guard.ReleaseInstance();
    EXPECT_TRUE(fs::exists(fs::symlink_status(record)));
    EXPECT_EQ(test::ReadFile(Runtime() + "/elsewhere"), "keep");
    fs::remove(record);
  }
}

TEST_F(InstanceGuardTest, UnreadableRecordOfARunningInstanceIsRaised) {
  const std::string exe = "/opt/qx/qx_update";
  InstanceGuard running(exe);
  ASSERT_FALSE(running.ActivatePreviousInstance(1, 1));
  fs::resize_file(RecordFileOf(exe), 3);

  InstanceGuard next(exe);
  try {
    next.ActivatePreviousInstance(2, 1);
    ADD_FAILURE() << "not raised";
  } catch (const QxError& e) {
    EXPECT_NE(std::string(e.what()).find(std::strerror(EIO)), std::string::npos) << e.what();
  }
  EXPECT_FALSE(next.instance_counted());
  next.ReleaseInstance();
  EXPECT_EQ(fs::file_size(RecordFileOf(exe)), 3u);  // left as it was

  running.ReleaseInstance();
  EXPECT_EQ(RuntimeEntries(), std::vector<std::string>{});
}

TEST_F(InstanceGuardTest, WithoutRuntimeFolderAPrivateOneUnderTmpIsUsed) {
  test::SetEnv("XDG_RUNTIME_DIR", std::nullopt);
  test::TempDir app;
  const std::string exe = app.file("qx_update");
  InstanceGuard first(exe);
  ASSERT_FALSE(first.ActivatePreviousInstance(first.ApplicationWindowHandle(), 1));
  const std::string folder = "/tmp/qx_update-" + std::to_string(::geteuid());
  const std::string file = RecordFileOf(exe);
  EXPECT_EQ(fs::path(file).parent_path(), fs::path(folder));
  struct stat st{};
  ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());

  // The same guard behaviour there: a second start is refused and raises the first.
  bool raised = false;
  first.SetActivationHandler([&] { raised = true; });
  InstanceGuard second(exe);
  EXPECT_TRUE(second.ActivatePreviousInstance(second.ApplicationWindowHandle(), 1));
  pollfd p{first.ActivationDescriptor(), POLLIN, 0};
  ASSERT_EQ(::poll(&p, 1, static_cast<int>(milliseconds(kPatience).count())), 1);
  first.ServeActivationRequest();
  EXPECT_TRUE(raised);

  first.ReleaseInstance();
  EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace qx::platform

#endif  // _WIN32
