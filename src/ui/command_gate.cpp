#include "ui/command_gate.h"

#include <algorithm>

namespace qx::ui {
namespace {

// Clears the busy flag however the command ends.
class BusyScope {
 public:
  explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
};

}  // namespace

bool CommandGate::TryRun(const std::function<void()>& command) {
  if (busy_) return false;
  {
    BusyScope scope(busy_);
    command();
  }
  RunHeld();
  return true;
}

void CommandGate::RunOrHold(const std::string& source, std::function<void()> command) {
  if (busy_) {
    const bool already = std::any_of(held_.begin(), held_.end(),
                                     [&](const HeldTick& t) { return t.source == source; });
    if (!already) held_.push_back({source, std::move(command)});
    return;
  }
  TryRun(command);
}

std::vector<std::string> CommandGate::Held() const {
  std::vector<std::string> out;
  for (const HeldTick& t : held_) out.push_back(t.source);
  return out;
}

void CommandGate::RunHeld() {
  // A held tick runs as a command of its own; what it holds in turn runs
  // after it (TryRun calls back here).
  while (!busy_ && !held_.empty()) {
    HeldTick next = std::move(held_.front());
    held_.erase(held_.begin());
    TryRun(next.command);
  }
}

}  // namespace qx::ui
