#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/shell.h"
#include "platform/win32/utf16.h"

namespace qx::platform {
namespace {

void Execute(const std::string& verb, const std::string& target, OwnerWindow owner) {
  // Result deliberately unused: a failed shell call is not reported.
  ShellExecuteW(reinterpret_cast<HWND>(owner), ToWide(verb).c_str(), ToWide(target).c_str(),
                nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

void ShellOpen(const std::string& path_or_url, OwnerWindow owner, const std::string& verb) {
  Execute(verb, path_or_url, owner);
}

void ShellPrint(const std::string& path, OwnerWindow owner) { Execute("print", path, owner); }

}  // namespace qx::platform
