// The Debugger window driven as a user drives it: breakpoints from its
// fields (and the refusals), a stop shown with registers, listing and status,
// and the window's keys running the machine to the next stop.
#include "tools/debugger_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "app/main_window.h"
#include "core/breakpoints.h"
#include "core/debugger.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"

namespace {

constexpr int writeKind = 2;  // the third entry of the kind list

class DebuggerWindowTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    ASSERT_EQ(loadImageFile("debug_targets.nes", readFileBytes(testRom("debug_targets.nes"))), 0);
    std::ifstream in(testRom("debug_targets.labels"));
    std::string al, address, label;
    while (in >> al >> address >> label)
      labels[label.substr(1)] = static_cast<uint16_t>(std::stoul(address, nullptr, 16));
    runCommand(cmdDebugger);
    window = host.dialogByNumber(131);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
  }

  void addFromFields(int kind, const std::string& address, const std::string& bank = "") {
    window->select(debuggerKindList, kind);
    window->typeText(debuggerAddressEdit, address);
    window->typeText(debuggerBankEdit, bank);
    window->click(debuggerAddButton);
  }

  // Delivers what the window posted (the Run command) and lets the machine
  // run at most `frames` frames.
  void pumpFrames(int frames) {
    int pumps = 0;
    host.setPumpHandler([&] {
      if (++pumps > frames) machine.running = false;
    });
    host.pumpPending();
    host.setPumpHandler(nullptr);
  }

  std::string hex(const std::string& label) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", labels.at(label));
    return text;
  }

  std::map<std::string, uint16_t> labels;
  HeadlessDialog* window = nullptr;
};

TEST_F(DebuggerWindowTest, BreakpointsComeFromTheFieldsOrAreRefusedWithTheReason) {
  addFromFields(writeKind, "$0003");
  addFromFields(0, "8000-80FF", "1");
  ASSERT_EQ(breakpoints().size(), 2u);
  EXPECT_EQ(breakpoints()[1], (Breakpoint{BreakKind::execute, 0x8000, 0x80FF, 1}));
  EXPECT_EQ(window->listItemText(debuggerBreakpointList, 0), "on   write 0003");

  addFromFields(writeKind, "10000");
  addFromFields(writeKind, "0003", "1");
  addFromFields(0, "C000-B000");
  EXPECT_EQ(breakpoints().size(), 2u);
  EXPECT_EQ(boxTexts(),
            (std::vector<std::string>{
                "The breakpoint was not added: the address 10000 lies outside $0000-$FFFF.",
                "The breakpoint was not added: a bank applies to addresses in $8000-$FFFF only.",
                "The breakpoint was not added: the range C000-B000 ends before it starts."}));

  window->select(debuggerBreakpointList, 0);
  window->click(debuggerEnableButton);
  EXPECT_FALSE(breakpoints()[0].enabled);
  EXPECT_EQ(window->listItemText(debuggerBreakpointList, 0), "off  write 0003");
  window->click(debuggerRemoveButton);
  ASSERT_EQ(breakpoints().size(), 1u);
  EXPECT_EQ(breakpoints()[0].kind, BreakKind::execute);
}

TEST_F(DebuggerWindowTest, AStopIsShownAndTheWindowsKeysStepOn) {
  addFromFields(writeKind, hex("target"));
  window->click(debuggerContinueButton);
  pumpFrames(10);
  ASSERT_FALSE(machine.running);
  // A write stops after the instruction that made it.
  ASSERT_EQ(machine.cpu.pc, labels.at("readValue"));
  EXPECT_EQ(memoryAreas.internalRam[labels.at("target")], 0x5A);

  EXPECT_EQ(window->text(debuggerStatus), "Stopped: Breakpoint 1: write " + hex("target"));
  EXPECT_NE(window->text(debuggerRegisters).find("A:5A"), std::string::npos);
  EXPECT_NE(window->text(debuggerRegisters).find("PC:" + hex("readValue")), std::string::npos);
  const int row = window->listSelection(debuggerListing);
  ASSERT_GE(row, 0);
  EXPECT_EQ(window->listItemText(debuggerListing, row).substr(0, 6), " >" + hex("readValue"));
  EXPECT_NE(window->listItemText(debuggerListing, row).find("LDA $01 = "), std::string::npos);
  EXPECT_EQ(window->focusedControl(), debuggerListing) << "the keys work at once";

  window->pressKey(debuggerListing, debuggerStepOverKey);
  EXPECT_EQ(window->text(debuggerStatus), "Running");
  pumpFrames(10);
  EXPECT_EQ(machine.cpu.pc, labels.at("readValue") + 2);
  EXPECT_EQ(window->text(debuggerStatus), "Stopped: Step");
}

TEST_F(DebuggerWindowTest, GotoShowsMemoryFromTheRowHoldingTheAddress) {
  memoryAreas.internalRam[0x0312] = 0xAB;
  window->typeText(debuggerGotoEdit, "0315");
  window->click(debuggerGotoButton);
  EXPECT_EQ(window->listItemText(debuggerMemory, 0).substr(0, 4), "0310");
  EXPECT_EQ(window->listItemText(debuggerMemory, 0).substr(5, 9), " 00 00 AB");
  window->typeText(debuggerGotoEdit, "12345");
  window->click(debuggerGotoButton);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{
                            "Cannot go there: the address 12345 lies outside $0000-$FFFF."});
  EXPECT_EQ(window->listItemText(debuggerMemory, 0).substr(0, 4), "0310");
}

}  // namespace
