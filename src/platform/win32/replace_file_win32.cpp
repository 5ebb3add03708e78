/*
 * Replaces a file's contents whole. The bytes go to a new temporary file beside the target and are
 * flushed to disk, and only then does that file take the target's place. On any failure the
 * temporary file is deleted, false is returned and the target is left untouched.
 */
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/replace_file.h"
#include "platform/win32/utf16.h"

namespace qx::platform {
namespace {

bool WriteAll(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile takes a 32-bit count, so at most 256 MiB goes per call; a call that writes nothing
    // counts as a failure rather than looping.
    const DWORD chunk = bytes.size() > 0x10000000 ? 0x10000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool ReplaceFileContents(const std::string& path, std::string_view bytes) {
  if (path.empty()) return false;
  const std::wstring target = ToWide(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  // Folders and read-only files are refused, and so is any lookup failure other than a missing
  // file.
  if (exists && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) return false;
  if (!exists) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) return false;
  }

  std::wstring temp;
  HANDLE h = INVALID_HANDLE_VALUE;
  // CREATE_NEW fails on a name that is already taken, so a clash moves on to the next tick value,
  // up to 100 tries; any other error gives up.
  for (unsigned attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temp = target + L".tmp" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(GetTickCount() + attempt);
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
  }
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = WriteAll(h, bytes) && FlushFileBuffers(h);
  if (!CloseHandle(h)) ok = false;
  if (ok) {
    // ReplaceFileW keeps the original's attributes and security; a file
    // that does not exist yet is simply moved into place.
    ok = (exists && ReplaceFileW(target.c_str(), temp.c_str(), nullptr,
                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
         MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  }
  if (!ok) {
    DeleteFileW(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace qx::platform
