// The tile viewer over the scene: both pattern tables and palette RAM drawn
// pixel for pixel, and the position and colour read under the mouse.
#include "tools/tile_viewer.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "tests/tools/viewer_fixture.h"

namespace {

using namespace tileViewer;

// Where the views sit in the client area, in pixels.
constexpr int patternLeft = 10, patternTop = 10;
constexpr int paletteLeft = 10, paletteTop = 310;

// The scene's pattern tables in the viewer's fixed colours 0x00-0x03: tile 1
// of table 0 solid colour 3, tile 2 a diagonal of colour 2; tile 1 of table 1
// columns 0 1 2 3 0 1 2 3, tile 2 a diagonal of colour 1; every other tile
// empty; the column between the tables never drawn.
std::vector<uint32_t> scenePatterns() {
  // Each table is 128 pixels wide and one separator column stands at x 128, which makes 257
  // columns. The second table therefore starts at x 129, its tile 1 at 129 + 8 = 137 and its tile
  // 2 at 145.
  std::vector<uint32_t> pixels(257 * 128, master(0));
  auto at = [&](int x, int y) -> uint32_t& { return pixels[y * 257 + x]; };
  // The separator holds raw 0, not master(0), so a viewer that painted this column would fail the
  // comparison of the whole picture.
  for (int y = 0; y < 128; ++y) at(128, y) = 0;
  for (int r = 0; r < 8; ++r) {
    for (int k = 0; k < 8; ++k) {
      at(8 + k, r) = master(3);
      at(137 + k, r) = master(k % 4);
    }
    at(16 + r, r) = master(2);
    at(145 + r, r) = master(1);
  }
  return pixels;
}

class TileViewer : public ViewerTest {
 protected:
  // Reaches the window without showing it, for checks on its layout and starting texts.
  HeadlessDialog& viewer() { return window(toolTileViewer); }
};

TEST_F(TileViewer, UpdateDrawsBothPatternTablesAndThePaletteAsStored) {
  bootScene();
  HeadlessDialog& dialog = open(toolTileViewer);
  dialog.click(updateButton);

  ASSERT_EQ(dialog.control(patternView).pictureWidth, 257);
  ASSERT_EQ(dialog.control(patternView).pictureHeight, 128);
  EXPECT_EQ(picture(dialog, patternView), scenePatterns());

  ASSERT_EQ(dialog.control(paletteView).pictureWidth, 16);
  ASSERT_EQ(dialog.control(paletteView).pictureHeight, 2);
  // The picture has one pixel for each palette entry, 16 to a row: entry $1A is 26, so it lies at
  // x 10, y 1.
  for (int i = 0; i < 32; ++i)
    EXPECT_EQ(picturePixel(dialog, paletteView, i % 16, i / 16), master(scenePalette[i]))
        << "palette entry " << i;
}

TEST_F(TileViewer, ShowsTheViewsAtTwiceAndSixteenTimesThePictures) {
  HeadlessDialog& dialog = viewer();
  EXPECT_EQ(dialog.caption(), "Tile Viewer");
  // The pictures are stretched to fill these rectangles: 10 + 257 * 2 = 524 and 10 + 128 * 2 = 266
  // for the patterns, 10 + 16 * 16 = 266 and 310 + 2 * 16 = 342 for the palette.
  EXPECT_EQ(dialog.controlRect(patternView), (Rect{10, 10, 524, 266}));
  EXPECT_EQ(dialog.controlRect(paletteView), (Rect{10, 310, 266, 342}));
  EXPECT_EQ(dialog.text(positionLabel), "FF");
  EXPECT_EQ(dialog.text(colourLabel), "");
  EXPECT_EQ(dialog.text(updateButton), "Update");
  EXPECT_TRUE(dialog.controlVisible(refreshBox));
  EXPECT_FALSE(dialog.checked(refreshBox));
}

TEST_F(TileViewer, WithoutAnImageUpdateDrawsOnlyThePalette) {
  HeadlessDialog& dialog = open(toolTileViewer);
  dialog.click(updateButton);
  EXPECT_EQ(dialog.control(paletteView).pictureUpdates, 1);
  EXPECT_EQ(picturePixel(dialog, paletteView, 0, 0), master(0));
  EXPECT_EQ(dialog.control(patternView).pictureUpdates, 0);
  // Zero is the untouched picture. An empty tile that had been drawn would show master(0) instead.
  for (uint32_t pixel : picture(dialog, patternView)) ASSERT_EQ(pixel, 0u);
}

class TileViewerOn16Bits : public TileViewer {
 protected:
  // Calls MachineTest::SetUp directly so that the depth of 16 is in place before startUp runs.
  void SetUp() override {
    MachineTest::SetUp();
    host.setDepth(16);
    ASSERT_EQ(startUp(), 0);
  }
};

TEST_F(TileViewerOn16Bits, DrawsFiveSixFivePixels) {
  bootScene();
  HeadlessDialog& dialog = open(toolTileViewer);
  dialog.click(updateButton);
  const ControlState& view = dialog.control(patternView);
  ASSERT_EQ(view.picturePitch, 516);  // 257 two-byte pixels in whole 32-bit words
  auto pixel16 = [&](int x, int y) {
    // Joins the two bytes of a pixel, low byte first. Rows are 516 bytes apart, not 514, because
    // of the padding.
    return static_cast<uint16_t>(view.picture[y * 516 + x * 2] | view.picture[y * 516 + x * 2 + 1]
                                                                     << 8);
  };
  // Five bits of red, six of green and five of blue: 808080 gives $10, $20 and $10, and $8000 +
  // $0400 + $0010 is $8410.
  EXPECT_EQ(pixel16(0, 0), 0x8410);    // grey 808080
  EXPECT_EQ(pixel16(8, 0), 0x4012);    // 440096
  // Column 138 is the second column of tile 1 in table 1, so it has colour 1. Green $3D shifted
  // right by 2 is $0F and blue $A6 shifted right by 3 is $14, which gives $01F4.
  EXPECT_EQ(pixel16(138, 0), 0x01F4);  // 003DA6
  EXPECT_EQ(pixel16(256, 127), 0x8410);
}

// One mouse position and the two label texts expected after it. Tile $3A is row 3, column 10, so
// its pixel (5, 2) is at x 10 * 8 + 5 = 85 and y 3 * 8 + 2 = 26; table 1 adds 129 to x. Points
// outside both views expect "FF", the text the position label starts with.
struct Pointing {
  const char* what;
  int x, y;  // client coordinates
  const char* position;
  const char* colour;  // nullptr: unchanged
};

// Pixel (5, 2) of tile $3A is at picture x 85 (table 0) or 214 (table 1), y 26.
const Pointing pointings[] = {
    {"tile 3A pixel 5x2, table 0", patternLeft + 85 * 2, patternTop + 26 * 2, "3A.5x2", nullptr},
    {"tile 3A pixel 5x2, table 1", patternLeft + 214 * 2 + 1, patternTop + 26 * 2 + 1, "3A.5x2",
     nullptr},
    {"the first pixel", patternLeft, patternTop, "00.0x0", nullptr},
    {"the last pixel", patternLeft + 513, patternTop + 255, "FF.7x7", nullptr},
    {"the separator column", patternLeft + 256, patternTop + 40, "", nullptr},
    {"palette row 2, box 11", paletteLeft + 10 * 16 + 8, paletteTop + 16 + 3, "1A", "F"},
    {"palette row 1, box 1", paletteLeft, paletteTop, "00", "21"},
    {"palette row 1, box 3", paletteLeft + 2 * 16 + 15, paletteTop + 15, "02", "2A"},
    {"left of the pattern view", patternLeft - 1, patternTop + 4, "FF", nullptr},
    {"below the palette view", paletteLeft + 4, paletteTop + 32, "FF", nullptr},
};

// GoogleTest finds this by overload lookup and prints the case's description when it fails, not
// the bytes of the struct.
void PrintTo(const Pointing& point, std::ostream* out) { *out << point.what; }

class TileViewerPointing : public TileViewer, public ::testing::WithParamInterface<Pointing> {};

TEST_P(TileViewerPointing, NamesThePixelOrPaletteEntryUnderTheMouse) {
  bootScene();
  HeadlessDialog& dialog = open(toolTileViewer);
  const Pointing& point = GetParam();
  moveMouse(dialog, point.x, point.y);
  EXPECT_EQ(dialog.text(positionLabel), point.position);
  // The dialog is new for each case and its colour label starts empty, so an unchanged label reads
  // as "".
  EXPECT_EQ(dialog.text(colourLabel), point.colour ? point.colour : "");
}

// The cases are named by index because a test name may hold only letters, digits and underscores,
// and the descriptions have spaces and commas.
INSTANTIATE_TEST_SUITE_P(Points, TileViewerPointing, ::testing::ValuesIn(pointings),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(TileViewer, AClickNamesOnlyPatternPixelsInsideTheViewsLastColumnAndRow) {
  HeadlessDialog& dialog = open(toolTileViewer);
  pressLeftButton(dialog, patternLeft + 85 * 2, patternTop + 26 * 2);
  EXPECT_EQ(dialog.text(positionLabel), "3A.5x2");
  // Offset 513 is in the picture's last column, 256. Moving the mouse there names a pixel, as the
  // "FF.7x7" case shows, but a click clears the label.
  pressLeftButton(dialog, patternLeft + 513, patternTop + 20);
  EXPECT_EQ(dialog.text(positionLabel), "");
  // Puts a name back in the label, so that the empty text after the next click shows that the
  // click cleared it.
  moveMouse(dialog, patternLeft + 4, patternTop + 4);
  pressLeftButton(dialog, patternLeft + 256, patternTop + 20);  // the separator
  EXPECT_EQ(dialog.text(positionLabel), "");
  moveMouse(dialog, patternLeft + 4, patternTop + 4);
  pressLeftButton(dialog, paletteLeft + 4, paletteTop + 4);  // a click on the palette only clears
  EXPECT_EQ(dialog.text(positionLabel), "");
}

TEST_F(TileViewer, CancelAndTheCloseBoxHideIt) {
  HeadlessDialog& dialog = open(toolTileViewer);
  dialog.close();
  EXPECT_FALSE(dialog.isVisible());
  // The window is already hidden here, so it must be shown again before Cancel can be seen to hide
  // it.
  open(toolTileViewer);
  dialog.click(2);
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(TileViewer, TheTilesTakeTheChosenPaletteOrTheGreys) {
  bootScene();
  HeadlessDialog& dialog = open(toolTileViewer);
  // Item 0 is the greys, items 1 to 4 are background palettes 0 to 3, and items 5 to 8 are sprite
  // palettes 0 to 3.
  ASSERT_EQ(dialog.listCount(paletteList), 9);
  EXPECT_EQ(dialog.listItemText(paletteList, 6), "Sprite palette 1");
  dialog.select(paletteList, 2);  // background palette 1
  // Tile 1 of table 0 is solid colour 3; tile 0 is empty, the backdrop.
  EXPECT_EQ(picturePixel(dialog, patternView, 8 + 3, 3), master(scenePalette[1 * 4 + 3]));
  // Colour 0 of a tile comes from entry 0 whatever palette is chosen, not from entry 4, the first
  // of background palette 1.
  EXPECT_EQ(picturePixel(dialog, patternView, 3, 3), master(scenePalette[0]));
  dialog.select(paletteList, 8);  // sprite palette 3
  // Sprite palettes start at entry $10 with four entries each, so colour 3 of palette 3 is $10 +
  // 12 + 3 = $1F.
  EXPECT_EQ(picturePixel(dialog, patternView, 8 + 3, 3), master(scenePalette[0x10 + 3 * 4 + 3]));
  dialog.select(paletteList, 0);
  EXPECT_EQ(picture(dialog, patternView), scenePatterns());
}

}  // namespace
