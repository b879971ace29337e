// The name-table viewer over the scene: the four name tables with their
// attribute colours pixel for pixel under both mirrorings, the layout set when
// shown, and the tile and pixel read under the mouse.
#include "tools/name_table_viewer.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_platform.h"
#include "ppu/ppu_state.h"
#include "tests/tools/viewer_fixture.h"

namespace {

using namespace nameTableViewer;

constexpr int width = 513, height = 481;
constexpr int viewLeft = 7, viewTop = 7;

// One screen of the scene at (left, top) of the picture: backdrop colour $21
// everywhere but its tiles. Screen A holds tile 1 (pixel values 0 1 2 3 0 1 2
// 3 in every row) at rows 0 and 2, columns 0 and 2, in palettes 0, 1, 2, 3,
// and tile 2 (a diagonal of value 1) at row 29, column 31 in palette 1;
// screen B holds tile 2 at row 12, column 20 in palette 3.
void drawScreen(std::vector<uint32_t>& pixels, int left, int top, bool screenA) {
  auto at = [&](int x, int y) -> uint32_t& { return pixels[(top + y) * width + left + x]; };
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 256; ++x) at(x, y) = master(0x21);
  auto stripes = [&](int row, int column, int palette) {
    for (int r = 0; r < 8; ++r)
      for (int k = 0; k < 8; ++k)
        if (k % 4) at(column * 8 + k, row * 8 + r) = master(scenePalette[palette * 4 + k % 4]);
  };
  auto diagonal = [&](int row, int column, int palette) {
    for (int r = 0; r < 8; ++r)
      at(column * 8 + r, row * 8 + r) = master(scenePalette[palette * 4 + 1]);
  };
  if (screenA) {
    stripes(0, 0, 0);
    stripes(0, 2, 1);
    stripes(2, 0, 2);
    stripes(2, 2, 3);
    diagonal(29, 31, 1);
  } else {
    diagonal(12, 20, 3);
  }
}

// Vertical mirroring shows screen A at $2000 and $2800, B at $2400 and
// $2C00; horizontal A at $2000 and $2400, B at $2800 and $2C00.
std::vector<uint32_t> sceneNameTables(bool vertical) {
  std::vector<uint32_t> pixels(width * height, 0);
  drawScreen(pixels, 0, 0, true);
  drawScreen(pixels, 257, 0, !vertical);
  drawScreen(pixels, 0, 241, vertical);
  drawScreen(pixels, 257, 241, false);
  return pixels;
}

class NameTableViewer : public ViewerTest {};

class NameTableMirroring : public NameTableViewer, public ::testing::WithParamInterface<bool> {};

TEST_P(NameTableMirroring, DrawsTheFourTablesWithTheirAttributeColours) {
  const bool vertical = GetParam();
  bootScene(vertical);
  HeadlessDialog& dialog = open(toolNameTableViewer);
  ASSERT_EQ(dialog.control(pictureView).pictureWidth, width);
  ASSERT_EQ(dialog.control(pictureView).pictureHeight, height);
  std::vector<uint32_t> shown = picture(dialog, pictureView);
  EXPECT_EQ(shown, sceneNameTables(vertical));

  // The same name table twice: equal halves, above each other or side by side.
  auto screen = [&](int left, int top) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 256; ++x) pixels.push_back(shown[(top + y) * width + left + x]);
    return pixels;
  };
  if (vertical) {
    EXPECT_EQ(screen(0, 0), screen(0, 241));
    EXPECT_EQ(screen(257, 0), screen(257, 241));
    EXPECT_NE(screen(0, 0), screen(257, 0));
  } else {
    EXPECT_EQ(screen(0, 0), screen(257, 0));
    EXPECT_EQ(screen(0, 241), screen(257, 241));
    EXPECT_NE(screen(0, 0), screen(0, 241));
  }
}

