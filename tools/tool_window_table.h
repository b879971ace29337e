// The tool windows, one row each: the command that shows a window, its item
// in the main menu and its key, its dialog template and procedure, whether it
// is made at start-up or when first shown, and how it follows a running game.
// Start-up, the menu, the accelerator keys and the command dispatch all read
// this table.
#pragma once

#include <vector>

#include "platform/platform.h"

// The tool windows by their place in toolWindows. The first twelve are made
// at start-up; the others when first shown.
enum ToolWindow : int {
  toolRegisterView = 0,
  toolNameTableViewer = 1,
  toolTileViewer = 2,
  toolImageInformation = 3,
  toolDump = 4,
  toolBankPointers = 5,
  toolSpriteViewer = 6,
  toolMemorySearch = 7,
  toolTileLaunch = 8,
  toolPadInput = 9,
  toolOptions = 10,
  toolVideoOptions = 11,
  toolDebugger = 12,
  toolCheats = 13,
  toolEventViewer = 14,
  toolTraceLogger = 15,
  toolPaletteViewer = 16,
  toolScript = 17,
  toolSoundMixer = 18,
  toolWindowCount
};

// The places of the main menu where tool-window items stand; within a place
// the items follow their rank.
// Places in the main menu; optionsEnd follows the Options menu's own items.
enum class ToolMenu {
  file,
  options,
  optionsEnd,
  cpuSearch,
  cpuTools,
  ppuViewers,
  ppuEditMemory,
  misc
};

struct ToolWindowRow {
  ToolWindow window;
  int command;
  const char* menuText;  // '\t' before the key's text
  ToolMenu menu;
  int rank;
  int key;  // virtual key with Ctrl held, 0 for none
  DialogTemplate (*dialogTemplate)();
  DialogProc proc;
  bool madeAtStart;
  // A viewer that follows the running game while this box is checked.
  int refreshBox = 0;
  void (*redraw)(Dialog&) = nullptr;
};

// In the order in which start-up makes the windows.
const std::vector<ToolWindowRow>& toolWindowTable();
// The row of a window, or of the command that shows one; nullptr for none.
const ToolWindowRow* toolWindowRow(ToolWindow window);
const ToolWindowRow* toolWindowRowOfCommand(int command);

// The items of one place of the main menu, in rank order.
std::vector<MenuEntry> toolWindowMenuItems(ToolMenu menu);
std::vector<Accelerator> toolWindowKeys();
