/*
 * Decodes the PPU's sprite RAM into two pictures, a list of fields and the edit fields of one
 * chosen sprite. The selection in spriteList is the only record of the choice: drawSpriteViewer
 * reads it and passes it to both pictures, and a click on a picture changes it and redraws.
 * Everything is read live from ppu at each drawing, so nothing is cached between calls. drawSprite
 * serves both pictures, and spriteAt reverses their layouts to turn a mouse position back into a
 * sprite number, so a change to the geometry or the visibility test has to be made in both places.
 */
#include "tools/sprite_viewer.h"

#include <cstdio>
#include <string>

#include "ppu/ppu_state.h"
#include "tools/colour_canvas.h"
#include "tools/viewer_dialogs.h"

namespace {

using namespace spriteViewer;

constexpr int spriteCount = 64;
constexpr int columns = 8;
// Master colours of what lies around the sprites and of their outlines.
constexpr uint8_t gapColour = 0x0F;
constexpr uint8_t emptyColour = 0x2D;
constexpr uint8_t outlineColour = 0x30;
constexpr uint8_t chosenColour = 0x16;

// The list holds "0" to "63" and nothing is chosen.
void refillList(Dialog& dialog) {
  dialog.listReset(spriteList);
  for (int sprite = 0; sprite < spriteCount; ++sprite)
    dialog.listAdd(spriteList, std::to_string(sprite));
}

// No leading zero is written, so 5 gives "5" here while fieldsOf shows "05".
std::string hex(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

// Bit 5 of the control register sets the height of all sprites at once, so it is read again for
// each drawing.
bool tallSprites() { return (ppu.control & 0x20) != 0; }
int spriteHeight() { return tallSprites() ? 16 : 8; }

// The sprite's pixels at (x, y) of the canvas, its value 0 left out.
void drawSprite(ColourCanvas& canvas, int sprite, int x, int y) {
  // Each sprite takes four bytes: Y, tile, attributes, X.
  const uint8_t* bytes = ppu.spriteRam + sprite * 4;
  const uint8_t tile = bytes[1], attributes = bytes[2];
  // Sprite palettes fill the upper half of palette RAM. Attribute bits 0 and 1 pick one: 2 gives
  // 0x18, so the colours come from entries 0x19 to 0x1B.
  const int palette = 0x10 + (attributes & 3) * 4;
  const uint8_t colours[4] = {0, ppu.paletteRam[palette + 1], ppu.paletteRam[palette + 2],
                              ppu.paletteRam[palette + 3]};
  const bool flipH = (attributes & 0x40) != 0, flipV = (attributes & 0x80) != 0;
  const int height = spriteHeight();
  for (int row = 0; row < height; ++row) {
    // A vertical flip mirrors the full height, so in a tall sprite the two tiles change places as
    // well: row 0 reads source row 15.
    const int source = flipV ? height - 1 - row : row;
    uint16_t address;
    // Tall sprites take their pattern table from bit 0 of the tile number and use an even-odd pair
    // of tiles, upper half first. Tile 0x43 at source row 9 gives 0x1000 + 0x43 * 16 + 1 = 0x1431.
    // Small sprites take the table from control bit 3 instead.
    if (tallSprites())
      address = static_cast<uint16_t>((tile & 1) * 0x1000 + ((tile & 0xFE) + source / 8) * 16 +
                                      source % 8);
    else
      address = static_cast<uint16_t>(((ppu.control & 0x08) ? 0x1000 : 0) + tile * 16 + source);
    canvas.patternRow(x, y + row, address, colours, flipH);
  }
}

// Sprite palettes are numbered 4 to 7, after the background's four. The longest line has 59
// characters, which leaves room in the buffer for a longer format.
std::string fieldsOf(int sprite) {
  const uint8_t* b = ppu.spriteRam + sprite * 4;
  char text[80];
  std::snprintf(text, sizeof text, "%2d  Y:%02X X:%02X Tile:%02X Attr:%02X  palette %d %s%s%s",
                sprite, b[0], b[3], b[1], b[2], (b[2] & 3) + 4, (b[2] & 0x20) ? "behind" : "front",
                (b[2] & 0x40) ? " flipH" : "", (b[2] & 0x80) ? " flipV" : "");
  return text;
}

void drawSprites(Dialog& dialog, int chosen) {
  // Each cell is one pixel larger than an 8 x 16 sprite both ways, and the extra 1 gives the first
  // column and row a gap too. The canvas is thus 73 x 137.
  ColourCanvas canvas(columns * spriteCellWidth + 1, spriteCount / columns * spriteCellHeight + 1,
                      gapColour);
  for (int sprite = 0; sprite < spriteCount; ++sprite) {
    const int x = 1 + (sprite % columns) * spriteCellWidth;
    const int y = 1 + (sprite / columns) * spriteCellHeight;
    // Transparent pixels show this fill; with 8 x 8 sprites the lower part of the cell keeps the
    // gap colour.
    canvas.fill(x, y, 8, spriteHeight(), emptyColour);
    drawSprite(canvas, sprite, x, y);
    // The frame falls in the one-pixel gap, so it covers no pixel of this sprite or its
    // neighbours.
    if (sprite == chosen) canvas.outline(x - 1, y - 1, 10, spriteHeight() + 2, chosenColour);
  }
  canvas.show(dialog, spritesView, spriteViewZoom);
}

// Sprites appear a line below their Y; those at $EF and below the screen are hidden.
void drawScreen(Dialog& dialog, int chosen) {
  ColourCanvas canvas(256, 240, ppu.paletteRam[0] & 0x3F);
  // Drawn from last to first, so that where sprites overlap the lower number ends on top, as on
  // the PPU.
  for (int sprite = spriteCount - 1; sprite >= 0; --sprite) {
    const uint8_t* b = ppu.spriteRam + sprite * 4;
    if (b[0] >= 0xEF) continue;
    drawSprite(canvas, sprite, b[3], b[0] + 1);
  }
  // A second pass, so that no sprite's pixels cover an outline.
  for (int sprite = spriteCount - 1; sprite >= 0; --sprite) {
    const uint8_t* b = ppu.spriteRam + sprite * 4;
    if (b[0] >= 0xEF) continue;
    canvas.outline(b[3] - 1, b[0], 10, spriteHeight() + 2,
                   sprite == chosen ? chosenColour : outlineColour);
  }
  canvas.show(dialog, screenView, spriteViewZoom);
}

void showFields(Dialog& dialog) {
  // The selected line is remembered because the list is emptied and rebuilt at each drawing.
  const int selected = dialog.listSelection(fieldList);
  dialog.listReset(fieldList);
  for (int sprite = 0; sprite < spriteCount; ++sprite) dialog.listAdd(fieldList, fieldsOf(sprite));
  dialog.listSelect(fieldList, selected);
}

// The sprite under a point of the views, or -1: the first one lying there on the screen.
int spriteAt(const Dialog& dialog, int x, int y) {
  const Rect sprites = dialog.controlRect(spritesView);
  if (contains(sprites, x, y)) {
    // Undoes the zoom, then the leading gap, then the cell size: 40 pixels from the left is
    // picture pixel 20, and (20 - 1) / 9 gives column 2. The gap to the right of a sprite counts
    // as part of its cell.
    const int column = ((x - sprites.left) / spriteViewZoom - 1) / spriteCellWidth;
    const int row = ((y - sprites.top) / spriteViewZoom - 1) / spriteCellHeight;
    return column >= 0 && column < columns && row >= 0 && row < spriteCount / columns
               ? row * columns + column
               : -1;
  }
  const Rect screen = dialog.controlRect(screenView);
  if (!contains(screen, x, y)) return -1;
  const int sx = (x - screen.left) / spriteViewZoom, sy = (y - screen.top) / spriteViewZoom;
  // Searching upwards finds the sprite that drawScreen painted on top. The whole box counts,
  // transparent pixels included.
  for (int sprite = 0; sprite < spriteCount; ++sprite) {
    const uint8_t* b = ppu.spriteRam + sprite * 4;
    if (b[0] < 0xEF && sx >= b[3] && sx < b[3] + 8 && sy > b[0] && sy <= b[0] + spriteHeight())
      return sprite;
  }
  return -1;
}

void mouseMoved(Dialog& dialog, int x, int y) {
  const int sprite = spriteAt(dialog, x, y);
  // Off the sprites, the text of the last one pointed at stays.
  if (sprite >= 0) dialog.setText(pointed, fieldsOf(sprite));
}

void leftButtonDown(Dialog& dialog, int x, int y) {
  const int sprite = spriteAt(dialog, x, y);
  if (sprite < 0) return;
  dialog.listSelect(spriteList, sprite);
  drawSpriteViewer(dialog);
}

}  // namespace

DialogTemplate spriteViewerTemplate() {
  // Geometry in pixels (placeInPixels): the pictures are shown at exact zooms.
  const int spritesWidth = (columns * spriteCellWidth + 1) * spriteViewZoom;
  // With the present cell size and zoom the sprites picture is 146 x 274 pixels, which puts the
  // screen picture at x 330.
  const int spritesHeight = (spriteCount / columns * spriteCellHeight + 1) * spriteViewZoom;
  DialogTemplate form;
  form.number = 108;
  form.caption = "Sprite Viewer";
  form.width = 890;
  form.height = 660;
  form.controls = {
      {spriteList, ControlKind::dropDownList, "", 80, 10, 70, 26},
      {yCaption, ControlKind::label, "Y-Axis:", 10, 46, 64, 20},
      {yEdit, ControlKind::edit, "", 80, 44, 70, 24},
      {xCaption, ControlKind::label, "X-Axis:", 10, 76, 64, 20},
      {xEdit, ControlKind::edit, "", 80, 74, 70, 24},
      {tileCaption, ControlKind::label, "Tile #:", 10, 106, 64, 20},
      {tileEdit, ControlKind::edit, "", 80, 104, 70, 24},
      {miscCaption, ControlKind::label, "Misc:", 10, 136, 64, 20},
      {attributesEdit, ControlKind::edit, "", 80, 134, 70, 24},
      {refreshBox, ControlKind::checkBox, "Refresh", 10, 168, 140, 22},
      {spritesView, ControlKind::pictureView, "", 170, 10, spritesWidth, spritesHeight},
      {screenView, ControlKind::pictureView, "", 170 + spritesWidth + 14, 10, 256 * spriteViewZoom,
       240 * spriteViewZoom},
      {pointed, ControlKind::label, "", 170 + spritesWidth + 14, 496, 512, 20},
      {fieldList, ControlKind::monospaceList, "", 10, 524, 870, 126},
  };
  return form;
}

void showChosenSprite(Dialog& dialog) {
  int sprite = dialog.listSelection(spriteList);
  // With nothing chosen the edit fields keep their old text.
  if (sprite < 0 || sprite >= spriteCount) return;
  const uint8_t* bytes = ppu.spriteRam + sprite * 4;
  dialog.setText(yEdit, hex(bytes[0]));
  dialog.setText(tileEdit, hex(bytes[1]));
  dialog.setText(attributesEdit, hex(bytes[2]));
  dialog.setText(xEdit, hex(bytes[3]));
}

void drawSpriteViewer(Dialog& dialog) {
  const int chosen = dialog.listSelection(spriteList);
  showChosenSprite(dialog);
  drawSprites(dialog, chosen);
  drawScreen(dialog, chosen);
  showFields(dialog);
}

void spriteViewerProc(Dialog& dialog, const DialogEvent& event) {
  if (asksToClose(event)) {
    dialog.hide();
    return;
  }
  switch (event.kind) {
    case DialogEventKind::created:
      placeInPixels(dialog, spriteViewerTemplate());
      break;
    case DialogEventKind::shown:
      // Refilling comes first, so the window opens with no sprite chosen and no highlighted
      // outline.
      refillList(dialog);
      drawSpriteViewer(dialog);
      break;
    case DialogEventKind::hidden:
      refillList(dialog);
      break;
    case DialogEventKind::setFocus:
      // Unlike the shown event, gaining focus keeps the choice and only brings the contents up to
      // date.
      drawSpriteViewer(dialog);
      break;
    case DialogEventKind::command:
      if (event.control == spriteList && event.notification == Notification::selectionChange)
        drawSpriteViewer(dialog);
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
