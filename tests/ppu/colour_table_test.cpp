// The colour table in its three desktop forms: the master palette scaled by
// the emphasis factors in double precision, truncated and limited, and the
// 16-bit forms taken from the 32-bit entries.
#include "ppu/colour_table.h"

#include <gtest/gtest.h>

#include "ppu/video_output.h"

namespace {

class ColourTableTest : public ::testing::Test {
 protected:
  void TearDown() override { discardColourTable(); }
};

uint32_t entry32(int emphasis, int colour) { return colourTable32[emphasis * 64 + colour]; }
uint16_t entry16(int emphasis, int colour) { return colourTable16[emphasis * 64 + colour]; }

struct Case32 {
  int emphasis;
  int colour;
  uint32_t pixel;
};

TEST_F(ColourTableTest, ThirtyTwoBitEntries) {
  buildColourTable32();
  ASSERT_NE(colourTable32, nullptr);
  EXPECT_EQ(colourTable16, nullptr);
  const Case32 cases[] = {
      {1, 0x16, 0xFF1F00},  // red 255 * 1.239 limited, green 34 * 0.915 = 31.11
      {3, 0x17, 0xDA3100},  // green 50 * 0.980 is exactly 49.0 in double precision
      {7, 0x20, 0xBFBFBF},  // 255 * 0.75 = 191.25
      {4, 0x21, 0x0DDCFF},  // blue 255 * 1.277 limited, green 215 * 1.026 = 220.59
      {6, 0x00, 0x5E7E80},  // 128 * 0.741 = 94.8, 128 * 0.987 = 126.3, 128 * 1.001 = 128.1
      {2, 0x3F, 0x0D120E},  // 17 * 0.794, 17 * 1.086, 17 * 0.882
      {5, 0x0D, 0x000000},
  };
  for (const Case32& c : cases)
    EXPECT_EQ(entry32(c.emphasis, c.colour), c.pixel)
        << "emphasis " << c.emphasis << " colour " << std::hex << c.colour;
}

TEST_F(ColourTableTest, NoEmphasisIsTheMasterPaletteAndTopByteStaysClear) {
  buildColourTable32();
  for (int colour = 0; colour < 64; ++colour)
    EXPECT_EQ(entry32(0, colour), masterPalette[colour]) << colour;
  for (int i = 0; i < 512; ++i) EXPECT_EQ(colourTable32[i] >> 24, 0u) << i;
  EXPECT_EQ(entry32(0, 0x00), 0x808080u);
  EXPECT_EQ(entry32(0, 0x2C), 0x05FBFFu);
}

TEST_F(ColourTableTest, FiveSixFiveEntries) {
  buildColourTable16(true);
  ASSERT_NE(colourTable16, nullptr);
  EXPECT_EQ(colourTable32, nullptr);    // exactly one form
  EXPECT_EQ(entry16(0, 0x00), 0x8410);  // 128, 128, 128
  EXPECT_EQ(entry16(1, 0x16), 0xF8E0);  // 255, 31, 0
  EXPECT_EQ(entry16(7, 0x20), 0xBDF7);  // 191, 191, 191
  EXPECT_EQ(entry16(0, 0x30), 0xFFFF);
  EXPECT_EQ(entry16(0, 0x0F), 0x0020);  // 5, 5, 5: only green keeps a bit
}

TEST_F(ColourTableTest, FiveFiveFiveEntries) {
  buildColourTable16(false);
  ASSERT_NE(colourTable16, nullptr);
  EXPECT_EQ(colourTable32, nullptr);
  EXPECT_EQ(entry16(0, 0x00), 0xC210);
  EXPECT_EQ(entry16(1, 0x16), 0xFC60);  // 31, 3, 0 with bit 15
  EXPECT_EQ(entry16(7, 0x20), 0xDEF7);
  EXPECT_EQ(entry16(0, 0x0D), 0x8000);  // black still carries bit 15
  for (int i = 0; i < 512; ++i) EXPECT_TRUE(colourTable16[i] & 0x8000) << i;
}

TEST_F(ColourTableTest, BuildingOneFormDiscardsTheOther) {
  buildColourTable16(true);
  buildColourTable32();
  EXPECT_EQ(colourTable16, nullptr);
  ASSERT_NE(colourTable32, nullptr);
  EXPECT_EQ(entry32(1, 0x16), 0xFF1F00u);

  buildColourTable16(false);
  EXPECT_EQ(colourTable32, nullptr);
  EXPECT_EQ(entry16(0, 0x00), 0xC210);
  // An existing 16-bit table stays as it is.
  buildColourTable16(true);
  EXPECT_EQ(entry16(0, 0x00), 0xC210);

  discardColourTable();
  EXPECT_EQ(colourTable16, nullptr);
  EXPECT_EQ(colourTable32, nullptr);
}

}  // namespace
