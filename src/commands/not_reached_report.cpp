/*
 * Only one of the two is set, so a minimised window's panel keeps its earlier text.
 */
#include "commands/not_reached_report.h"

namespace qx {

void ReportServerNotReached(WindowPort& window) {
  if (window.IsMinimised()) {
    window.ShowTrayNotice(kServerNotReachedNotice);
  } else {
    window.SetMessagePanel(kServerNotReached);
  }
}

}  // namespace qx
