#pragma once
// A window for the self-update's wizard in headless tests: it keeps every
// step and the outcome it was shown.
#include <string>
#include <vector>

#include "update/self_update_progress.h"

namespace qx::test {

class RecordingProgress : public SelfUpdateProgress {
 public:
  void ShowStep(const std::string& step, int percent) override {
    if (steps.empty() || steps.back() != step) steps.push_back(step);
    percents.push_back(percent);
  }
  void ShowOutcome(const std::string& text) override { outcomes.push_back(text); }
  void KeepAlive() override { ++keep_alive_calls; }

  std::vector<std::string> steps;  // each text once, in order
  std::vector<int> percents;
  std::vector<std::string> outcomes;
  int keep_alive_calls = 0;
};

}  // namespace qx::test
