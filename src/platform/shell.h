#pragma once
// Handing a document or an address to the desktop: the shell's "open" and
// "print" verbs. Both return at once without waiting for the program they
// start.
//
// Windows: ShellExecuteW with the verb, no parameters, no working folder,
// SW_SHOWNORMAL. When the shell refuses (a missing file, no program for the
// document or for its print verb) QxError is raised with a text for the
// operator, so the window's error box says so instead of nothing happening.
// Elsewhere: xdg-open for open and lp (the default printer) for print,
// started detached; what becomes of them is not seen and not reported.
#include <cstdint>
#include <string>

namespace qx::platform {

// A native window handle (HWND on Windows); 0 for no owner window.
using OwnerWindow = std::uintptr_t;

// `verb` is passed to the Windows shell as written ("open", "Open").
void ShellOpen(const std::string& path_or_url, OwnerWindow owner = 0,
               const std::string& verb = "open");

void ShellPrint(const std::string& path, OwnerWindow owner = 0);

}  // namespace qx::platform
