/*
 * Draws palette RAM as a grid of two rows of sixteen squares and names the entry under the mouse.
 * drawPaletteViewer reads the live ppu.paletteRam and paints a canvas from it, while mouseMoved
 * reads the same array again for its text. Drawing and hit testing share the swatch size and the
 * zoom, so a change to the grid's geometry has to be made in both.
 */
#include "tools/palette_viewer.h"

#include <cstdio>

#include "ppu/colour_table.h"
#include "ppu/ppu_state.h"
#include "tools/colour_canvas.h"
#include "tools/viewer_dialogs.h"

namespace {

using namespace paletteViewer;

constexpr int columns = 16, rows = 2;
// The extra pixel closes the grid at its left and top edges: 16 * 17 + 1 = 273 by 2 * 17 + 1 = 35,
// before zooming.
constexpr int pictureWidth = columns * paletteSwatch + 1, pictureHeight = rows * paletteSwatch + 1;

// Black digits on light colours, white on dark ones.
uint8_t digitColour(uint8_t colour) {
  const uint32_t rgb = masterPalette[colour & 0x3F];
  // Weighs red, green and blue 3:6:1, so full white gives 2550. The limit is half brightness times
  // the weights' sum, 1280; pure blue reaches 255 and gets white digits.
  const int light = ((rgb >> 16) & 0xFF) * 3 + ((rgb >> 8) & 0xFF) * 6 + (rgb & 0xFF);
  return light > 128 * 10 ? 0x0F : 0x30;
}

int entryAt(const Dialog& dialog, int x, int y) {
  const Rect view = dialog.controlRect(picture);
  if (!contains(view, x, y)) return -1;
  // Undoes the zoom, then the border pixel: 36 pixels from the left is 18, then 17, then column 1.
  // On the border itself -1 / 17 truncates to 0, so it counts as the first column or row.
  const int column = ((x - view.left) / paletteViewZoom - 1) / paletteSwatch;
  const int row = ((y - view.top) / paletteViewZoom - 1) / paletteSwatch;
  return column >= 0 && column < columns && row >= 0 && row < rows ? row * columns + column : -1;
}

void mouseMoved(Dialog& dialog, int x, int y) {
  const int entry = entryAt(dialog, x, y);
  // Off the picture the label keeps the last entry it named.
  if (entry < 0) return;
  char text[80];
  // Entry 21, for example, reads $3F15, sprite palette 1, entry 1.
  std::snprintf(text, sizeof text, "$%04X: colour $%02X (%s palette %d, entry %d)", 0x3F00 + entry,
                ppu.paletteRam[entry], entry < 16 ? "background" : "sprite", (entry % 16) / 4,
                entry % 4);
  dialog.setText(pointed, text);
}

}  // namespace

DialogTemplate paletteViewerTemplate() {
  // Geometry in pixels (placeInPixels).
  DialogTemplate form;
  form.number = 134;
  form.caption = "Palette Viewer";
  form.width = pictureWidth * paletteViewZoom + 20;
  form.height = pictureHeight * paletteViewZoom + 54;
  form.controls = {
      {picture, ControlKind::pictureView, "", 10, 10, pictureWidth * paletteViewZoom,
       pictureHeight * paletteViewZoom},
      {pointed, ControlKind::label, "", 10, pictureHeight * paletteViewZoom + 18, 400, 22},
      {refreshBox, ControlKind::checkBox, "Refresh", pictureWidth * paletteViewZoom - 90,
       pictureHeight * paletteViewZoom + 18, 100, 22},
  };
  return form;
}

// The entries as stored, $3F10/$3F14/$3F18/$3F1C too.
void drawPaletteViewer(Dialog& dialog) {
  ColourCanvas canvas(pictureWidth, pictureHeight, 0x0F);
  for (int entry = 0; entry < columns * rows; ++entry) {
    const int x = 1 + (entry % columns) * paletteSwatch, y = 1 + (entry / columns) * paletteSwatch;
    const uint8_t colour = ppu.paletteRam[entry] & 0x3F;
    // Filling one pixel less than the swatch leaves the canvas's background showing as grid lines.
    canvas.fill(x, y, paletteSwatch - 1, paletteSwatch - 1, colour);
    canvas.hexByte(x + 4, y + 5, colour, digitColour(colour));
  }
  canvas.show(dialog, picture, paletteViewZoom);
}

void paletteViewerProc(Dialog& dialog, const DialogEvent& event) {
  if (asksToClose(event)) {
    dialog.hide();
    return;
  }
  switch (event.kind) {
    case DialogEventKind::created:
      placeInPixels(dialog, paletteViewerTemplate());
      dialog.setChecked(refreshBox, true);
      break;
    case DialogEventKind::shown:
    case DialogEventKind::setFocus:
      drawPaletteViewer(dialog);
      break;
    case DialogEventKind::mouseMove:
      mouseMoved(dialog, event.x, event.y);
      break;
    default:
      break;
  }
}
