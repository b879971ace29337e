// .pal files: their two sizes, and the colour table built from them in both
// desktop forms.
#include "ppu/palette_file.h"

#include <gtest/gtest.h>

#include "ppu/colour_table.h"

namespace {

// Builds red, green, blue triples whose channels all differ, so swapped or shifted channels show
// up: colour 0x21 becomes 0x21, 0xA1, 0xDE.
std::vector<uint8_t> paletteBytes(size_t colours) {
  std::vector<uint8_t> bytes;
  for (size_t c = 0; c < colours; ++c)
    for (uint8_t channel : {uint8_t(c), uint8_t(0x80 | c), uint8_t(255 - c)})
      bytes.push_back(channel);
  return bytes;
}

class PaletteFileTest : public ::testing::Test {
 protected:
  // The colour table and the colours behind it are global. An empty list brings back the master
  // palette, and discarding the table last leaves none for the next test.
  void TearDown() override {
    useTableColours({});
    discardColourTable();
  }
};

TEST_F(PaletteFileTest, OnlyTheTwoSizesAreRead) {
  struct Case {
    size_t bytes;
    size_t colours;  // 0: refused
  };
  // 195 and 1539 are one whole triple too long and 191 is one byte short, so divisibility by three
  // or a minimum length is not enough to be accepted.
  for (const Case& c :
       {Case{192, 64}, Case{1536, 512}, Case{0, 0}, Case{191, 0}, Case{195, 0}, Case{1539, 0}}) {
    std::vector<uint8_t> bytes(c.bytes, 7);
    std::vector<uint32_t> colours;
    std::string error;
    EXPECT_EQ(parsePalette(bytes, colours, error), c.colours != 0) << c.bytes;
    if (c.colours) {
      EXPECT_EQ(colours.size(), c.colours);
    } else {
      EXPECT_NE(error.find(std::to_string(c.bytes) + " bytes"), std::string::npos) << error;
    }
  }
  std::vector<uint32_t> colours;
  std::string error;
  ASSERT_TRUE(parsePalette(paletteBytes(64), colours, error));
  EXPECT_EQ(colours[0x21], 0x21A1DEu);
}

TEST_F(PaletteFileTest, SixtyFourColoursTakeTheEmphasisFactors) {
  std::vector<uint32_t> colours(64, 0x000000);
  colours[0x16] = 0xFF2200;  // the master colour, so its emphasis is known
  colours[0x21] = 0x102030;
  // The table exists before the colours change, so the checks below also prove that
  // useTableColours refreshes a table already built.
  buildColourTable32();
  useTableColours(colours);
  EXPECT_EQ(colourTable32[0x21], 0x102030u);
  EXPECT_EQ(colourTable32[1 * 64 + 0x16], 0xFF1F00u);  // red limited, green 34 * 0.915
  EXPECT_EQ(colourTable32[7 * 64 + 0x21], 0x0C1824u);  // each channel * 0.75
  EXPECT_EQ(colourTable32[0x20], 0u);

  useTableColours({});
  EXPECT_EQ(colourTable32[0x21], masterPalette[0x21]);
}

TEST_F(PaletteFileTest, FiveHundredTwelveColoursAreTakenAsTheyAre) {
  std::vector<uint32_t> colours(512);
  // The factor stays below 80, so the largest channel is 3 * 79 = 237 and nothing carries into its
  // neighbour. A period of 80 also makes the emphasis rows differ: entry 453 is not a dimmed entry
  // 5.
  for (int i = 0; i < 512; ++i) colours[i] = 0x010203u * static_cast<uint32_t>(i % 80);
  buildColourTable16(true);
  useTableColours(colours);
  ASSERT_NE(colourTable16, nullptr) << "the table keeps its form";
  EXPECT_EQ(colourTable32, nullptr);
  // 7 * 64 + 5 = 453, 453 % 80 = 53: (53, 106, 159) in 5-6-5.
  EXPECT_EQ(colourTable16[7 * 64 + 5], (53 >> 3) << 11 | (106 >> 2) << 5 | 159 >> 3);
}

}  // namespace
