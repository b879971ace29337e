// Keys typed as a user types them: a tool window's own keys reach it alone,
// never also the main window's shortcuts on the same keys, and the main window
// keeps its shortcuts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/main_window.h"
#include "core/breakpoints.h"
#include "core/machine_state.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"
#include "tools/debugger_window.h"
#include "tools/tool_window_table.h"

namespace {

namespace fs = std::filesystem;

// Scan code and virtual key of the function keys.
KeyPress functionKey(int number) {
  const int scanCode = number <= 10 ? 0x3A + number : 0x57 + (number - 11);
  return KeyPress{scanCode, 0x6F + number};
}

class ToolWindowKeysTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    ASSERT_EQ(loadImageFile("debug_targets.nes", readFileBytes(testRom("debug_targets.nes"))), 0);
    std::ifstream in(testRom("debug_targets.labels"));
    std::string al, address, label;
    while (in >> al >> address >> label)
      labels[label.substr(1)] = static_cast<uint16_t>(std::stoul(address, nullptr, 16));
  }

  // Delivers what was posted and lets the machine run at most `frames` frames.
  void pumpFrames(int frames) {
    int pumps = 0;
    host.setPumpHandler([&] {
      if (++pumps > frames) machine.running = false;
    });
    host.pumpPending();
    host.setPumpHandler(nullptr);
  }
  // What the main window's shortcuts on F5, F6, F9 and F11 would have left behind.
  void expectMainWindowAsItWas() {
    EXPECT_FALSE(host.fullScreen()) << "F11";
    EXPECT_FALSE(fs::exists(folder + "/screenshots")) << "F9";
    EXPECT_FALSE(fs::exists(folder + "/states")) << "F5";
  }

  std::map<std::string, uint16_t> labels;
};

TEST_F(ToolWindowKeysTest, TheDebuggersKeysStepAsLabelledAndTheMainWindowStaysAsItWas) {
  addBreakpoint(Breakpoint{BreakKind::execute, labels.at("main"), labels.at("main")});
  runCommand(cmdDebugger);
  HeadlessDialog* debugger = host.dialogByNumber(131);
  ASSERT_NE(debugger, nullptr);
  const struct {
    int key;
    const char* stopsAt;
    int offset;
  } steps[] = {
      {9, "main", 0},        // Continue to the breakpoint
      {11, "outer", 0},      // Step Into the JSR
      {11, "outer", 2},      // Step Into LDA #1
      {10, "outer", 4},      // Step Over STA depth
      {8, "afterOuter", 0},  // Step Out of outer
      {5, "main", 0},        // Continue, as F5 does in debuggers
  };
  for (const auto& step : steps) {
    SCOPED_TRACE("F" + std::to_string(step.key));
    host.typeKey(debugger->handle(), functionKey(step.key));
    pumpFrames(3);
    EXPECT_FALSE(machine.running);
    EXPECT_EQ(machine.cpu.pc, labels.at(step.stopsAt) + step.offset);
    expectMainWindowAsItWas();
  }
  host.typeKey(debugger->handle(), functionKey(6));  // Break, while stopped: nothing to do
  pumpFrames(3);
  expectMainWindowAsItWas();

  // In the main window the same key keeps its meaning.
  host.typeKey(host.mainWindow(), functionKey(11));
  pumpFrames(1);
  EXPECT_TRUE(host.fullScreen());
}

// Every tool window that declares keys of its own keeps them.
TEST_F(ToolWindowKeysTest, NoToolWindowsOwnKeyReachesTheMainWindow) {
  for (const ToolWindowRow& row : toolWindowTable()) {
    const DialogTemplate form = row.dialogTemplate();
    if (form.ownKeys.empty()) continue;
    SCOPED_TRACE(form.caption);
    runCommand(row.command);
    HeadlessDialog* window = host.dialogByNumber(form.number);
    ASSERT_NE(window, nullptr);
    for (int scanCode : form.ownKeys) {
      for (int number = 1; number <= 12; ++number) {
        if (functionKey(number).scanCode != scanCode) continue;
        host.typeKey(window->handle(), functionKey(number));
        pumpFrames(1);
        machine.running = false;
        expectMainWindowAsItWas();
      }
    }
  }
}

}  // namespace
