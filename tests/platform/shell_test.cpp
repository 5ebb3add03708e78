#include "platform/shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "support/scoped_env.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace qx::platform {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return pred();
}

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

#ifndef _WIN32
// Stand-ins for xdg-open and lp first on PATH. Each waits until the test
// lets it go (or 20 s pass), then records its arguments one per line: a
// shell call that waited for the program would leave "gave up" behind.
class ShellPosixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bin_ = dir_.path() / "bin";
    fs::create_directory(bin_);
    for (const char* name : {"xdg-open", "lp"}) {
      const fs::path script = bin_ / name;
      test::WriteFile(script.string(),
                      "#!/bin/sh\n"
                      "i=0\n"
                      "while [ ! -e \"" + go().string() + "\" ]; do\n"
                      "  i=$((i+1)); [ $i -gt 400 ] && { echo 'gave up' > \"" + record().string() + ".tmp\"; break; }\n"
                      "  sleep 0.05\n"
                      "done\n"
                      "{ echo \"$(basename \"$0\")\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } >> \"" +
                          record().string() + ".tmp\"\n"
                      "mv \"" + record().string() + ".tmp\" \"" + record().string() + "\"\n");
      ::chmod(script.c_str(), 0755);
    }
    const char* path = std::getenv("PATH");
    path_.emplace("PATH", bin_.string() + ":" + (path != nullptr ? path : ""));
  }

  fs::path go() const { return dir_.path() / "go"; }
  fs::path record() const { return dir_.path() / "record.txt"; }
  std::string Recorded() {
    test::WriteFile(go().string(), "");
    if (!WaitFor([&] { return Exists(record()); }, 30s)) return "<nothing recorded>";
    return test::ReadFile(record().string());
  }

  test::TempDir dir_;
  fs::path bin_;
  std::optional<test::ScopedEnv> path_;
};

TEST_F(ShellPosixTest, OpenHandsTheTargetToXdgOpenAsOneArgumentWithoutWaiting) {
  const fs::path odd = dir_.path() / "q x";
  fs::create_directory(odd);
  const std::string odd_doc = (odd / "it's \"odd\" $HOME `id`;.pdf").string();
  const std::string doc = (dir_.path() / "instructions.pdf").string();
  test::WriteFile(odd_doc, "%PDF-1.4\n");
  test::WriteFile(doc, "%PDF-1.4\n");
  for (const std::string& target :
       {doc, odd_doc, std::string("http://www.vintaro.example/renewal/release.htm")}) {
    fs::remove(go());
    fs::remove(record());
    // The stand-in is still running (as a viewer would be): that is no failure.
    const ShellOutcome outcome = ShellOpen(target, 0, "Open");
    EXPECT_TRUE(outcome.started) << outcome.reason;
    EXPECT_FALSE(Exists(record())) << "the program had already ended: " << target;
    EXPECT_EQ(Recorded(), std::string("xdg-open\n") + target + "\n");
  }
}

TEST_F(ShellPosixTest, PrintHandsTheFileToLpAfterTheEndOfOptions) {
  const std::string file = (dir_.path() / "-relnote.txt").string();
  test::WriteFile(file, "notes\n");
  test::WriteFile(go().string(), "");  // lp hands the job over and ends
  const ShellOutcome outcome = ShellPrint(file, 0);
  EXPECT_TRUE(outcome.started) << outcome.reason;
  EXPECT_EQ(Recorded(), "lp\n--\n" + file + "\n");
}

// What the operator is told when the desktop cannot do it: the program's
// own words when it gave up at once, else why it never ran. The failing lp
// is a fake of a printer that is not there.
TEST_F(ShellPosixTest, AFailureSaysWhy) {
  const std::string doc = (dir_.path() / "relnote.txt").string();
  test::WriteFile(doc, "notes\n");
  const auto failing = [&](const char* name, const std::string& body) {
    const fs::path script = bin_ / name;
    test::WriteFile(script.string(), "#!/bin/sh\n" + body);
    ::chmod(script.c_str(), 0755);
  };
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::function<ShellOutcome()> call;
    const char* reason;
  };
  const Case cases[] = {
      {"no printer",
       [&] { failing("lp", "echo 'lp: Error - No default destination.' >&2\nexit 1\n"); },
       [&] { return ShellPrint(doc, 0); }, "lp: Error - No default destination."},
      {"a silent failure", [&] { failing("xdg-open", "exit 4\n"); },
       [&] { return ShellOpen(doc, 0, "open"); }, "xdg-open ended with code 4."},
      {"no such file", [] {}, [&] { return ShellOpen(doc + ".missing", 0, "open"); },
       "The file was not found."},
      {"no opener", [&] { test::SetEnv("PATH", (dir_.path() / "empty").string()); },
       [&] { return ShellOpen("http://www.vintaro.example/", 0, "open"); },
       "No program to do this is installed (xdg-open was not found)."},
      {"no lp", [] {}, [&] { return ShellPrint(doc, 0); },
       "No program to do this is installed (lp was not found)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    const ShellOutcome outcome = c.call();
    EXPECT_FALSE(outcome.started);
    EXPECT_EQ(outcome.reason, c.reason);
  }
}
#else

