// The PPU's memory as pictures for the viewers: both pattern tables, palette
// RAM and the four name tables, drawn from the current page tables in the
// desktop's pixel format with the master colours of colourTable (no emphasis,
// no monochrome). A picture smaller than its size below, or one drawn while no
// colour table exists, is left as it is; pages not mapped yet are skipped.
#pragma once

#include "platform/platform.h"

// Pattern table 0 at x 0-127, table 1 at x 129-256; column 128 is not drawn.
constexpr int patternPictureWidth = 257;
constexpr int patternPictureHeight = 128;
// Row 0: palette RAM entries 0x00-0x0F, row 1: entries 0x10-0x1F.
constexpr int palettePictureWidth = 16;
constexpr int palettePictureHeight = 2;
// Name table n at x (n & 1) * 257, y (n >> 1) * 241; column 256 and row 240 are not drawn.
constexpr int nameTablePictureWidth = 513;
constexpr int nameTablePictureHeight = 481;

// Tiles in the fixed colours 0x00-0x03 of the colour table, not in a game
// palette, or (palette 0-7: the four background palettes, then the four
// sprite palettes) in that palette of palette RAM, the backdrop for 0.
constexpr int greyTiles = -1;
void drawPatternTables(const PixelImage& picture);
void drawPatternTablesIn(const PixelImage& picture, int palette);
// Every entry as stored, 0x10/0x14/0x18/0x1C included.
void drawPaletteRam(const PixelImage& picture);
// Tiles from the background's pattern table, coloured by their attributes.
void drawNameTables(const PixelImage& picture);

// The 256 x 240 window whose top left lies at (x, y) of the four name tables
// (0-511, 0-479), outlined over their picture in a master colour; it wraps
// round their edges as the screen does.
void outlineScreenWindow(const PixelImage& picture, int x, int y, uint8_t colour);

// A picture of colour numbers (0-63, row by row, `width` x `height`), each
// shown as a square of zoom x zoom pixels; the picture must hold them all.
void drawColourNumbers(const PixelImage& picture, const uint8_t* numbers, int width, int height,
                       int zoom);
