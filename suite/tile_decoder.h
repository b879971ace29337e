// NES pattern tiles: 8 x 8 pixels of 2 bits in 16 bytes, and the colours to
// draw them with.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// Colour numbers 0-3 of the 64 pixels, row by row, leftmost pixel first. The
// low bits come from bytes 0-7 and the high bits from bytes 8-15, one byte a
// row, bit 7 the leftmost pixel.
std::array<uint8_t, 64> decodeTile(std::span<const uint8_t, 16> bytes);

using TileColours = std::array<uint32_t, 4>;  // 0xRRGGBB per colour number

// Black, dark grey, light grey, white: for tiles shown without a palette.
TileColours greyColours();
// Colours of palette group 0-7 (0-3 background, 4-7 sprites) from 32 bytes of
// palette memory; colour 0 of every group is the shared backdrop.
TileColours paletteColours(std::span<const uint8_t, 32> palette, int group);

// Draws tiles `tilesPerRow` to a row into 0x00RRGGBB pixels.
void drawTiles(std::span<const uint8_t> tileData, int tilesPerRow, const TileColours& colours,
               uint32_t* pixels, int pitchPixels);
