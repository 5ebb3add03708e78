// Our own version-resource parser against the system's version functions
// (GetFileVersionInfoW and VerQueryValueW): on every PE fixture and on every
// program and library in the system folder, both must find the same
// VS_VERSIONINFO bytes and the same FileVersion text.
#ifdef _WIN32
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/file_version_text.h"
#include "core/version_resource.h"
#include "platform/file_version.h"
#include "platform/win32/utf16.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}

std::vector<std::uint8_t> Bytes(const fs::path& p) {
  const std::string s = test::ReadFile(Utf8(p));
  return std::vector<std::uint8_t>(s.begin(), s.end());
}

// The VS_VERSIONINFO bytes the system reads (its own length first), or
// nothing when it finds no version resource.
std::vector<std::uint8_t> SystemVersionInfo(const fs::path& p) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(p.wstring().c_str(), &ignored);
  if (size == 0) return {};
  std::vector<std::uint8_t> buf(size, 0);
  if (!GetFileVersionInfoW(p.wstring().c_str(), 0, size, buf.data())) return {};
  const std::size_t length = static_cast<std::size_t>(buf[0] | (buf[1] << 8));
  buf.resize(std::min<std::size_t>(length, buf.size()));
  return buf;
}

bool HasBlock(std::span<const std::uint8_t> info, const wchar_t* block) {
  if (info.empty()) return false;
  std::vector<std::uint8_t> copy(info.begin(), info.end());
  void* value = nullptr;
  UINT units = 0;
  const std::wstring query = std::wstring(L"\\StringFileInfo\\") + block + L"\\FileVersion";
  return VerQueryValueW(copy.data(), query.c_str(), &value, &units) && units > 0;
}

std::vector<fs::path> FilesIn(const fs::path& folder, std::initializer_list<const char*> extensions) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::string ext = entry.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const char* e : extensions) {
      if (ext == e) out.push_back(entry.path());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

fs::path SystemFolder() {
  wchar_t buf[MAX_PATH] = {};
  const UINT n = GetSystemDirectoryW(buf, MAX_PATH);
  return fs::path(std::wstring(buf, n));
}

struct Tally {
  int images = 0;
  int with_e4_text = 0;   // the block GetFileVersionText reads, with a FileVersion
  int with_b0_only = 0;   // another block only: both sides must give empty text
};

// Compares both readers on one image; returns what the image holds.
void Compare(const fs::path& image, Tally& tally) {
  SCOPED_TRACE(Utf8(image));
  const std::vector<std::uint8_t> file = Bytes(image);
  const std::vector<std::uint8_t> system_info = SystemVersionInfo(image);
  const std::span<const std::uint8_t> our_info = FindVersionInfo(file);

  if (!system_info.empty() && !our_info.empty()) {
    EXPECT_TRUE(system_info.size() <= our_info.size() &&
                std::equal(system_info.begin(), system_info.end(), our_info.begin()))
        << "different VS_VERSIONINFO bytes: system " << system_info.size() << ", ours " << our_info.size();
  }
  const std::string ours = FileVersionOfFile(Utf8(image));
  const std::optional<std::string> systems = platform::SystemFileVersionText(Utf8(image));
  ASSERT_TRUE(systems.has_value()) << "the system reader is always there on Windows";
  EXPECT_EQ(ours, *systems);

  ++tally.images;
  if (HasBlock(system_info, L"040904E4") && !systems->empty()) ++tally.with_e4_text;
  if (!HasBlock(system_info, L"040904E4") && HasBlock(system_info, L"040904B0")) ++tally.with_b0_only;
}

// Copies of a good image with one field broken (tests/fixtures/pe). Our
// parser refuses each; the system's reader is asked in a process of its own,
// since a damaged resource can bring it down.
const std::set<std::string> kDamaged = {
    "cut_dos_header.exe", "cut_coff_header.exe", "cut_section_table.exe",
    "cut_resource_directory.exe", "cut_version_blob.exe", "cut_file_version_value.exe",
    "pe_offset_past_end.exe", "section_count_huge.exe", "resource_rva_unmapped.exe",
    "root_entry_count_huge.exe", "subdirectory_past_end.exe", "directory_loop.exe",
    "data_rva_unmapped.exe", "data_size_huge.exe", "root_length_huge.exe",
    "root_length_short.exe", "fixed_info_length_huge.exe", "child_length_past_parent.exe",
    "child_length_zero.exe", "key_unterminated.exe", "value_length_huge.exe",
};

struct ProbeResult {
  DWORD exit_code = 0;
  std::optional<std::string> text;  // none when the probe wrote nothing
};

// Runs version_probe on `image` and collects what the system's reader said.
ProbeResult SystemReaderInOwnProcess(const fs::path& image, const fs::path& scratch) {
  const fs::path probe = fs::path(QX_FIXTURE_DIR) / "win32" / "version_probe.exe";
  const fs::path result = scratch / "result.txt";
  std::error_code ec;
  fs::remove(result, ec);
  std::wstring command = L"\"" + probe.wstring() + L"\" \"" + image.wstring() + L"\" \"" + result.wstring() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ProbeResult out;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    ADD_FAILURE() << "cannot start " << Utf8(probe) << ": error " << GetLastError();
    return out;
  }
  if (WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, 1);
    ADD_FAILURE() << "version_probe did not end on " << Utf8(image);
  }
  GetExitCodeProcess(pi.hProcess, &out.exit_code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (fs::exists(result, ec)) out.text = test::ReadFile(Utf8(result));
  return out;
}

