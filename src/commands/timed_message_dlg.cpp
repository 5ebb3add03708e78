#include "commands/timed_message_dlg.h"

namespace qx {

ModalResult TimedMessageDlg(DialogPort& dialogs, const std::string& message, MsgType type,
                            MsgButtons buttons, int /*help_context*/) {
  // The box owns its timer and closes only itself (never whichever window
  // happens to be active when the time runs out).
  return dialogs.ShowSelfClosingMessage(message, type, buttons, kAutoCloseAfter);
}

}  // namespace qx
