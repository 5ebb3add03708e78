#pragma once
// One command at a time. Every handler runs blocking on the user-interface
// thread, and its dialogs and transfers let the event loop run, so a click,
// a tray choice or a timer could otherwise start a second command inside the
// first. A click or tray choice that arrives while a command runs is
// ignored; a timer tick or a quit is held and runs as soon as the command
// ends.
#include <functional>
#include <string>
#include <vector>

namespace qx::ui {

class CommandGate {
 public:
  bool Busy() const { return busy_; }

  // Runs `command` unless another one runs; false when it was ignored.
  bool TryRun(const std::function<void()>& command);

  // Runs `command` now, or holds it until the running command ends. A tick
  // of the same `source` that is already held is not held twice.
  void RunOrHold(const std::string& source, std::function<void()> command);

  // Sources of the ticks now held, in order.
  std::vector<std::string> Held() const;

 private:
  struct HeldTick {
    std::string source;
    std::function<void()> command;
  };
  void RunHeld();

  bool busy_ = false;
  std::vector<HeldTick> held_;
};

}  // namespace qx::ui