std::string Utf8(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

// A batch file is a document whose "open" verb runs it: it leaves a mark
// beside itself, so the mark shows the shell got the document's exact path.
TEST(ShellWin32Test, OpenRunsTheDocumentsOpenVerb) {
  test::TempDir dir;
  const fs::path folder = dir.path() / "help folder";
  fs::create_directory(folder);
  // File names differ by more than case: the file system ignores case.
  int n = 0;
  for (const char* verb : {"open", "Open"}) {
    const std::string tag = std::to_string(++n);
    const fs::path doc = folder / ("instructions " + tag + ".bat");
    const fs::path mark = folder / ("opened " + tag + ".txt");
    test::WriteFile(doc.string(), std::string("@echo ") + verb + ">\"%~dp0opened " + tag + ".txt\"\r\n");
    ShellOpen(Utf8(doc), 0, verb);
    ASSERT_TRUE(WaitFor([&] { return Exists(mark) && fs::file_size(mark) > 0; }, 30s)) << verb;
    EXPECT_EQ(test::ReadFile(mark.string()).substr(0, std::string(verb).size()), verb);
  }
}

// A document that is not there: the shell refuses it, and the outcome says
// so in words, not as a bare number.
TEST(ShellWin32Test, AMissingDocumentIsAFailureWithItsReason) {
  test::TempDir dir;
  const ShellOutcome outcome = ShellOpen(Utf8(dir.path() / "instructions.pdf"), 0, "open");
  EXPECT_FALSE(outcome.started);
  EXPECT_FALSE(outcome.reason.empty());
  EXPECT_EQ(outcome.reason.find_first_of("0123456789"), std::string::npos) << outcome.reason;
}

// The "print" verb of a document type registered for the test copies the
// document, so the copy shows which verb ran on which file. (Wine's shell
// reads the classes root only, not the user's own classes.)
TEST(ShellWin32Test, PrintRunsTheDocumentsPrintVerb) {
  const wchar_t* type_key = L".qxnotes";
  const wchar_t* command_key = L"qxnotesfile\\shell\\print\\command";
  const std::wstring type = L"qxnotesfile";
  const std::wstring command = L"cmd.exe /c copy \"%1\" \"%1.printed\"";
  ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, type_key, nullptr, REG_SZ, type.c_str(),
                            static_cast<DWORD>((type.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetKeyValueW(HKEY_CLASSES_ROOT, command_key, nullptr, REG_SZ, command.c_str(),
                            static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))),
            ERROR_SUCCESS);

  test::TempDir dir;
  const fs::path notes = dir.path() / "rel note.qxnotes";
  test::WriteFile(notes.string(), "release notes\r\n");
  ShellPrint(Utf8(notes), 0);
  const fs::path printed = dir.path() / "rel note.qxnotes.printed";
  ASSERT_TRUE(WaitFor([&] { return Exists(printed) && fs::file_size(printed) > 0; }, 30s));
  EXPECT_EQ(test::ReadFile(printed.string()), "release notes\r\n");

  RegDeleteTreeW(HKEY_CLASSES_ROOT, L"qxnotesfile");
  RegDeleteTreeW(HKEY_CLASSES_ROOT, type_key);
}

// HELP, the history and Print report a shell that could not do it: the
// outcome says why, for the window's error box.
TEST(ShellWin32Test, WhatTheShellCannotDoIsAFailureWithItsReason) {
  test::TempDir dir;
  const std::string missing = Utf8(dir.path() / "instructions.pdf");
  const fs::path unknown = dir.path() / "relnote.qxnoprint";  // no program for its type
  test::WriteFile(unknown.string(), "notes\r\n");
  const struct {
    const char* name;
    std::function<ShellOutcome()> call;
    const char* reason;
  } cases[] = {
      {"open, missing", [&] { return ShellOpen(missing, 0, "open"); }, "not found"},
      {"print, missing", [&] { return ShellPrint(missing, 0); }, "not found"},
      {"print, no program", [&] { return ShellPrint(Utf8(unknown), 0); }, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ShellOutcome outcome = c.call();
    EXPECT_FALSE(outcome.started);
    EXPECT_FALSE(outcome.reason.empty());
    EXPECT_NE(outcome.reason.find(c.reason), std::string::npos) << outcome.reason;
  }
}
#endif

}  // namespace
}  // namespace qx::platform
