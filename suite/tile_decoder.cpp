/*
 * Turns 16-byte tiles into colour numbers, picks four colours for them and paints them in a grid
 * into the caller's pixel buffer.
 */
#include "suite/tile_decoder.h"

#include "ppu/colour_table.h"

std::array<uint8_t, 64> decodeTile(std::span<const uint8_t, 16> bytes) {
  std::array<uint8_t, 64> pixels{};
  for (int y = 0; y < 8; ++y) {
    const uint8_t low = bytes[y], high = bytes[y + 8];
    for (int x = 0; x < 8; ++x) {
      const int bit = 7 - x;
      // With low 0x41 and high 0x01, pixel 1 becomes 1 and pixel 7 becomes 3.
      pixels[y * 8 + x] = static_cast<uint8_t>(((low >> bit) & 1) | ((high >> bit) & 1) << 1);
    }
  }
  return pixels;
}

TileColours greyColours() { return {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF}; }

TileColours paletteColours(std::span<const uint8_t, 32> palette, int group) {
  // Group 5 starts at byte 20, so its colours 1-3 come from bytes 21-23.
  const int base = (group & 7) * 4;
  TileColours colours{};
  colours[0] = masterPalette[palette[0] & 0x3F];
  for (int i = 1; i < 4; ++i) colours[i] = masterPalette[palette[base + i] & 0x3F];
  return colours;
}

void drawTiles(std::span<const uint8_t> tileData, int tilesPerRow, const TileColours& colours,
               uint32_t* pixels, int pitchPixels) {
  // Trailing bytes short of a full tile are not drawn.
  const size_t tiles = tileData.size() / 16;
  for (size_t tile = 0; tile < tiles; ++tile) {
    auto decoded = decodeTile(tileData.subspan(tile * 16).first<16>());
    uint32_t* origin = pixels + (tile / tilesPerRow) * 8 * pitchPixels + (tile % tilesPerRow) * 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) origin[y * pitchPixels + x] = colours[decoded[y * 8 + x]];
  }
}
