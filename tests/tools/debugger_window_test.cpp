// The Debugger window driven as a user drives it: breakpoints from its
// fields (and the refusals), a stop shown with registers, listing and status,
// and the window's keys running the machine to the next stop.
#include "tools/debugger_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "app/main_window.h"
#include "core/breakpoints.h"
#include "core/code_data_log.h"
#include "core/debugger.h"
#include "core/machine_interface.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"

namespace {

constexpr int writeKind = 2;  // the third entry of the kind list

// Each test starts with the image loaded and the debugger window already open. The tests then work
// only through the window's controls and compare the result with the core's own state, such as
// breakpoints() and machine.cpu.
class DebuggerWindowTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(startUp(), 0);
    // The linker's debug file beside the image gives the listing its names.
    std::filesystem::copy_file(testRom("debug_targets.dbg"),
                               std::filesystem::path(folder) / "debug_targets.dbg");
    ASSERT_EQ(loadImageFile("debug_targets.nes", readFileBytes(testRom("debug_targets.nes"))), 0);
    labels = testRomLabels("debug_targets");
    runCommand(cmdDebugger);
    // The dialog exists for the host only by number, so it is looked up after the command has
    // opened it. The ASSERTs end a test here rather than let it go on with a null window.
    window = host.dialogByNumber(131);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
  }

  // The kind is a row of the kind list: 0 is execute, 2 is write. The bank field is always typed
  // over, so a bank from an earlier call does not linger. The condition field is left alone, which
  // lets a test type a condition first and have it taken up by this call.
  void addFromFields(int kind, const std::string& address, const std::string& bank = "") {
    window->select(debuggerKindList, kind);
    window->typeText(debuggerAddressEdit, address);
    window->typeText(debuggerBankEdit, bank);
    window->click(debuggerAddButton);
  }

  // Delivers what the window posted (the Run command) and lets the machine
  // run at most `frames` frames.
  void pumpFrames(int frames) {
    // The handler counts pumps and clears machine.running on the one after the last allowed, so
    // with 10 frames the eleventh pump ends the run. A machine that is not running therefore does
    // not prove that a breakpoint was hit; callers also check the program counter, the status or
    // memory.
    int pumps = 0;
    host.setPumpHandler([&] {
      if (++pumps > frames) machine.running = false;
    });
    host.pumpPending();
    // The handler refers to the local counter and to the frames parameter, so it has to be taken
    // out before this function returns.
    host.setPumpHandler(nullptr);
  }

  // Gives a label's address as the window prints it: four upper-case digits without a dollar sign,
  // so 3 becomes 0003. An unknown label makes at() throw, which fails the test instead of
  // searching for a wrong address.
  std::string hex(const std::string& label) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", labels.at(label));
    return text;
  }

  std::map<std::string, uint16_t> labels;
  HeadlessDialog* window = nullptr;
};

TEST_F(DebuggerWindowTest, BreakpointsComeFromTheFieldsOrAreRefusedWithTheReason) {
  // The address may be typed with a dollar sign; the list shows it without one. This first
  // breakpoint has no bank, while the next one covers a range and is tied to bank 1.
  addFromFields(writeKind, "$0003");
  addFromFields(0, "8000-80FF", "1");
  ASSERT_EQ(breakpoints().size(), 2u);
  EXPECT_EQ(breakpoints()[1], (Breakpoint{BreakKind::execute, 0x8000, 0x80FF, 1}));
  EXPECT_EQ(window->listItemText(debuggerBreakpointList, 0), "on   write 0003");

  // One refusal for each rule: 10000 is one past the highest address, 0003 lies below the area
  // where banks apply, and C000-B000 runs backwards. The count must stay at two, and the messages
  // must come in this order.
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
  // The row selected for the enable button is still selected, so Remove takes the write breakpoint
  // at index 0. The execute breakpoint then moves up to that index, which the last check relies
  // on.
  window->click(debuggerRemoveButton);
  ASSERT_EQ(breakpoints().size(), 1u);
  EXPECT_EQ(breakpoints()[0].kind, BreakKind::execute);
}

