/*
 * Runs a shell verb on a path or address with ShellExecuteW and turns its failure codes into a
 * QxError the operator can read.
 */
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "platform/qx_error.h"
#include "platform/shell.h"
#include "platform/win32/utf16.h"

namespace qx::platform {
namespace {

// ShellExecuteW's own failure values (32 and below).
std::string Reason(INT_PTR code) {
  // 0 is grouped with out of memory; codes not listed are shown by number.
  switch (code) {
    case 0:
    case SE_ERR_OOM: return "the system is out of memory";
    case SE_ERR_FNF: return "the file was not found";
    case SE_ERR_PNF: return "the folder was not found";
    case SE_ERR_ACCESSDENIED: return "access was denied";
    case SE_ERR_SHARE: return "the file is in use";
    case SE_ERR_NOASSOC:
    case SE_ERR_ASSOCINCOMPLETE: return "no program is set up for it";
    case SE_ERR_DDETIMEOUT:
    case SE_ERR_DDEFAIL:
    case SE_ERR_DDEBUSY: return "the program did not answer";
    case SE_ERR_DLLNOTFOUND: return "a part of the program is missing";
    default: return "error " + std::to_string(code);
  }
}

void Execute(const std::string& verb, const std::string& target, OwnerWindow owner,
             const char* what) {
  // The owner handle is reinterpreted as an HWND; 0 means no owner window.
  const HINSTANCE result =
      ShellExecuteW(reinterpret_cast<HWND>(owner), ToWide(verb).c_str(), ToWide(target).c_str(),
                    nullptr, nullptr, SW_SHOWNORMAL);
  const INT_PTR code = reinterpret_cast<INT_PTR>(result);
  // Values above 32 mean the shell accepted the request. For a missing file the message reads:
  // Windows could not print "a.pdf": the file was not found.
  if (code <= 32) {
    throw QxError(std::string("Windows could not ") + what + " \"" + target + "\": " +
                  Reason(code) + ".");
  }
}

}  // namespace

void ShellOpen(const std::string& path_or_url, OwnerWindow owner, const std::string& verb) {
  // The message says "open" whatever verb is passed.
  Execute(verb, path_or_url, owner, "open");
}

void ShellPrint(const std::string& path, OwnerWindow owner) {
  Execute("print", path, owner, "print");
}

}  // namespace qx::platform
