/*
 * Builds the main menu, the accelerator keys and the radio groups as flat tables, each made once
 * on first call and returned by reference from then on. The menu is a sequence in which popup
 * entries open a level and end entries close it. Placeholder entries with negative commands mark
 * where tool windows belong, and withWindowItems replaces them with the items of the tool window
 * table. The accelerators get the tool windows' keys appended in the same spirit, so a new tool
 * window needs no edit here as long as its place already has a placeholder.
 */
#include "app/menu_table.h"

#include "platform/command_ids.h"
#include "tools/tool_window_table.h"

namespace {

// The command must not be negative, or withWindowItems would take the item for a placeholder and
// drop its text.
constexpr MenuEntry item(int command, const char* text) {
  return MenuEntry{MenuEntryKind::item, command, text};
}
constexpr MenuEntry popup(const char* text) { return MenuEntry{MenuEntryKind::popup, 0, text}; }
// A pop-up whose items the program fills in while it runs.
constexpr MenuEntry filledPopup(int command, const char* text) {
  return MenuEntry{MenuEntryKind::popup, command, text};
}
// Separators and ends carry command 0, which withWindowItems copies through unchanged.
constexpr MenuEntry separator{MenuEntryKind::separator, 0, ""};
constexpr MenuEntry end{MenuEntryKind::popupEnd, 0, ""};

// Where the items of the tool windows of that place stand (their table gives them).
constexpr MenuEntry windows(ToolMenu place) {
  // The place is coded as -1 - place, so that even place 0 comes out negative and can't be
  // confused with the 0 of pop-ups and separators. Place 2, for example, becomes -3.
  return MenuEntry{MenuEntryKind::item, -1 - static_cast<int>(place), ""};
}

std::vector<MenuEntry> withWindowItems(const std::vector<MenuEntry>& layout) {
  std::vector<MenuEntry> menu;
  for (const MenuEntry& entry : layout) {
    if (entry.command >= 0) {
      menu.push_back(entry);
      continue;
    }
    // The same formula undoes the coding: -1 - (-3) gives place 2 again. A place without tool
    // windows adds nothing, while the separators written around it stay.
    const std::vector<MenuEntry> items =
        toolWindowMenuItems(static_cast<ToolMenu>(-1 - entry.command));
    menu.insert(menu.end(), items.begin(), items.end());
  }
  return menu;
}

constexpr int vkF1 = 0x70;
constexpr int vkReturn = 0x0D;
// Function keys have consecutive virtual-key codes, so F5 is 0x70 + 5 - 1 = 0x74.
constexpr int fKey(int n) { return vkF1 + n - 1; }

}  // namespace

// clang-format off
const std::vector<MenuEntry>& mainMenu() {
  // Each popup or filledPopup needs its own end, nested ones included; a missing end would put the
  // following entries one level too deep. The text after \t is only a label: the key itself works
  // through acceleratorTable, so a changed shortcut has to be changed in both. Input One's third
  // and fourth items have their ids swapped (+3, then +2), which agrees with padModeItems and with
  // runInputModeCommand, where +2 sets mode index 3, "Mode Four".
  static const std::vector<MenuEntry> menu = withWindowItems({
      popup("&File"),
      item(cmdOpen, "&Open...\tCtrl + O"),
      filledPopup(cmdRecentImages, "Recent &Images"), end,
      item(cmdReload, "Re&load Rom\tCtrl + L"),
      item(cmdHardReset, "&Hard Reset\tCtrl + F"),
      item(cmdSoftReset, "Soft &Reset\tCtrl + R"),
      separator,
      item(cmdSaveState, "Save State\tF5"),
      item(cmdLoadState, "Load State\tF7"),
      popup("Save State &Number"),
      item(cmdSlot0, "&0"), item(cmdSlot0 + 1, "&1"), item(cmdSlot0 + 2, "&2"),
      item(cmdSlot0 + 3, "&3"), item(cmdSlot0 + 4, "&4"), item(cmdSlot0 + 5, "&5"),
      item(cmdSlot0 + 6, "&6"), item(cmdSlot0 + 7, "&7"), item(cmdSlot0 + 8, "&8"),
      item(cmdSlot9, "&9"),
      end,
      separator,
      item(cmdSaveBatteryRam, "Save &Battery Ram\tF12"),
      item(cmdSaveRom, "Save Rom"),
      item(cmdLoadSymbols, "Load Symbols..."),
      separator,
      item(cmdApplyPatch, "Apply &Patch..."),
      separator,
      item(cmdRecordInput, "Record Input..."),
      item(cmdStopRecording, "Stop Recording"),
      item(cmdPlayMovie, "Play &Movie..."),
      separator,
      windows(ToolMenu::file),
      item(cmdStopScript, "Stop Lua Scrip&t\tCtrl + K"),
      separator,
      item(cmdScreenshot, "Save S&creenshot\tF9"),
      separator,
      item(cmdExit, "E&xit"),
      end,

      popup("&Options"),
      windows(ToolMenu::options),
      separator,
      popup("Input &One"),
      item(cmdPadOneModeOne, "Mode &One"), item(cmdPadOneModeOne + 1, "Mode &Two"),
      item(cmdPadOneModeOne + 3, "Mode T&hree"), item(cmdPadOneModeOne + 2, "Mode &Four"),
      end,
      popup("Input &Two"),
      item(cmdPadTwoModeOne, "Mode &One"), item(cmdPadTwoModeOne + 1, "Mode &Two"),
      item(cmdPadTwoModeOne + 2, "Mode T&hree"), item(cmdPadTwoModeOne + 3, "Mode &Four"),
      end,
      separator,
      item(cmdNtsc, "&NTSC"),
      item(cmdPal, "&PAL"),
      separator,
      item(cmdConfigureControllers, "Game Contro&llers..."),
      windows(ToolMenu::optionsEnd),
      end,

      popup("&CPU"),
      item(cmdRun, "&Run\tF1"),
      item(cmdToggleRun, "&Toggle Run/Stop\tCtrl + T"),
      item(cmdStop, "&Stop\tF2"),
      separator,
      windows(ToolMenu::cpuSearch),
      popup("&Edit Memory"),
      item(cmdEditInternalRam, "&Internal Ram (2k)"),
      item(cmdEditWorkRam, "&W/S Ram (8k)"),
      separator,
      item(cmdEditPrgRom, "Prg-Rom (All loaded)"),
      item(cmdEditBoardRam, "&Board Ram"),
      end,
      item(cmdStartCpuLog, "Start CPU Log"),
      item(cmdStopCpuLog, "Stop CPU Log"),
      windows(ToolMenu::cpuTools),
      separator,
      item(cmdFrameAdvance, "Frame &Advance\tF6"),
      separator,
      item(cmdExactTiming, "Exact &Timing"),
      end,

      popup("&PPU"),
      windows(ToolMenu::ppuViewers),
      popup("Video Size"),
      item(cmdVideoSize1, "x&1"), item(cmdVideoSize2, "x&2"), item(cmdVideoSize3, "x&3"),
      end,
      item(cmdFullScreen, "&Full Screen\tF11"),
      popup("&Edit Memory"),
      windows(ToolMenu::ppuEditMemory),
      item(cmdEditNameTables, "Name&Table"),
      end,
      separator,
      item(cmdPalette, "P&alette..."),
      end,

      popup("&Misc"),
      windows(ToolMenu::misc),
      end,

      popup("&Help"),
      item(cmdAbout, "&About Orvandine"),
      end,
  });
  return menu;
}