TEST_F(DebuggerWindowTest, AStopIsShownAndTheWindowsKeysStepOn) {
  addFromFields(writeKind, hex("target"));
  // The click only posts the Run command. Nothing executes until pumpFrames delivers it.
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
  // A row starts with two mark columns followed by the four address digits, hence the six
  // characters compared. The second column holds '>' on the line where the machine stopped; the
  // first holds '*' on a line with a breakpoint and is blank here.
  EXPECT_EQ(window->listItemText(debuggerListing, row).substr(0, 6), " >" + hex("readValue"));
  EXPECT_NE(window->listItemText(debuggerListing, row).find("LDA value = "), std::string::npos);
  EXPECT_EQ(window->focusedControl(), debuggerListing) << "the keys work at once";

  window->pressKey(debuggerListing, debuggerStepOverKey);
  // The key sets the machine going but the step itself has not run yet, so the status reads
  // Running until the pump below. Afterwards the program counter has moved by 2, the length of the
  // LDA instruction.
  EXPECT_EQ(window->text(debuggerStatus), "Running");
  pumpFrames(10);
  EXPECT_EQ(machine.cpu.pc, labels.at("readValue") + 2);
  EXPECT_EQ(window->text(debuggerStatus), "Stopped: Step");
}

TEST_F(DebuggerWindowTest, GotoShowsMemoryFromTheRowHoldingTheAddress) {
  // The marker byte sits three bytes into its row. Going to 0315 must start the view at 0310, the
  // address rounded down to a multiple of 16, so the first bytes shown are those at 0310, 0311 and
  // 0312: 00 00 AB.
  memoryAreas.internalRam[0x0312] = 0xAB;
  window->typeText(debuggerGotoEdit, "0315");
  window->click(debuggerGotoButton);
  EXPECT_EQ(window->listItemText(debuggerMemory, 0).substr(0, 4), "0310");
  EXPECT_EQ(window->listItemText(debuggerMemory, 0).substr(5, 9), " 00 00 AB");
  window->typeText(debuggerGotoEdit, "12345");
  window->click(debuggerGotoButton);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{
                            "Cannot go there: the address 12345 lies outside $0000-$FFFF."});
  // The refused address leaves the view where the last good one put it.
  EXPECT_EQ(window->listItemText(debuggerMemory, 0).substr(0, 4), "0310");
}

// The row of the listing that shows an address, or -1.
int rowOf(const HeadlessDialog& window, uint16_t address) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", address);
  // The address is compared in columns 2 to 5, behind the two mark columns, so a breakpoint or
  // stop mark on the row does not hide it from the search.
  for (int row = 0; row < window.listCount(debuggerListing); ++row)
    if (window.listItemText(debuggerListing, row).substr(2, 4) == text) return row;
  return -1;
}

TEST_F(DebuggerWindowTest, TheListingNamesItsLinesAndOperandsAndShowsTheSource) {
  window->typeText(debuggerListingGotoEdit, "main");
  window->click(debuggerListingGotoButton);
  const int main = rowOf(*window, labels.at("main"));
  ASSERT_GE(main, 0);
  EXPECT_EQ(window->listSelection(debuggerListing), main);
  // The disassembly writes its mnemonic in capitals and the source file in small letters, so JSR
  // outer and jsr outer are found in different parts of the same row. That way one cannot stand in
  // for the other.
  const std::string line = window->listItemText(debuggerListing, main);
  EXPECT_NE(line.find("main:"), std::string::npos) << line;
  EXPECT_NE(line.find("JSR outer"), std::string::npos) << line;
  EXPECT_NE(line.find("; debug_targets.s:"), std::string::npos) << line;
  EXPECT_NE(line.find("jsr outer"), std::string::npos) << "the source line's text: " << line;
  const std::string write =
      window->listItemText(debuggerListing, rowOf(*window, labels.at("writeTarget")));
  EXPECT_NE(write.find("STA target"), std::string::npos) << write;
}

TEST_F(DebuggerWindowTest, TheListingFollowsACallAndComesBackAndPagesThroughTheSpace) {
  window->typeText(debuggerListingGotoEdit, hex("main"));
  window->click(debuggerListingGotoButton);
  // The goto has selected the line at main, a JSR to outer, and the follow key acts on the
  // selected line. The back key then has to restore the selection as well as the view.
  window->pressKey(debuggerListing, debuggerFollowKey);
  EXPECT_EQ(window->listSelection(debuggerListing), rowOf(*window, labels.at("outer")));
  EXPECT_GE(rowOf(*window, labels.at("outer")), 1) << "a few lines before the target show too";
  window->pressKey(debuggerListing, debuggerBackKey);
  EXPECT_EQ(window->listSelection(debuggerListing), rowOf(*window, labels.at("main")));

  const std::string firstRow = window->listItemText(debuggerListing, 0);
  const std::string lastRow =
      window->listItemText(debuggerListing, window->listCount(debuggerListing) - 1);
  // Pages overlap by one line: the last row before the key is the first row after it. Page up must
  // undo this exactly. Only the address columns are compared, not the marks or text.
  window->pressKey(debuggerListing, debuggerPageDownKey);
  EXPECT_EQ(window->listItemText(debuggerListing, 0).substr(2, 4), lastRow.substr(2, 4))
      << "the page goes on from its last line";
  window->pressKey(debuggerListing, debuggerPageUpKey);
  EXPECT_EQ(window->listItemText(debuggerListing, 0).substr(2, 4), firstRow.substr(2, 4));
  // Near the top of the address space there is less than a full page left, so paging down from
  // here must still leave lines to show.
  window->typeText(debuggerListingGotoEdit, "FFF0");
  window->click(debuggerListingGotoButton);
  window->click(debuggerPageDownButton);
  EXPECT_GT(window->listCount(debuggerListing), 0) << "the listing ends at $FFFF";
}

