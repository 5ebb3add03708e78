// The single-instance guard on the Windows functions themselves: separate
// processes (guard_probe_win32) share the named mapping of one executable
// path, as successive starts of the utility do.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "platform/instance_guard.h"
#include "platform/win32/utf16.h"
#include "support/temp_dir.h"

namespace qx::platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr DWORD kAdmitted = 0;
constexpr DWORD kRefused = 10;

// A name no other run shares: the mapping lives in the log-on's namespace.
std::string UniqueTag() {
  return std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount64());
}

class Probe {
 public:
  Probe(const std::string& exe_path, const fs::path& status, const std::wstring& release_event,
        int max_instances = 1)
      : status_(status) {
    const fs::path probe = fs::path(QX_FIXTURE_DIR) / "win32" / "guard_probe_win32.exe";
    std::wstring command = L"\"" + probe.wstring() + L"\" \"" + ToWide(exe_path) + L"\" \"" +
                           status.wstring() + L"\" " + release_event + L" " +
                           std::to_wstring(max_instances);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      ADD_FAILURE() << "cannot start the probe: error " << GetLastError();
      return;
    }
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
  }
  ~Probe() {
    if (process_ == nullptr) return;
    if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) TerminateProcess(process_, 99);
    CloseHandle(process_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  // The status line once written ("admitted <window>", "refused").
  std::string Status(std::chrono::milliseconds limit = 30s) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::error_code ec;
    while (!fs::exists(status_, ec) && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(20ms);
    }
    return fs::exists(status_, ec) ? test::ReadFile(status_.string()) : "<no status>";
  }
  std::optional<DWORD> ExitCode(std::chrono::milliseconds limit = 30s) const {
    if (process_ == nullptr) return std::nullopt;
    if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
  }
  bool Activated(std::chrono::milliseconds limit) const {
    const fs::path mark = status_.string() + ".activated";
    const auto end = std::chrono::steady_clock::now() + limit;
    std::error_code ec;
    while (std::chrono::steady_clock::now() < end) {
      if (fs::exists(mark, ec)) return true;
      std::this_thread::sleep_for(20ms);
    }
    return fs::exists(mark, ec);
  }

 private:
  fs::path status_;
  HANDLE process_ = nullptr;
};

// The window handle an admitted probe reported.
std::uint32_t WindowOf(const std::string& status) {
  return static_cast<std::uint32_t>(std::stoul(status.substr(status.find(' ') + 1)));
}

class GuardWin32Test : public ::testing::Test {
 protected:
  void SetUp() override {
    tag_ = UniqueTag();
    release_name_ = ToWide("qx_guard_release_" + tag_);
    release_ = CreateEventW(nullptr, TRUE, FALSE, release_name_.c_str());
    ASSERT_NE(release_, nullptr);
  }
  void TearDown() override {
    SetEvent(release_);
    CloseHandle(release_);
  }
  std::string ExePath(const std::string& folder) const {
    return "C:\\Vintaro " + tag_ + "\\" + folder + "\\qx_update.exe";
  }
  fs::path StatusFile(const std::string& name) const { return dir_.path() / name; }

  test::TempDir dir_;
  std::string tag_;
  std::wstring release_name_;
  HANDLE release_ = nullptr;
};

TEST_F(GuardWin32Test, SecondStartIsRefusedRaisesTheFirstAndLeavesTheCountAtOne) {
  const std::string exe = ExePath("upd");
  const std::string name = MappingNameOf(exe);
  EXPECT_EQ(name.find('\\'), std::string::npos);
  ASSERT_FALSE(ReadInstanceRecord(name).has_value());

  Probe first(exe, StatusFile("first"), release_name_);
  const std::string first_status = first.Status();
  ASSERT_EQ(first_status.rfind("admitted ", 0), 0u) << first_status;
  const std::uint32_t first_window = WindowOf(first_status);
  EXPECT_NE(first_window, 0u);
  auto record = ReadInstanceRecord(name);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->instance_count, 1);
  EXPECT_EQ(record->window_handle, first_window);

  Probe second(exe, StatusFile("second"), release_name_);
  EXPECT_EQ(second.ExitCode(), kRefused);
  EXPECT_EQ(second.Status(), "refused");
  // The refused start brought the running one forward, and left the record
  // as it was, also after its own exit.
  EXPECT_TRUE(first.Activated(30s));
  record = ReadInstanceRecord(name);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->instance_count, 1);
  EXPECT_EQ(record->window_handle, first_window);

  // The first one leaves: the mapping goes with its last handle, and the
  // next start is a first instance again.
  SetEvent(release_);
  EXPECT_EQ(first.ExitCode(), kAdmitted);
  EXPECT_FALSE(ReadInstanceRecord(name).has_value());
  ResetEvent(release_);
  Probe third(exe, StatusFile("third"), release_name_);
  EXPECT_EQ(third.Status().rfind("admitted ", 0), 0u);
  record = ReadInstanceRecord(name);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->instance_count, 1);
  SetEvent(release_);
  EXPECT_EQ(third.ExitCode(), kAdmitted);
}

// The name is the path with its backslashes removed: another folder is
// another instance, while a path spelled in other letter case is too,
// since mapping names are compared exactly.
TEST_F(GuardWin32Test, OtherPathsRunAsInstancesOfTheirOwn) {
  const std::string exe = ExePath("upd");
  std::string upper = exe;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  Probe first(exe, StatusFile("first"), release_name_);
  ASSERT_EQ(first.Status().rfind("admitted ", 0), 0u);
  Probe copy(ExePath("copy"), StatusFile("copy"), release_name_);
  EXPECT_EQ(copy.Status().rfind("admitted ", 0), 0u);
  Probe other_case(upper, StatusFile("upper"), release_name_);
  EXPECT_EQ(other_case.Status().rfind("admitted ", 0), 0u);
  EXPECT_EQ(ReadInstanceRecord(MappingNameOf(exe))->instance_count, 1);
  EXPECT_EQ(ReadInstanceRecord(MappingNameOf(upper))->instance_count, 1);
  SetEvent(release_);
  EXPECT_EQ(first.ExitCode(), kAdmitted);
  EXPECT_EQ(copy.ExitCode(), kAdmitted);
  EXPECT_EQ(other_case.ExitCode(), kAdmitted);
}

// With two allowed, starts are admitted up to two; each admitted one takes
// the window slot, so a refused start raises the newest.
TEST_F(GuardWin32Test, WithTwoAllowedTheThirdIsRefusedAndRaisesTheNewest) {
  const std::string exe = ExePath("upd");
  Probe first(exe, StatusFile("first"), release_name_, 2);
  ASSERT_EQ(first.Status().rfind("admitted ", 0), 0u);
  Probe second(exe, StatusFile("second"), release_name_, 2);
  const std::string second_status = second.Status();
  ASSERT_EQ(second_status.rfind("admitted ", 0), 0u);
  auto record = ReadInstanceRecord(MappingNameOf(exe));
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->instance_count, 2);
  EXPECT_EQ(record->window_handle, WindowOf(second_status));

  Probe third(exe, StatusFile("third"), release_name_, 2);
  EXPECT_EQ(third.ExitCode(), kRefused);
  EXPECT_TRUE(second.Activated(30s));
  EXPECT_FALSE(first.Activated(0ms));
  EXPECT_EQ(ReadInstanceRecord(MappingNameOf(exe))->instance_count, 2);
  SetEvent(release_);
  EXPECT_EQ(first.ExitCode(), kAdmitted);
  EXPECT_EQ(second.ExitCode(), kAdmitted);
}

}  // namespace
}  // namespace qx::platform
#endif  // _WIN32