const std::vector<Accelerator>& acceleratorTable() {
  static const std::vector<Accelerator> keys = [] {
    // The flag after the key asks for Ctrl, the optional last one for Alt. Letters and digits are
    // given as characters because their virtual-key codes equal the uppercase ASCII codes; a
    // lowercase letter would name a different key.
    std::vector<Accelerator> all = {
      {'O', true, cmdOpen},           {'L', true, cmdReload},
      {'F', true, cmdHardReset},      {'R', true, cmdSoftReset},
      {fKey(5), false, cmdSaveState}, {fKey(7), false, cmdLoadState},
      {'0', false, cmdSlot0},         {'1', false, cmdSlot0 + 1},
      {'2', false, cmdSlot0 + 2},     {'3', false, cmdSlot0 + 3},
      {'4', false, cmdSlot0 + 4},     {'5', false, cmdSlot0 + 5},
      {'6', false, cmdSlot0 + 6},     {'7', false, cmdSlot0 + 7},
      {'8', false, cmdSlot0 + 8},     {'9', false, cmdSlot9},
      {fKey(12), false, cmdSaveBatteryRam},
      {fKey(1), false, cmdRun},       {'T', true, cmdToggleRun},
      {fKey(2), false, cmdStop},
      {fKey(6), false, cmdFrameAdvance},
      {fKey(9), false, cmdScreenshot},
      {fKey(11), false, cmdFullScreen},
      {vkReturn, false, cmdFullScreen, true},  // Alt+Enter
      {'Q', true, cmdExit},
      {'K', true, cmdStopScript},
    };
    const std::vector<Accelerator> windowKeys = toolWindowKeys();
    // Appended inside the initializer, so the tool windows' keys are fetched once and not again on
    // later calls.
    all.insert(all.end(), windowKeys.begin(), windowKeys.end());
    return all;
  }();
  return keys;
}

const std::vector<std::vector<int>>& menuRadioGroups() {
  // These groups should hold the same commands as the ones showSettingMarks marks, since it leaves
  // one item of each checked. Exact Timing is absent because it switches on and off by itself. The
  // order within a group is that of the ids and may differ from the menu, as for Input One.
  static const std::vector<std::vector<int>> groups = {
      {cmdSlot0, cmdSlot0 + 1, cmdSlot0 + 2, cmdSlot0 + 3, cmdSlot0 + 4,
       cmdSlot0 + 5, cmdSlot0 + 6, cmdSlot0 + 7, cmdSlot0 + 8, cmdSlot9},
      {cmdPadOneModeOne, cmdPadOneModeOne + 1, cmdPadOneModeOne + 2, cmdPadOneModeOne + 3},
      {cmdPadTwoModeOne, cmdPadTwoModeOne + 1, cmdPadTwoModeOne + 2, cmdPadTwoModeOne + 3},
      {cmdNtsc, cmdPal},
      {cmdVideoSize1, cmdVideoSize2, cmdVideoSize3},
  };
  return groups;
}
// clang-format on
