#pragma once
// The window the self-update shows its steps in (`webwiz`). The windows
// implement it; the self-update knows nothing else of them.
#include <string>

namespace qx {

class SelfUpdateProgress {
 public:
  virtual ~SelfUpdateProgress() = default;
  // One step of the update with how far it has come (0..100); the window
  // opens with the first.
  virtual void ShowStep(const std::string& step, int percent) = 0;
  // The update ended without restarting the utility: what happened, shown
  // until the operator closes the window.
  virtual void ShowOutcome(const std::string& text) = 0;
  // Called often while a transfer blocks, so the window keeps painting.
  virtual void KeepAlive() {}
  // True once the session ends (log-off, shut-down, SIGTERM): a running
  // transfer then stops instead of being waited for.
  virtual bool SessionEnding() const { return false; }
};

}  // namespace qx
