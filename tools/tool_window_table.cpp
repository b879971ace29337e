/*
 * Keeps one table that describes the tool windows and derives the menu items and keyboard
 * shortcuts from it. A row joins a window's id, its command and menu place with the functions that
 * build and run it, so a menu choice or key leads through the command number back to the row. The
 * lookups hand out pointers into the table, which is built once and never changed. A new window
 * needs a row here, and its menu entry and shortcut follow from that.
 */
#include "tools/tool_window_table.h"

#include <algorithm>

#include "app/options_dialog.h"
#include "app/pad_dialog.h"
#include "app/sound_mixer_dialog.h"
#include "app/video_options_dialog.h"
#include "platform/command_ids.h"
#include "tools/bank_pointers_view.h"
#include "tools/cheats_window.h"
#include "tools/debugger_window.h"
#include "tools/dump_window.h"
#include "tools/event_viewer.h"
#include "tools/image_information.h"
#include "tools/memory_search.h"
#include "tools/name_table_viewer.h"
#include "tools/palette_viewer.h"
#include "tools/register_view.h"
#include "tools/script_window.h"
#include "tools/sprite_viewer.h"
#include "tools/tile_launch.h"
#include "tools/tile_viewer.h"
#include "tools/trace_logger.h"

namespace {

using enum ToolMenu;
// Names for the table's true and false, telling whether a window is created at the start or when
// first shown.
constexpr bool atStart = true;
constexpr bool onFirstShow = false;

}  // namespace

// clang-format off
const std::vector<ToolWindowRow>& toolWindowTable() {
  // Built on the first call and kept until the program ends, so pointers to rows stay valid. The
  // number after the menu is the rank within that menu, and row order matters only between equal
  // ranks. The key field creates the shortcut while the text after the tab is merely shown, so
  // change both together. Rows that end after the creation time have no refresh box or refresh
  // function and take the defaults of ToolWindowRow.
  static const std::vector<ToolWindowRow> table = {
      {toolRegisterView, cmdRegisterView, "View &Registers...", ppuViewers, 5, 0,
       registerViewTemplate, registerViewProc, atStart, registerView::refreshBox, refreshRegisterView},
      {toolNameTableViewer, cmdNameTableViewer, "&Name Table Viewer...\tCtrl + N", ppuViewers, 4, 'N',
       nameTableViewerTemplate, nameTableViewerProc, atStart, nameTableViewer::refreshBox, drawNameTableViewer},
      {toolTileViewer, cmdTileViewer, "Tile/&Character Viewer...\tCtrl + C", ppuViewers, 2, 'C',
       tileViewerTemplate, tileViewerProc, atStart, tileViewer::refreshBox, drawTileViewer},
      {toolImageInformation, cmdHeaderInfo, "&Header Info...\tCtrl + H", misc, 1, 'H',
       imageInformationTemplate, imageInformationProc, atStart},
      {toolDump, cmdDumpData, "&Dump Data...\tCtrl + D", misc, 2, 'D',
       dumpTemplate, dumpProc, atStart},
      {toolBankPointers, cmdBankPointers, "&Bank Pointers...\tCtrl + B", misc, 3, 'B',
       bankPointersTemplate, bankPointersProc, atStart, bankPointers::refreshBox, refreshBankPointers},
      {toolSpriteViewer, cmdSpriteViewer, "&Sprite Ram  Viewer...", ppuViewers, 3, 0,
       spriteViewerTemplate, spriteViewerProc, atStart, spriteViewer::refreshBox, drawSpriteViewer},
      {toolMemorySearch, cmdMemorySearch, "Search &Memory...", cpuSearch, 1, 'M',
       memorySearchTemplate, memorySearchProc, atStart},
      {toolTileLaunch, cmdEditCharacter, "&Character", ppuEditMemory, 1, 0,
       tileLaunchTemplate, tileLaunchProc, atStart},
      {toolPadInput, cmdConfigurePad, "&Configure Pad", options, 2, 0,
       padInputTemplate, padInputProc, atStart},
      {toolVideoOptions, cmdVideoOptions, "&Preference", ppuViewers, 1, 0,
       videoOptionsTemplate, videoOptionsProc, atStart},
      {toolOptions, cmdPreferences, "&Preference", options, 1, 0,
       optionsTemplate, optionsProc, atStart},
      {toolDebugger, cmdDebugger, "&Debugger...\tCtrl + E", cpuTools, 1, 'E',
       debuggerTemplate, debuggerProc, onFirstShow, debuggerRefreshBox, refreshDebuggerWhileRunning},
      {toolCheats, cmdCheats, "Ch&eats...", misc, 4, 0,
       cheatsTemplate, cheatsProc, onFirstShow},
      {toolScript, cmdScriptWindow, "Run L&ua Script...\tCtrl + U", file, 1, 'U',
       scriptWindowTemplate, scriptWindowProc, onFirstShow},
      {toolEventViewer, cmdEventViewer, "E&vent Viewer...", cpuTools, 2, 0,
       eventViewerTemplate, eventViewerProc, onFirstShow, eventViewer::refreshBox, drawEventViewer},
      {toolTraceLogger, cmdTraceLogger, "Trace &Logger...", cpuTools, 3, 0,
       traceLoggerTemplate, traceLoggerProc, onFirstShow, traceLogger::refreshBox, showTraceTail},
      {toolPaletteViewer, cmdPaletteViewer, "Palette &Viewer...", ppuViewers, 6, 0,
       paletteViewerTemplate, paletteViewerProc, onFirstShow, paletteViewer::refreshBox,
       drawPaletteViewer},
      {toolSoundMixer, cmdSoundMixer, "&Sound...", optionsEnd, 1, 0,
       soundMixerTemplate, soundMixerProc, onFirstShow},
  };
  return table;
}
// clang-format on

