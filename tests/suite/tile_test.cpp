// Tiles: the 2-bit planes of a known tile, and the colours they are drawn in.
#include <gtest/gtest.h>

#include "ppu/colour_table.h"
#include "suite/tile_decoder.h"

namespace {

// A tile drawing a one-half sign, and the picture its two planes make.
constexpr uint8_t halfTile[16] = {0x41, 0xC2, 0x44, 0x48, 0x10, 0x20, 0x40, 0x80,
                                  0x01, 0x02, 0x04, 0x08, 0x16, 0x21, 0x42, 0x87};
constexpr const char* halfPicture =
    ".1.....3"
    "11....3."
    ".1...3.."
    ".1..3..."
    "...3.22."
    "..3....2"
    ".3....2."
    "3....222";

TEST(TileTest, PlanesMakeTheColourNumbers) {
  auto pixels = decodeTile(std::span<const uint8_t, 16>(halfTile));
  std::string picture;
  for (uint8_t pixel : pixels) picture += pixel == 0 ? '.' : char('0' + pixel);
  EXPECT_EQ(picture, halfPicture);
}

TEST(TileTest, PaletteGroupsTakeTheBackdropAndTheirOwnThreeColours) {
  uint8_t palette[32] = {};
  palette[0] = 0x0F;
  palette[4] = 0x2D;  // colour 0 of group 1: never shown, the backdrop is
  palette[5] = 0x16;
  palette[6] = 0x27;
  palette[7] = 0xF0;   // the top two bits are not part of the colour
  palette[29] = 0x11;  // group 7, colour 1
  TileColours group1 = paletteColours(std::span<const uint8_t, 32>(palette), 1);
  EXPECT_EQ(group1, (TileColours{masterPalette[0x0F], masterPalette[0x16], masterPalette[0x27],
                                 masterPalette[0x30]}));
  EXPECT_EQ(paletteColours(std::span<const uint8_t, 32>(palette), 7)[1], masterPalette[0x11]);
  EXPECT_EQ(greyColours(), (TileColours{0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}));
}

TEST(TileTest, TilesAreLaidOutInRows) {
  std::vector<uint8_t> data(3 * 16, 0);
  std::copy(std::begin(halfTile), std::end(halfTile), data.begin() + 2 * 16);
  std::vector<uint32_t> pixels(16 * 16, 0x123456);
  drawTiles(data, 2, greyColours(), pixels.data(), 16);
  // The third tile starts the second row; the fourth place stays untouched.
  EXPECT_EQ(pixels[8 * 16 + 1], 0x555555u);
  EXPECT_EQ(pixels[8 * 16 + 7], 0xFFFFFFu);
  EXPECT_EQ(pixels[12 * 16 + 5], 0xAAAAAAu);
  EXPECT_EQ(pixels[0], 0u);
  EXPECT_EQ(pixels[8 * 16 + 8], 0x123456u);
}

}  // namespace
