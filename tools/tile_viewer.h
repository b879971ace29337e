// The tile viewer (dialog 109): both pattern tables as the PPU sees them and
// palette RAM, and the tile pixel or palette entry under the mouse.
#pragma once

#include "platform/platform.h"

constexpr int tileViewerRefreshBox = 1018;

DialogTemplate tileViewerTemplate();
void tileViewerProc(Dialog& dialog, const DialogEvent& event);
// The palette picture, then (with an image loaded) the pattern picture.
void drawTileViewer(Dialog& dialog);