TEST_F(DebuggerWindowTest, KeysOnTheListingSetBreakpointsAndRunToTheCursor) {
  window->typeText(debuggerListingGotoEdit, "afterBank1");
  window->click(debuggerListingGotoButton);
  window->pressKey(debuggerListing, debuggerToggleKey);
  ASSERT_EQ(breakpoints().size(), 1u);
  EXPECT_EQ(breakpoints()[0],
            (Breakpoint{BreakKind::execute, labels.at("afterBank1"), labels.at("afterBank1")}));
  EXPECT_EQ(window->listItemText(debuggerListing, window->listSelection(debuggerListing))[0], '*');
  window->pressKey(debuggerListing, debuggerToggleKey);
  EXPECT_TRUE(breakpoints().empty());

  // The cursor is still on afterBank1 and the toggle has removed the only breakpoint, so the stop
  // can come only from the run to the cursor, as the status text confirms.
  window->pressKey(debuggerListing, debuggerRunToCursorKey);
  pumpFrames(10);
  ASSERT_FALSE(machine.running);
  EXPECT_EQ(machine.cpu.pc, labels.at("afterBank1"));
  EXPECT_EQ(window->text(debuggerStatus), "Stopped: Run to cursor");
  // The same key typed into a field is the field's.
  window->pressKey(debuggerConditionEdit, debuggerToggleKey);
  EXPECT_TRUE(breakpoints().empty());
}

TEST_F(DebuggerWindowTest, RegistersChangeWhileStoppedAndTheMachineGoesOnWithThem) {
  // The address field takes a label too. An execute breakpoint stops before its instruction runs,
  // so the store to target is still to come and will use whatever A holds after the edit.
  addFromFields(0, "writeTarget");
  window->click(debuggerContinueButton);
  pumpFrames(10);
  ASSERT_EQ(machine.cpu.pc, labels.at("writeTarget"));
  EXPECT_EQ(window->text(debuggerAEdit), "5A");
  window->typeText(debuggerAEdit, "77");
  window->click(debuggerCBox);
  window->click(debuggerSetRegistersButton);
  EXPECT_EQ(machine.cpu.a, 0x77);
  // Carry is bit 0 of the status register P. The click on its box takes effect only with the Set
  // button, like the typed value for A.
  EXPECT_EQ(readCpuRegister(CpuRegister::p) & 1, 1);
  window->pressKey(debuggerListing, debuggerStepIntoKey);
  pumpFrames(10);
  EXPECT_EQ(memoryAreas.internalRam[labels.at("target")], 0x77) << "STA target wrote the new A";

  // 100 is one more than a byte can hold, so this Set is refused with a message. X must be typed
  // again before the second Set, which would otherwise fail for the same reason. The single
  // message at the end shows that the second one went through.
  window->typeText(debuggerXEdit, "100");
  window->click(debuggerSetRegistersButton);
  window->typeText(debuggerXEdit, "00");
  window->typeText(debuggerPcEdit, "$8000");
  window->click(debuggerSetRegistersButton);
  EXPECT_EQ(machine.cpu.pc, 0x8000);
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"The registers were not changed: 100 is no "
                                                 "hexadecimal number from 0 to FF."});
}

TEST_F(DebuggerWindowTest, AConditionThatDoesNotReadIsRefusedWithItsColumn) {
  // The text is 17 characters long, so the missing bracket is reported at column 18, just past its
  // end. Columns count from 1.
  window->typeText(debuggerConditionEdit, "value > $40 && (A");
  addFromFields(writeKind, "calls");
  EXPECT_TRUE(breakpoints().empty());
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"The breakpoint was not added: the condition: "
                                                 "expected ')' at column 18."});
  // With the condition >= 3, every larger value would also qualify. Finding exactly 3 in memory
  // shows the run ended on the first write that met it.
  window->typeText(debuggerConditionEdit, "value >= 3");
  addFromFields(writeKind, "calls");
  ASSERT_EQ(breakpoints().size(), 1u);
  EXPECT_EQ(window->listItemText(debuggerBreakpointList, 0),
            "on   write " + hex("calls") + " if value >= 3");
  window->click(debuggerContinueButton);
  pumpFrames(20);
  EXPECT_EQ(memoryAreas.internalRam[labels.at("calls")], 3) << "stopped when the condition held";
}

