#pragma once
// Handing a document or an address to the desktop: the shell's "open" and
// "print" verbs. Both return without waiting for the program they start to
// finish, but a call that could not start it, or whose program gave up at
// once (a missing file, no program for the document, no printer), says why:
// the operator is told, instead of a click that does nothing.
//
// Windows: ShellExecuteW with the verb, no parameters, no working folder,
// SW_SHOWNORMAL; a result of 32 or less is the failure. Elsewhere: xdg-open
// for open and lp (the default printer) for print, started detached; a
// program that ends with an error soon after its start reports what it
// wrote to its error stream.
#include <cstdint>
#include <functional>
#include <string>

namespace qx::platform {

// A native window handle (HWND on Windows); 0 for no owner window.
using OwnerWindow = std::uintptr_t;

struct ShellOutcome {
  bool started = true;
  std::string reason;  // why not, in the words of the system or the program
};

// Called now and then while a call waits to see whether its program gave
// up at once, so a window can keep painting.
using ShellWaitStep = std::function<void()>;

// `verb` is passed to the Windows shell as written ("open", "Open").
ShellOutcome ShellOpen(const std::string& path_or_url, OwnerWindow owner = 0,
                       const std::string& verb = "open", const ShellWaitStep& wait_step = {});

ShellOutcome ShellPrint(const std::string& path, OwnerWindow owner = 0,
                        const ShellWaitStep& wait_step = {});

}  // namespace qx::platform