const ToolWindowRow* toolWindowRow(ToolWindow window) {
  // A plain search in table order; should two rows share an id, the first one wins.
  for (const ToolWindowRow& row : toolWindowTable())
    if (row.window == window) return &row;
  // Null means that the window has no row, so callers have to test before using the result.
  return nullptr;
}

// Tells tool window commands from others: a number that belongs to no row gives null.
const ToolWindowRow* toolWindowRowOfCommand(int command) {
  for (const ToolWindowRow& row : toolWindowTable())
    if (row.command == command) return &row;
  return nullptr;
}

// Collects the rows of one menu, sorts them by rank and turns each into an item. For ppuViewers
// the table lists ranks 5, 4, 2, 3, 1, 6, and the menu comes out as 1 to 6, from Preference to
// Palette Viewer.
std::vector<MenuEntry> toolWindowMenuItems(ToolMenu menu) {
  // Pointers are enough here, as the sort then moves no rows and the table itself keeps its order.
  std::vector<const ToolWindowRow*> rows;
  for (const ToolWindowRow& row : toolWindowTable())
    if (row.menu == menu) rows.push_back(&row);
  // The stable sort leaves rows of equal rank in table order, so the menu does not depend on the
  // sorting method.
  std::stable_sort(rows.begin(), rows.end(), [](const ToolWindowRow* a, const ToolWindowRow* b) {
    return a->rank < b->rank;
  });
  std::vector<MenuEntry> items;
  for (const ToolWindowRow* row : rows)
    items.push_back(MenuEntry{MenuEntryKind::item, row->command, row->menuText});
  // Empty when no row names this menu.
  return items;
}

// Makes a shortcut for each row with a key; it carries the same command as the menu item, so both
// take the same path.
std::vector<Accelerator> toolWindowKeys() {
  std::vector<Accelerator> keys;
  // A key of 0 means no shortcut. The true is the same for every key, so a row cannot ask for a
  // different modifier.
  for (const ToolWindowRow& row : toolWindowTable())
    if (row.key != 0) keys.push_back(Accelerator{row.key, true, row.command});
  return keys;
}
