// The "Tile Launch" window: picks a range of the pattern memory in 1 KB
// units, writes it with or without the current palette into the descriptor of
// the CHR ROM or CHR RAM block, and opens that block in the companion editor.
#pragma once

#include "platform/platform.h"

enum TileLaunchControl : int {
  tileStartEdit = 1010,  // first 1 KB unit, counted from 0
  tileLastEdit = 1032,   // last 1 KB unit
  tilePaletteCheck = 1033,
};

DialogTemplate tileLaunchTemplate();
void tileLaunchProc(Dialog& dialog, const DialogEvent& event);
