#pragma once
// Handing a document or an address to the desktop: the shell's "open" and
// "print" verbs. Both return at once without waiting for the program they
// start, and report nothing: a missing file, no program for the document or
// no browser shows the operator nothing from us.
//
// Windows: ShellExecuteW with the verb, no parameters, no working folder,
// SW_SHOWNORMAL; its result is not examined. Elsewhere: xdg-open for open and
// lp (the default printer) for print, started detached.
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
