/*
 * Redraws the visible viewers that ask for it, behind one time limit shared by them all.
 */
#include "tools/live_refresh.h"

#include <cstdint>

#include "app/shell.h"

namespace {

// 1000 / 15 ms, rounded up so that no second holds more than 15 redraws.
constexpr uint32_t redrawIntervalMs = 67;

bool redrawnBefore = false;
uint32_t lastRedraw = 0;

}  // namespace

void refreshLiveViewers() {
  const uint32_t now = platform().tickMs();
  // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms.
  if (redrawnBefore && now - lastRedraw < redrawIntervalMs) return;
  bool redrawn = false;
  for (const ToolWindowRow& row : toolWindowTable()) {
    Dialog* dialog = toolWindows[row.window];
    if (!row.redraw || !dialog || !dialog->isVisible() || !dialog->checked(row.refreshBox))
      continue;
    row.redraw(*dialog);
    redrawn = true;
  }
  // A pass that drew nothing leaves the timer alone.
  if (!redrawn) return;
  redrawnBefore = true;
  lastRedraw = now;
}

void resetLiveRefresh() {
  redrawnBefore = false;
  lastRedraw = 0;
}
