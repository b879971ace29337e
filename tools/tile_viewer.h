// The tile viewer (dialog 109): both pattern tables as the PPU sees them and
// palette RAM, and the tile pixel or palette entry under the mouse.
#pragma once

#include "platform/platform.h"

// The window's control ids.
namespace tileViewer {
enum Control {
  patternView = 1000,
  updateButton = 1001,
  colourLabel = 1003,
  paletteView = 1004,
  positionLabel = 1013,
  refreshBox = 1018,
  paletteList = 2411,    // the colours of the tiles: greys or one of the eight palettes
  colourCaption = 3000,  // static texts
  positionCaption,
  paletteCaption,
};
}  // namespace tileViewer

DialogTemplate tileViewerTemplate();
void tileViewerProc(Dialog& dialog, const DialogEvent& event);
// The palette picture, then (with an image loaded) the pattern picture.
void drawTileViewer(Dialog& dialog);
