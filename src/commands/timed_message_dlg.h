#pragma once
#include <chrono>
#include <string>

#include "core/dialog_port.h"

namespace qx {

// How long a self-closing box stays up when nobody answers it.
inline constexpr std::chrono::milliseconds kAutoCloseAfter{30000};

// A message box at the default placement that closes itself after 30 s.
// Returns the box's result (None when it closed itself).
ModalResult TimedMessageDlg(DialogPort& dialogs, const std::string& message, MsgType type,
                            MsgButtons buttons, int help_context);

}  // namespace qx
