#include "tools/tile_viewer.h"

#include <cstdio>
#include <string>

#include "core/machine_interface.h"
#include "ppu/ppu_pictures.h"
#include "ppu/ppu_state.h"
#include "tools/viewer_dialogs.h"

namespace {

using namespace tileViewer;

// The pattern picture shown at twice its size, the palette at sixteen times.
constexpr int patternZoom = 2;
constexpr int paletteZoom = 16;

// The position text of a pattern-view point: tile number (row digit, column
// digit), then the pixel's column and row inside the tile; empty on the
// column between the two tables.
std::string patternPosition(const Rect& view, int x, int y) {
  int px = (x - view.left) / patternZoom;
  int py = (y - view.top) / patternZoom;
  if (px == 128) return std::string();
  if (px > 128) px -= 129;
  char text[16];
  std::snprintf(text, sizeof text, "%X%X.%dx%d", py / 8, px / 8, px & 7, py & 7);
  return text;
}

void mouseMoved(Dialog& dialog, int x, int y) {
  const Rect pattern = dialog.controlRect(patternView);
  if (contains(pattern, x, y)) {
    dialog.setText(positionLabel, patternPosition(pattern, x, y));
    return;
  }
  const Rect palette = dialog.controlRect(paletteView);
  if (!contains(palette, x, y)) return;
  int column = (x - palette.left) / paletteZoom;
  int row = (y - palette.top) / paletteZoom;
  char text[16];
  std::snprintf(text, sizeof text, "%X%X", row, column);
  dialog.setText(positionLabel, text);
  std::snprintf(text, sizeof text, "%X", ppu.paletteRam[(row * 16 + column) & 0x1F]);
  dialog.setText(colourLabel, text);
}

void leftButtonDown(Dialog& dialog, int x, int y) {
  dialog.setText(positionLabel, "");
  Rect pattern = dialog.controlRect(patternView);
  // A click on the view's last column or row of pixels tells nothing.
  Rect inner{pattern.left, pattern.top, pattern.right - 1, pattern.bottom - 1};
  if (contains(inner, x, y)) dialog.setText(positionLabel, patternPosition(pattern, x, y));
}

}  // namespace

DialogTemplate tileViewerTemplate() {
  // Geometry in pixels (placeInPixels): the views show the pictures at exact zooms.
  DialogTemplate form;
  form.number = 109;
  form.caption = "Tile Viewer";
  form.width = 534;
  form.height = 352;
  form.controls = {
      {patternView, ControlKind::pictureView, "", 10, 10, patternPictureWidth * patternZoom,
       patternPictureHeight * patternZoom},
      {colourCaption, ControlKind::label, "Colour #$", 10, 280, 70, 18},
      {colourLabel, ControlKind::label, "", 82, 280, 48, 18},
      {positionCaption, ControlKind::label, "Pos:", 140, 280, 32, 18},
      {positionLabel, ControlKind::label, "FF", 174, 280, 100, 18},
      {paletteView, ControlKind::pictureView, "", 10, 310, palettePictureWidth * paletteZoom,
       palettePictureHeight * paletteZoom},
      {refreshBox, ControlKind::checkBox, "Refresh", 350, 314, 86, 22},
      {paletteCaption, ControlKind::label, "Colours:", 284, 280, 60, 18},
      {paletteList, ControlKind::dropDownList, "", 346, 276, 178, 26},
      {updateButton, ControlKind::button, "Update", 444, 310, 80, 28},
  };
  return form;
}

void drawTileViewer(Dialog& dialog) {
  drawPaletteRam(dialog.pictureImage(paletteView, palettePictureWidth, palettePictureHeight));
  dialog.updatePicture(paletteView);
  if (!machineHasImage()) return;
  // The list's first entry is the greys; then the background's palettes and the sprites'.
  const int choice = dialog.listSelection(paletteList);
  drawPatternTablesIn(dialog.pictureImage(patternView, patternPictureWidth, patternPictureHeight),
                      choice > 0 ? choice - 1 : greyTiles);
  dialog.updatePicture(patternView);
}

void tileViewerProc(Dialog& dialog, const DialogEvent& event) {
  if (asksToClose(event)) {
    dialog.hide();
    return;
  }
  switch (event.kind) {
    case DialogEventKind::created:
      placeInPixels(dialog, tileViewerTemplate());
      dialog.listAdd(paletteList, "Greys");
      for (const char* part : {"Background", "Sprite"})
        for (int n = 0; n < 4; ++n)
          dialog.listAdd(paletteList, std::string(part) + " palette " + std::to_string(n));
      dialog.listSelect(paletteList, 0);
      // The pictures exist from the start, black until the first drawing.
      dialog.pictureImage(patternView, patternPictureWidth, patternPictureHeight);
      dialog.pictureImage(paletteView, palettePictureWidth, palettePictureHeight);
      break;
    case DialogEventKind::command:
      if (event.control == updateButton ||
          (event.control == paletteList && event.notification == Notification::selectionChange))
        drawTileViewer(dialog);
      break;
    case DialogEventKind::user1:
      drawTileViewer(dialog);
      break;
    case DialogEventKind::mouseMove:
      mouseMoved(dialog, event.x, event.y);
      break;
    case DialogEventKind::leftButtonDown:
      leftButtonDown(dialog, event.x, event.y);
      break;
    default:
      break;
  }
}