TEST(FileVersionAgreementTest, ParserAndSystemAgreeOnEveryPeFixture) {
  const auto images = FilesIn(fs::path(QX_FIXTURE_DIR) / "pe", {".exe", ".dll"});
  ASSERT_FALSE(images.empty()) << "no PE fixtures in " QX_FIXTURE_DIR "/pe";
  Tally tally;
  int damaged = 0;
  for (const auto& image : images) {
    if (!kDamaged.count(image.filename().string())) {
      Compare(image, tally);
      continue;
    }
    ++damaged;
    SCOPED_TRACE(Utf8(image));
    const std::string ours = FileVersionOfFile(Utf8(image));
    test::TempDir scratch;
    const ProbeResult system = SystemReaderInOwnProcess(image, scratch.path());
    // The utility's own routine stays on its feet and answers as our parser does.
    EXPECT_EQ(GetFileVersionText(Utf8(image)), ours);
    if (system.text == ours) continue;
    // Where the two part, ours is the one that gives up: it never reads a
    // text the system does not.
    EXPECT_EQ(ours, "");
    if (!system.text) {
      std::cout << "  " << image.filename().string() << ": the system's reader crashed (exception 0x"
                << std::hex << system.exit_code << std::dec << "), ours gives empty text\n";
    } else {
      std::cout << "  " << image.filename().string() << ": the system's reader gives \"" << *system.text
                << "\", ours empty text\n";
    }
  }
  EXPECT_EQ(damaged, static_cast<int>(kDamaged.size())) << "a damaged copy is missing";
  EXPECT_GT(tally.with_e4_text, 0);
  EXPECT_GT(tally.with_b0_only, 0);
}

// Wine's own programs and libraries: real-world resources made by another
// toolchain, most with a 040904B0 block, a few with 040904E4.
TEST(FileVersionAgreementTest, ParserAndSystemAgreeOnEverySystemLibrary) {
  const auto images = FilesIn(SystemFolder(), {".exe", ".dll", ".drv", ".sys", ".ocx", ".cpl", ".acm"});
  ASSERT_GT(images.size(), 100u) << Utf8(SystemFolder());
  Tally tally;
  for (const auto& image : images) Compare(image, tally);
  std::cout << tally.images << " system images: " << tally.with_e4_text << " with a 040904E4 FileVersion, "
            << tally.with_b0_only << " with 040904B0 only\n";
  EXPECT_GT(tally.with_e4_text, 0);
  EXPECT_GT(tally.with_b0_only, 0);
}

}  // namespace
}  // namespace qx
#endif  // _WIN32
