// The tool-window table drives the menu, the keys, start-up and the commands:
// each window's item stands where its menu has it, its key is nobody else's,
// and its command shows it, made at start-up or when first shown.
#include "tools/tool_window_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "app/menu_table.h"
#include "app/shell.h"
#include "platform/command_ids.h"
#include "tests/support/machine_fixture.h"

namespace {

// The commands of the items of one pop-up, its own pop-ups left out.
std::vector<int> popupCommands(const std::string& path) {
  // Works as a stack of the pop-ups around the current entry. Joined with slashes it gives the
  // path to compare: inside the nested pop-up of "&PPU" it reads "&PPU/&Edit Memory", so those
  // items are not counted for "&PPU" itself.
  std::vector<std::string> open;
  std::vector<int> commands;
  for (const MenuEntry& entry : mainMenu()) {
    std::string here;
    for (const std::string& name : open) here += (here.empty() ? "" : "/") + name;
    if (entry.kind == MenuEntryKind::popup) {
      open.push_back(entry.text);
    } else if (entry.kind == MenuEntryKind::popupEnd) {
      open.pop_back();
    } else if (entry.kind == MenuEntryKind::item && here == path) {
      commands.push_back(entry.command);
    }
  }
  return commands;
}

// A pop-up's path, in the form popupCommands builds, and its commands from top to bottom. The
// vectors are compared whole, so an extra, missing or moved item fails, also one that opens no
// tool window.
struct MenuCase {
  const char* popup;
  std::vector<int> commands;
};

TEST(ToolWindowTable, TheMenusHoldTheWindowsItemsInTheirPlaces) {
  const MenuCase cases[] = {
      {"&Options",
       {cmdPreferences, cmdConfigurePad, cmdNtsc, cmdPal, cmdConfigureControllers, cmdSoundMixer}},
      {"&CPU",
       {cmdRun, cmdToggleRun, cmdStop, cmdMemorySearch, cmdStartCpuLog, cmdStopCpuLog, cmdDebugger,
        cmdEventViewer, cmdTraceLogger, cmdFrameAdvance, cmdExactTiming}},
      {"&PPU",
       {cmdVideoOptions, cmdTileViewer, cmdSpriteViewer, cmdNameTableViewer, cmdRegisterView,
        cmdPaletteViewer, cmdFullScreen, cmdPalette}},
      {"&PPU/&Edit Memory", {cmdEditCharacter, cmdEditNameTables}},
      {"&Misc", {cmdHeaderInfo, cmdDumpData, cmdBankPointers, cmdCheats}},
  };
  for (const MenuCase& c : cases) EXPECT_EQ(popupCommands(c.popup), c.commands) << c.popup;
}

TEST(ToolWindowTable, WindowsCommandsAndKeysAreEachUsedOnce) {
  std::set<int> windows, commands;
  for (const ToolWindowRow& row : toolWindowTable()) {
    EXPECT_TRUE(windows.insert(row.window).second) << row.menuText;
    EXPECT_TRUE(commands.insert(row.command).second) << row.menuText;
  }
  // The loop has shown the windows to be distinct, so this count means that none lacks a row.
  EXPECT_EQ(windows.size(), static_cast<size_t>(toolWindowCount));
  std::set<std::pair<int, int>> keys;
  // The modifiers become a number from 0 to 3, with Control worth 2 and Alt worth 1. The same key
  // may thus appear again with other modifiers, but not with the same ones.
  for (const Accelerator& key : acceleratorTable())
    EXPECT_TRUE(keys.insert({key.virtualKey, key.control * 2 + key.alt}).second) << key.command;
  // Counts the items whose command belongs to a tool window; a window without an item, or with
  // two, changes the total.
  int menuItems = 0;
  for (const MenuEntry& entry : mainMenu())
    if (entry.kind == MenuEntryKind::item && commands.count(entry.command)) ++menuItems;
  EXPECT_EQ(menuItems, toolWindowCount);
}

class ToolWindowCommands : public MachineTest {};

TEST_F(ToolWindowCommands, EachCommandShowsItsWindowMadeAtStartOrWhenFirstShown) {
  ASSERT_EQ(startUp(), 0);
  for (const ToolWindowRow& row : toolWindowTable()) {
    SCOPED_TRACE(row.menuText);
    // Must be checked before the command runs, since the command makes a window that does not
    // exist yet.
    EXPECT_EQ(toolWindows[row.window] != nullptr, row.madeAtStart);
    runCommand(row.command);
    Dialog* window = toolWindows[row.window];
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->number(), row.dialogTemplate().number);
    window->hide();
  }
  // The debugger was already shown and hidden in the loop, so showing it again must reuse it and
  // leave the number of dialogs as it is.
  runCommand(cmdDebugger);
  EXPECT_EQ(host.dialogs().size(), static_cast<size_t>(toolWindowCount))
      << "a window made when first shown is made once";
}

}  // namespace
