/*
 * Redraws the open viewers that ask for it, with one time limit shared by all of them.
 */
#include "tools/live_refresh.h"

#include <cstdint>

#include "app/shell.h"
#include "tools/bank_pointers_view.h"
#include "tools/name_table_viewer.h"
#include "tools/register_view.h"
#include "tools/sprite_viewer.h"
#include "tools/tile_viewer.h"

namespace {

struct LiveViewer {
  ToolWindow window;
  int refreshBox;
  void (*redraw)(Dialog&);
};

const LiveViewer liveViewers[] = {
    {toolRegisterView, registerViewRefreshBox, refreshRegisterView},
    {toolNameTableViewer, nameTableViewerRefreshBox, drawNameTableViewer},
    {toolTileViewer, tileViewerRefreshBox, drawTileViewer},
    {toolBankPointers, bankPointersRefreshBox, refreshBankPointers},
    {toolSpriteViewer, spriteViewerRefreshBox, showChosenSprite},
};

// 1000 / 15 ms, rounded up so that no second holds more than 15 redraws.
constexpr uint32_t redrawIntervalMs = 67;

// Kept apart from lastRedraw because 0 is also a valid tick count; the first call must not wait.
bool redrawnBefore = false;
uint32_t lastRedraw = 0;

}  // namespace

void refreshLiveViewers() {
  const uint32_t now = platform().tickMs();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x30 gives 64
  // ms.
  if (redrawnBefore && now - lastRedraw < redrawIntervalMs) return;
  bool redrawn = false;
  for (const LiveViewer& viewer : liveViewers) {
    Dialog* dialog = toolWindows[viewer.window];
    if (!dialog || !dialog->isVisible() || !dialog->checked(viewer.refreshBox)) continue;
    viewer.redraw(*dialog);
    redrawn = true;
  }
  // A pass that drew nothing starts no interval, so a box checked now takes effect on the next
  // call.
  if (!redrawn) return;
  redrawnBefore = true;
  lastRedraw = now;
}

void resetLiveRefresh() {
  redrawnBefore = false;
  lastRedraw = 0;
}