INSTANTIATE_TEST_SUITE_P(Mirroring, NameTableMirroring, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Vertical" : "Horizontal"; });

TEST_F(NameTableViewer, TakesItsSizesWhenShownWithRefreshChecked) {
  HeadlessDialog& dialog = window(toolNameTableViewer);
  EXPECT_EQ(dialog.caption(), "Name Table Viewer");
  EXPECT_EQ(dialog.text(positionLabel), "0:31.7");
  EXPECT_TRUE(dialog.checked(refreshBox));
  open(toolNameTableViewer);
  EXPECT_EQ(dialog.clientSize(), (Rect{0, 0, 527, 517}));
  EXPECT_EQ(dialog.controlRect(pictureView), (Rect{7, 7, 520, 488}));
  EXPECT_EQ(dialog.controlRect(positionLabel), (Rect{178, 495, 328, 510}));
  EXPECT_EQ(dialog.controlRect(refreshBox), (Rect{328, 495, 428, 510}));
  for (int id : {pictureView, positionLabel, refreshBox}) EXPECT_TRUE(dialog.controlVisible(id));
  EXPECT_EQ(dialog.text(refreshBox), "Refresh");
}

TEST_F(NameTableViewer, WithoutAnImageShowsTheOldPictureWithoutRedrawing) {
  HeadlessDialog& dialog = open(toolNameTableViewer);
  const int updates = dialog.control(pictureView).pictureUpdates;
  dialog.deliver(DialogEvent{DialogEventKind::activated});
  EXPECT_EQ(dialog.control(pictureView).pictureUpdates, updates + 1);
  for (uint32_t pixel : picture(dialog, pictureView)) ASSERT_EQ(pixel, 0u);
}

TEST_F(NameTableViewer, RedrawsOnActivationAndOnAClick) {
  bootScene();
  HeadlessDialog& dialog = open(toolNameTableViewer);
  ASSERT_EQ(picturePixel(dialog, pictureView, 1, 0), master(0x16));
  ppu.nameTablePages[0][0] = 0;  // the first tile becomes empty
  dialog.deliver(DialogEvent{DialogEventKind::deactivated});
  EXPECT_EQ(picturePixel(dialog, pictureView, 1, 0), master(0x21));
  ppu.nameTablePages[0][0] = 1;
  pressLeftButton(dialog, 600, 600);
  EXPECT_EQ(picturePixel(dialog, pictureView, 1, 0), master(0x16));
}

struct Pointing {
  int x, y;  // in the picture
  const char* label;
};

const Pointing pointings[] = {
    {257 + 20 * 8 + 3, 241 + 12 * 8 + 5, "NT 3\t12x20\t5x3"},
    {0, 0, "NT 0\t0x0\t0x0"},
    {255, 239, "NT 0\t29x31\t7x7"},
    {257, 0, "NT 1\t0x0\t0x0"},
    {3 * 8 + 6, 241 + 1, "NT 2\t0x3\t1x6"},
    {256, 10, "NT 1\t1x-1\t2x7"},    // the separator column
    {12, 240, "NT 2\t-1x1\t7x4"},    // the separator row
    {512, 480, "NT 3\t29x31\t7x7"},  // the last pixel
};

void PrintTo(const Pointing& point, std::ostream* out) { *out << point.x << "," << point.y; }

class NameTablePointing : public NameTableViewer, public ::testing::WithParamInterface<Pointing> {};

TEST_P(NameTablePointing, NamesTableTileAndPixelUnderTheMouse) {
  HeadlessDialog& dialog = open(toolNameTableViewer);
  moveMouse(dialog, viewLeft + GetParam().x, viewTop + GetParam().y);
  EXPECT_EQ(dialog.text(positionLabel), GetParam().label);
}

INSTANTIATE_TEST_SUITE_P(Points, NameTablePointing, ::testing::ValuesIn(pointings),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(NameTableViewer, OutsideThePictureTheLabelStays) {
  HeadlessDialog& dialog = open(toolNameTableViewer);
  for (auto [x, y] : {std::pair{viewLeft - 1, viewTop},
                      {viewLeft + width, viewTop + 4},
                      {viewLeft + 4, viewTop + height},
                      {300, 505}})
    moveMouse(dialog, x, y);
  EXPECT_EQ(dialog.text(positionLabel), "0:31.7");
}

TEST_F(NameTableViewer, OutlinesTheScrollWindow) {
  bootScene();  // scrolled to 0, 0 of name table 0
  HeadlessDialog& dialog = open(toolNameTableViewer);
  const uint32_t outline = master(0x16);
  EXPECT_NE(picturePixel(dialog, pictureView, 0, 100), outline) << "not without the box";
  dialog.click(scrollBox);
  for (auto [x, y] : {std::pair{0, 100}, {255, 100}, {100, 0}, {100, 239}})
    EXPECT_EQ(picturePixel(dialog, pictureView, x, y), outline) << x << "," << y;
  EXPECT_NE(picturePixel(dialog, pictureView, 100, 100), outline);
  EXPECT_NE(picturePixel(dialog, pictureView, 300, 100), outline);
}

// scroll_split scrolls 128 dots to the right at about line 100: the window
// taken at line 20 starts at the left edge, taken at line 200 in the middle.
TEST_F(NameTableViewer, TakesThePictureAtTheChosenLine) {
  ASSERT_EQ(loadImageFile("split.nes", readFileBytes(testRom("scroll_split.nes"))), 0);
  HeadlessDialog& dialog = open(toolNameTableViewer);
  dialog.click(scrollBox);
  const uint32_t outline = master(0x16);
  struct Case {
    const char* line;
    int left;
  };
  for (const Case& c : {Case{"20", 0}, Case{"200", 128}}) {
    SCOPED_TRACE(c.line);
    dialog.typeText(lineEdit, c.line);
    if (dialog.checked(lineBox)) dialog.click(lineBox);
    dialog.click(lineBox);
    runForFrames(4);
    drawNameTableViewer(dialog);
    EXPECT_EQ(picturePixel(dialog, pictureView, c.left, 150), outline);
    const int right = c.left + 255;
    EXPECT_EQ(picturePixel(dialog, pictureView, right + (right >= 256 ? 1 : 0), 150), outline)
        << "past the column between the tables";
    EXPECT_NE(picturePixel(dialog, pictureView, 128 - c.left, 150), outline);
  }
  dialog.typeText(lineEdit, "400");
  dialog.click(lineBox);
  dialog.click(lineBox);
  EXPECT_FALSE(dialog.checked(lineBox));
  EXPECT_EQ(boxTexts(), std::vector<std::string>{"The line must be a number from 0 to 261."});
}

}  // namespace