TEST_F(DebuggerWindowTest, WatchesAndLabelsOfLines) {
  // The two bytes are stored low byte first, so as a word they read 0x1234, which is 4660 in
  // decimal. The first watch shows just the low byte, $34.
  memoryAreas.internalRam[labels.at("calls")] = 0x34;
  memoryAreas.internalRam[labels.at("calls") + 1] = 0x12;
  window->typeText(debuggerWatchEdit, "calls");
  window->click(debuggerWatchAddButton);
  // Entry 1 of the size list means two bytes and entry 1 of the base list means decimal. The edit
  // field still holds calls, so the next click adds a second watch on the same label; duplicates
  // are kept as separate rows.
  window->select(debuggerWatchSizeList, 1);
  window->select(debuggerWatchBaseList, 1);
  window->click(debuggerWatchAddButton);
  window->typeText(debuggerWatchEdit, "nowhere");
  window->click(debuggerWatchAddButton);
  ASSERT_EQ(window->listCount(debuggerWatchList), 2);
  EXPECT_EQ(window->listItemText(debuggerWatchList, 0), "calls " + hex("calls") + " = $34");
  EXPECT_EQ(window->listItemText(debuggerWatchList, 1), "calls " + hex("calls") + " = 4660");
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"Nothing to watch there: not a hexadecimal "
                                                 "address or a label: nowhere."});

  // The label and the comment are attached to the selected line, so the goto has to come before
  // the Set button.
  window->typeText(debuggerListingGotoEdit, "afterBank0");
  window->click(debuggerListingGotoButton);
  window->typeText(debuggerLabelEdit, "secondCall");
  window->typeText(debuggerCommentEdit, "bank 1 next");
  window->click(debuggerSetLabelButton);
  const std::string line =
      window->listItemText(debuggerListing, window->listSelection(debuggerListing));
  EXPECT_NE(line.find("secondCall:"), std::string::npos) << line;
  EXPECT_NE(line.find("; bank 1 next"), std::string::npos) << line;
}

TEST_F(DebuggerWindowTest, TheCodeDataLogIsRecordedSavedAndReadBackIn) {
  window->click(debuggerCdlRecordButton);
  EXPECT_TRUE(codeDataLogActive());
  EXPECT_EQ(window->text(debuggerCdlRecordButton), "Stop .cdl &log");
  runForFrames(2);
  window->click(debuggerCdlRecordButton);
  EXPECT_FALSE(codeDataLogActive());

  const std::string path = folder + "/targets.cdl";
  // The answer has to be queued before the click, because the file dialog is opened and answered
  // while the click is handled.
  host.answerOpenPath(path);
  window->click(debuggerCdlSaveButton);
  EXPECT_EQ(host.lastInitialPath, folder + "/debug_targets.cdl") << "named after the image";
  const std::vector<uint8_t> saved = readFileBytes(path);
  ASSERT_EQ(saved.size(), 2u * 16384u) << "two PRG banks and CHR RAM, which has no marks";
  EXPECT_EQ(saved, codeDataLogBytes());
  // The log is indexed by offset in PRG ROM, not by CPU address. The second 16 KB bank starts at
  // offset 0x4000 and is seen at 0xC000, so an address of 0xC010 would be found at 0x4010. Bit 0
  // marks a byte run as code.
  EXPECT_NE(saved[labels.at("main") - 0xC000 + 0x4000] & 0x01, 0) << "main ran";

  // Clearing the log first means that the equality below can only come from reading the file back.
  resetCodeDataLog();
  host.answerOpenPath(path);
  window->click(debuggerCdlLoadButton);
  EXPECT_EQ(codeDataLogBytes(), saved);
  host.answerOpenPath(testRom("debug_targets.nes"));
  window->click(debuggerCdlLoadButton);
  // One message in all: the good file was read without complaint, and the image, which is no log,
  // was refused.
  ASSERT_EQ(boxTexts().size(), 1u);
  EXPECT_EQ(boxTexts()[0].substr(0, 13), "Could not rea");
}

}  // namespace
