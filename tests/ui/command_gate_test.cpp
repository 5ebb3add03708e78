#include "ui/command_gate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qx::ui {
namespace {

TEST(CommandGateTest, AClickWhileACommandRunsIsIgnored) {
  CommandGate gate;
  std::vector<std::string> ran;
  bool inner_accepted = true;
  EXPECT_TRUE(gate.TryRun([&] {
    ran.push_back("patch");
    EXPECT_TRUE(gate.Busy());
    inner_accepted = gate.TryRun([&] { ran.push_back("check"); });
  }));
  EXPECT_FALSE(inner_accepted);
  EXPECT_EQ(ran, (std::vector<std::string>{"patch"}));
  EXPECT_FALSE(gate.Busy());
  // Once the command has ended the next click runs.
  EXPECT_TRUE(gate.TryRun([&] { ran.push_back("check"); }));
  EXPECT_EQ(ran, (std::vector<std::string>{"patch", "check"}));
}

TEST(CommandGateTest, ATickWhileACommandRunsIsHeldOnceAndRunsWhenItEnds) {
  CommandGate gate;
  std::vector<std::string> ran;
  gate.TryRun([&] {
    ran.push_back("patch");
    // Two ticks of the four-hour timer and one of the start-up timer arrive
    // while the command waits in a dialog.
    gate.RunOrHold("autotimer", [&] { ran.push_back("periodic check"); });
    gate.RunOrHold("autotimer", [&] { ran.push_back("periodic check again"); });
    gate.RunOrHold("min_timer", [&] { ran.push_back("start-up check"); });
    EXPECT_EQ(gate.Held(), (std::vector<std::string>{"autotimer", "min_timer"}));
    ran.push_back("patch ends");
  });
  EXPECT_EQ(ran, (std::vector<std::string>{"patch", "patch ends", "periodic check",
                                           "start-up check"}));
  EXPECT_TRUE(gate.Held().empty());
  EXPECT_FALSE(gate.Busy());
}

TEST(CommandGateTest, AHeldTickIsACommandOfItsOwn) {
  CommandGate gate;
  std::vector<std::string> ran;
  gate.TryRun([&] {
    gate.RunOrHold("autotimer", [&] {
      ran.push_back("periodic check");
      // A click during the held check is ignored as during any command.
      EXPECT_FALSE(gate.TryRun([&] { ran.push_back("click"); }));
      // A tick during it is held again and follows it.
      gate.RunOrHold("min_timer", [&] { ran.push_back("start-up check"); });
    });
  });
  EXPECT_EQ(ran, (std::vector<std::string>{"periodic check", "start-up check"}));
}

TEST(CommandGateTest, ATickWithNothingRunningRunsAtOnce) {
  CommandGate gate;
  int runs = 0;
  gate.RunOrHold("autotimer", [&] {
    ++runs;
    EXPECT_TRUE(gate.Busy());
  });
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(gate.Busy());
}

TEST(CommandGateTest, ACommandThatThrowsLeavesTheGateOpen) {
  CommandGate gate;
  EXPECT_THROW(gate.TryRun([] { throw std::runtime_error("transfer failed"); }),
               std::runtime_error);
  EXPECT_FALSE(gate.Busy());
  int runs = 0;
  EXPECT_TRUE(gate.TryRun([&] { ++runs; }));
  EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace qx::ui
