// The "Palette Viewer" window: the 32 entries of palette RAM as colours with
// their colour numbers, the background's four palettes above, the sprites'
// below, and the entry under the mouse.
#pragma once

#include "platform/platform.h"

namespace paletteViewer {
enum Control {
  picture = 2501,
  pointed = 2502,
  refreshBox = 2503,
};
}  // namespace paletteViewer

// Each entry's square in the picture, and the picture's scale.
constexpr int paletteSwatch = 17;
constexpr int paletteViewZoom = 2;

DialogTemplate paletteViewerTemplate();
void paletteViewerProc(Dialog& dialog, const DialogEvent& event);
void drawPaletteViewer(Dialog& dialog);
