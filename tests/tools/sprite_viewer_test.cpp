// The sprite viewer: the list of the 64 sprites, refilled when the window is
// shown or hidden, and the chosen sprite's four bytes.
#include "tools/sprite_viewer.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "tests/tools/viewer_fixture.h"

namespace {

using namespace spriteViewer;

class SpriteViewer : public ViewerTest {};

TEST_F(SpriteViewer, ListsTheSixtyFourSpritesWithNoneChosen) {
  HeadlessDialog& dialog = open(toolSpriteViewer);
  EXPECT_EQ(dialog.caption(), "Sprite Viewer");
  ASSERT_EQ(dialog.listCount(spriteList), 64);
  EXPECT_EQ(dialog.listItemText(spriteList, 0), "0");
  EXPECT_EQ(dialog.listItemText(spriteList, 63), "63");
  // -1 stands for no selection.
  EXPECT_EQ(dialog.listSelection(spriteList), -1);
}

TEST_F(SpriteViewer, ShowsTheChosenSpritesBytesInHexadecimal) {
  bootScene();
  HeadlessDialog& dialog = open(toolSpriteViewer);
  // Choosing an item is enough to fill the four fields. They are hexadecimal without padding, so
  // tile 1 reads "1" and not "01".
  dialog.select(spriteList, 5);
  EXPECT_EQ(dialog.text(yEdit), "20");
  EXPECT_EQ(dialog.text(tileEdit), "1");
  EXPECT_EQ(dialog.text(attributesEdit), "43");
  EXPECT_EQ(dialog.text(xEdit), "F8");
}

// Hiding refills the list, which drops the selection, but nothing clears the edit fields.
TEST_F(SpriteViewer, HidingEmptiesTheChoiceButTheFieldsKeepTheirBytes) {
  bootScene();
  HeadlessDialog& dialog = open(toolSpriteViewer);
  dialog.select(spriteList, 5);
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.listSelection(spriteList), -1);
  EXPECT_EQ(dialog.listCount(spriteList), 64);
  // Hiding does not destroy the window, so the reference taken before still serves. A count of 64
  // after each refill shows that the list is emptied first; appending would give 128 or more.
  open(toolSpriteViewer);
  EXPECT_EQ(dialog.listSelection(spriteList), -1);
  EXPECT_EQ(dialog.listCount(spriteList), 64);
  EXPECT_EQ(dialog.text(xEdit), "F8");
}

// Sprite 5 of the scene: Y $20, tile 1 (solid colour 3), palette 3 (the
// sprite palettes' fourth), flipped across, X $F8; the others hidden at Y $F8.
TEST_F(SpriteViewer, DrawsEverySpriteInItsPaletteAndWhereItLiesOnTheScreen) {
  bootScene();
  HeadlessDialog& dialog = open(toolSpriteViewer);
  const uint32_t colour3 = master(scenePalette[0x1F]);
  const int zoom = spriteViewZoom;
  // The sprites view: sprite 5 in the sixth cell of the first row, sprite 6 empty.
  const int cell5 = 1 + 5 * spriteCellWidth, cell6 = 1 + 6 * spriteCellWidth;
  EXPECT_EQ(picturePixel(dialog, spritesView, (cell5 + 3) * zoom, 4 * zoom), colour3);
  EXPECT_EQ(picturePixel(dialog, spritesView, (cell6 + 3) * zoom, 4 * zoom), master(0x2D));
  // The screen: the backdrop, sprite 5 a line below its Y, and its outline.
  EXPECT_EQ(picturePixel(dialog, screenView, 10 * zoom, 10 * zoom), master(scenePalette[0]));
  EXPECT_EQ(picturePixel(dialog, screenView, (0xF8 + 2) * zoom, (0x21 + 3) * zoom), colour3);
  EXPECT_EQ(picturePixel(dialog, screenView, (0xF8 - 1) * zoom, 0x24 * zoom), master(0x30));
  EXPECT_EQ(dialog.listItemText(fieldList, 5),
            " 5  Y:20 X:F8 Tile:01 Attr:43  palette 7 front flipH");

  const Rect screen = dialog.controlRect(screenView);
  moveMouse(dialog, screen.left + (0xF8 + 3) * zoom, screen.top + 0x24 * zoom);
  EXPECT_EQ(dialog.text(pointed), dialog.listItemText(fieldList, 5));
  const Rect sprites = dialog.controlRect(spritesView);
  pressLeftButton(dialog, sprites.left + (cell5 + 2) * zoom, sprites.top + 3 * zoom);
  EXPECT_EQ(dialog.listSelection(spriteList), 5);
  EXPECT_EQ(dialog.text(xEdit), "F8");
  EXPECT_EQ(picturePixel(dialog, screenView, (0xF8 - 1) * zoom, 0x24 * zoom), master(0x16))
      << "the chosen sprite's outline";
}

}  // namespace
