#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/shell.h"
#include "platform/win32/utf16.h"

namespace qx::platform {
namespace {

// The system's own words for a ShellExecute result of 32 or less.
std::string ReasonFor(INT_PTR code) {
  switch (code) {
    case 0:
    case SE_ERR_OOM:
      return "The system is out of memory or resources.";
    case ERROR_FILE_NOT_FOUND:
      return "The file was not found.";
    case ERROR_PATH_NOT_FOUND:
      return "The folder was not found.";
    case ERROR_BAD_FORMAT:
      return "The program to start is not a valid Windows program.";
    case SE_ERR_ACCESSDENIED:
      return "Access is denied.";
    case SE_ERR_NOASSOC:
      return "No program is set up to do this with the file.";
    case SE_ERR_SHARE:
      return "The file is in use by another program.";
    default:
      return "The shell refused it (error " + std::to_string(code) + ").";
  }
}

ShellOutcome Execute(const std::string& verb, const std::string& target, OwnerWindow owner) {
  const HINSTANCE result =
      ShellExecuteW(reinterpret_cast<HWND>(owner), ToWide(verb).c_str(), ToWide(target).c_str(),
                    nullptr, nullptr, SW_SHOWNORMAL);
  const INT_PTR code = reinterpret_cast<INT_PTR>(result);
  if (code > 32) return {};
  return {false, ReasonFor(code)};
}

}  // namespace

ShellOutcome ShellOpen(const std::string& path_or_url, OwnerWindow owner, const std::string& verb,
                       const ShellWaitStep&) {
  return Execute(verb, path_or_url, owner);
}

ShellOutcome ShellPrint(const std::string& path, OwnerWindow owner, const ShellWaitStep&) {
  return Execute("print", path, owner);
}

}  // namespace qx::platform
