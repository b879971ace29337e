// What scripts draw: colours as scripts write them, shapes clipped to the
// picture, translucent drawing, text on its background, and the canvas over
// a picture.
#include "script/gui_canvas.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

uint32_t at(const GuiCanvas& canvas, int x, int y) { return canvas.pixels()[y * 256 + x]; }

TEST(GuiCanvasTest, ColoursAreNamesOrHexadecimal) {
  struct Case {
    const char* text;
    bool valid;
    Rgba colour;
  };
  const Case cases[] = {
      {"white", true, 0xFFFFFFFF},
      {"red", true, 0xFF0000FF},
      {"clear", true, 0x00000000},
      {"#102030", true, 0x102030FF},
      {"#10203040", true, 0x10203040},
      {"#12345", false, 0},
      {"102030", false, 0},
      {"#10203G", false, 0},
      {"#-10203", false, 0},
      {"White", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    Rgba colour = 0;
    EXPECT_EQ(parseColour(c.text, colour), c.valid) << c.text;
    if (c.valid) EXPECT_EQ(colour, c.colour) << c.text;
  }
}

TEST(GuiCanvasTest, BoxesHaveAnOutlineAndAFillAndStayOnThePicture) {
  GuiCanvas canvas;
  EXPECT_TRUE(canvas.empty());
  canvas.box(12, 12, 10, 10, 0x00FF00FF, 0xFF0000FF);  // corners in any order
  EXPECT_EQ(at(canvas, 10, 10), 0xFFFF0000u);
  EXPECT_EQ(at(canvas, 12, 11), 0xFFFF0000u);
  EXPECT_EQ(at(canvas, 11, 11), 0xFF00FF00u);
  EXPECT_EQ(at(canvas, 13, 11), 0u);
  // Far off the picture: only what lies on it is drawn.
  canvas.box(-100000, 200, 100000, 100000, 0x0000FFFF, 0x0000FFFF);
  EXPECT_EQ(at(canvas, 0, 239), 0xFF0000FFu);
  EXPECT_FALSE(canvas.empty());
  canvas.clear();
  EXPECT_TRUE(canvas.empty());
  EXPECT_EQ(at(canvas, 10, 10), 0u);
}

TEST(GuiCanvasTest, TranslucentDrawingMixesWithWhatIsBelow) {
  GuiCanvas canvas;
  canvas.pixel(0, 0, 0xFF000080);  // half-red on nothing stays half-red
  EXPECT_EQ(at(canvas, 0, 0), 0x80FF0000u);
  canvas.pixel(1, 0, 0x0000FFFF);
  canvas.pixel(1, 0, 0xFF000080);  // half-red over blue
  const uint32_t mixed = at(canvas, 1, 0);
  EXPECT_EQ(mixed >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>(mixed >> 16 & 0xFF), 0x80, 1);
  EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 0x7F, 1);
  canvas.pixel(2, 0, 0xFF000000);  // fully clear draws nothing
  EXPECT_EQ(at(canvas, 2, 0), 0u);
}

TEST(GuiCanvasTest, TextStandsOnItsBackgroundLineByLine) {
  GuiCanvas canvas;
  canvas.text(10, 20, "I\nII", 0xFFFFFFFF, 0x000000FF);
  // "I" is a bar in the middle column of its 6 x 9 cell, from row 1 to row 7.
  EXPECT_EQ(at(canvas, 10 + 1 + 2, 20 + 1), 0xFFFFFFFFu);
  EXPECT_EQ(at(canvas, 10, 20), 0xFF000000u);
  EXPECT_EQ(at(canvas, 10 + 6, 20 + 4), 0xFF000000u);              // the first line's right edge
  EXPECT_EQ(at(canvas, 10 + 9, 20 + 4), 0u);                       // past it
  EXPECT_EQ(at(canvas, 10 + 6 + 1 + 2, 20 + 9 + 1), 0xFFFFFFFFu);  // second line, second I
}

TEST(GuiCanvasTest, TheCanvasLiesOverAPicture) {
  GuiCanvas canvas;
  canvas.pixel(0, 0, 0xFFFFFFFF);
  canvas.pixel(1, 0, 0xFFFFFF80);
  std::vector<uint32_t> picture(256 * 240, 0x00000000);
  canvas.blendOnto(picture);
  EXPECT_EQ(picture[0], 0x00FFFFFFu);
  EXPECT_NEAR(static_cast<int>(picture[1] & 0xFF), 0x80, 1);
  EXPECT_EQ(picture[2], 0u);
}

}  // namespace
