// Written under a temporary name beside the target, then moved over it.
#include <windows.h>

#include <random>
#include <string>

#include "platform/staged_file.h"
#include "platform/win32/system_message.h"
#include "platform/win32/utf16.h"

namespace qx::platform {
namespace {

// A name nobody else uses in the folder. Short, so that a target whose name
// is near the length limit still gets one.
std::string TempName() {
  // One generator serves the whole process and is seeded once. Each name takes 48 of its 64 bits,
  // lowest nibble first, which gives the form IsStagedTempName accepts.
  static std::mt19937_64 random{std::random_device{}()};
  static const char* const kHex = "0123456789abcdef";
  std::string name = ".qx";
  std::uint64_t bits = random();
  for (int i = 0; i < 12; ++i, bits >>= 4) name.push_back(kHex[bits & 0xF]);
  return name + ".part";
}

std::string SystemText(DWORD code) { return SystemMessage(code); }

bool IsOutOfSpace(DWORD code) {
  return code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL;
}

// Seconds since 1970 as the 100-nanosecond ticks since 1601 of a FILETIME.
FILETIME FileTimeOf(std::int64_t seconds) {
  // 11644473600 seconds separate 1601 from 1970, and each second is 10,000,000 ticks; a time of 0
  // becomes 116444736000000000.
  const auto ticks = static_cast<ULONGLONG>((seconds + 11644473600LL) * 10000000LL);
  FILETIME out;
  out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return out;
}

}  // namespace

StagingFolder::StagingFolder(std::string path) : path_(std::move(path)) {}

StagingFolder::~StagingFolder() = default;

std::string StagingFolder::PathOf(const std::string& name) const {
  // A folder path that already ends in a separator gets none added; an empty one yields the bare
  // name.
  if (path_.empty() || path_.back() == '\\' || path_.back() == '/') return path_ + name;
  return path_ + "\\" + name;
}

StagedFile::~StagedFile() { Discard(); }

// Deleting the temporary file is what removes an uncommitted write; after a commit temp_ is empty,
// so nothing is deleted.
void StagedFile::Discard() noexcept {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
  if (!temp_.empty()) DeleteFileW(ToWide(temp_).c_str());
  temp_.clear();
}

std::string StagedFile::Open(StagingFolder& folder, const std::string& name) {
  // Reopening drops whatever an earlier Open left uncommitted.
  Discard();
  out_of_space_ = false;
  folder_ = &folder;
  name_ = name;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string temp = folder.PathOf(TempName());
    // CREATE_NEW never takes over an existing file, and share mode 0 keeps others from opening it
    // while it is written.
    HANDLE h = CreateFileW(ToWide(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = h;
      temp_ = temp;
      return {};
    }
    const DWORD code = GetLastError();
    // Only a name clash is retried, up to 100 times; any other error is reported at once, noting
    // whether it was for lack of space.
    if (code != ERROR_FILE_EXISTS) {
      out_of_space_ = IsOutOfSpace(code);
      return "cannot create " + temp + ": " + SystemText(code);
    }
  }
  return "cannot create a temporary file beside " + folder.PathOf(name);
}

bool StagedFile::Write(const void* data, std::size_t size) {
  const char* at = static_cast<const char*>(data);
  // Without an open file, or after Commit, Write returns false even for zero bytes.
  while (size > 0 && handle_ != nullptr) {
    const DWORD chunk = size > 0x10000000 ? 0x10000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    // A write of zero bytes counts as a failure, so the loop cannot stall.
    if (!WriteFile(static_cast<HANDLE>(handle_), at, chunk, &written, nullptr) || written == 0) {
      out_of_space_ = IsOutOfSpace(GetLastError());
      return false;
    }
    at += written;
    size -= written;
  }
  return handle_ != nullptr;
}

std::string StagedFile::Commit(std::optional<std::int64_t> modified) {
  if (handle_ == nullptr || folder_ == nullptr) return "nothing to put in place";
  const std::string target = folder_->PathOf(name_);
  if (modified) {
    // A file without its date is still a good file: a failure here is ignored.
    const FILETIME when = FileTimeOf(*modified);
    SetFileTime(static_cast<HANDLE>(handle_), nullptr, nullptr, &when);
  }
  // A failed close is reported as a failed write, and the file is discarded.
  const bool closed = CloseHandle(static_cast<HANDLE>(handle_)) != 0;
  handle_ = nullptr;
  if (!closed) {
    const DWORD code = GetLastError();
    out_of_space_ = IsOutOfSpace(code);
    const std::string why = "cannot write " + temp_ + ": " + SystemText(code);
    Discard();
    return why;
  }
  // MOVEFILE_REPLACE_EXISTING puts the file over any file already under the target name.
  if (!MoveFileExW(ToWide(temp_).c_str(), ToWide(target).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const std::string why = "cannot put " + target + " in place: " + SystemText(GetLastError());
    Discard();
    return why;
  }
  // Cleared so that the destructor's Discard leaves the committed file alone.
  temp_.clear();
  return {};
}

}  // namespace qx::platform
