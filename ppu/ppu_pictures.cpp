/*
 * Paints PPU memory into a caller's pixel buffer, reading the global PPU state and never changing
 * it. Each public function checks that the buffer is large enough, then picks the 32-bit or 16-bit
 * colour table and runs the template for that pixel type. The templates look colours up in that
 * table and write through Canvas; tile pictures share drawTile. The outline goes over a finished
 * name table picture, so it has to be drawn after drawNameTables, which would paint over it.
 */
#include "ppu/ppu_pictures.h"

#include <cstddef>
#include <cstdint>

#include "ppu/colour_table.h"
#include "ppu/ppu_state.h"

namespace {

constexpr int tileBytes = 16;
constexpr int tilesPerPage = 64;

// The rows of a picture as pixels of one form.
template <typename Pixel>
struct Canvas {
  // The pitch counts bytes, not pixels, so row() adds it before casting to the pixel type.
  uint8_t* pixels;
  int pitchBytes;
  Pixel* row(int y) const {
    return reinterpret_cast<Pixel*>(pixels + static_cast<ptrdiff_t>(y) * pitchBytes);
  }
};

template <typename Pixel>
using Drawing = void (*)(const Pixel* colourTable, const Canvas<Pixel>& canvas);

// Draws with the colour table in its current form, when the picture holds
// width x height pixels of that form.
void drawInto(const PixelImage& picture, int width, int height, Drawing<uint32_t> draw32,
              Drawing<uint16_t> draw16) {
  if (!picture.pixels || picture.width < width || picture.height < height) return;
  // The pitch is tested as well as the width, since a row longer than its pitch would spill into
  // the next one.
  if (colourTable32 && picture.pitchBytes >= width * 4)
    draw32(colourTable32, {picture.pixels, picture.pitchBytes});
  else if (colourTable16 && picture.pitchBytes >= width * 2)
    draw16(colourTable16, {picture.pixels, picture.pitchBytes});
}

// One 8 x 8 tile at (x, y): pixel value (high bit * 2 + low bit), leftmost pixel from bit 7.
template <typename Pixel>
void drawTile(const Canvas<Pixel>& canvas, const uint8_t* tile, int x, int y,
              const Pixel (&colours)[4]) {
  for (int r = 0; r < 8; ++r) {
    Pixel* out = canvas.row(y + r) + x;
    // A tile is 16 bytes: eight rows of the low plane, then eight of the high one. With low 0x80
    // and high 0x80 the leftmost pixel has value 3 and the others 0.
    const uint8_t low = tile[r], high = tile[r + 8];
    for (int k = 0; k < 8; ++k) {
      const int bit = 7 - k;
      out[k] = colours[(((high >> bit) & 1) << 1) | ((low >> bit) & 1)];
    }
  }
}

// The attribute (palette number 0-3) of the tile at row, column of a name table.
int attributeOf(const uint8_t* nameTable, int row, int column) {
  // The attribute bytes follow the 960 tile numbers (0x3C0), one for each 4 x 4 block of tiles,
  // with two bits for each 2 x 2 quarter. Row 6, column 9 reads byte 0x3CA and shifts it by 4,
  // giving bits 4-5.
  uint8_t byte = nameTable[0x3C0 + (row / 4) * 8 + column / 4];
  return (byte >> (((row & 2) << 1) | (column & 2))) & 3;
}

template <typename Pixel>
void patternTablesIn(const Pixel* table, const Canvas<Pixel>& canvas, int palette) {
  Pixel colours[4] = {table[0], table[1], table[2], table[3]};
  // Value 0 takes entry 0 whatever the palette; palette 5, value 2 takes entry 22. Palettes must
  // stay within 0-7, as 7 * 4 + 3 is the last of the 32 entries.
  if (palette != greyTiles)
    for (int v = 0; v < 4; ++v) colours[v] = table[ppu.paletteRam[v ? palette * 4 + v : 0] & 0x3F];
  for (int half = 0; half < 2; ++half) {
    for (int n = 0; n < 256; ++n) {
      // Each 1 KB page holds 64 tiles, so tile 200 of the second table is tile 8 of page 7.
      const uint8_t* page = ppu.chrPages[half * 4 + n / tilesPerPage];
      if (!page) continue;
      drawTile(canvas, page + (n % tilesPerPage) * tileBytes, half * 129 + (n & 15) * 8,
               (n / 16) * 8, colours);
    }
  }
}

template <typename Pixel>
void paletteRamIn(const Pixel* table, const Canvas<Pixel>& canvas) {
  for (int y = 0; y < palettePictureHeight; ++y)
    for (int i = 0; i < palettePictureWidth; ++i)
      canvas.row(y)[i] = table[ppu.paletteRam[y * 16 + i] & 0x3F];
}

template <typename Pixel>
void nameTablesIn(const Pixel* table, const Canvas<Pixel>& canvas) {
  // Pixel value 0 shows the backdrop (entry 0) in every palette.
  Pixel colours[4][4];
  for (int attribute = 0; attribute < 4; ++attribute) {
    colours[attribute][0] = table[ppu.paletteRam[0] & 0x3F];
    for (int v = 1; v < 4; ++v)
      colours[attribute][v] = table[ppu.paletteRam[attribute * 4 + v] & 0x3F];
  }
  // Bit 4 of the control register selects the first page of the background's table, 0 or 4.
  const int patternHalf = ((ppu.control >> 4) & 1) * 4;
  for (int n = 0; n < 4; ++n) {
    const uint8_t* nameTable = ppu.nameTablePages[n];
    if (!nameTable) continue;
    for (int row = 0; row < 30; ++row) {
      for (int column = 0; column < 32; ++column) {
        const uint8_t tile = nameTable[row * 32 + column];
        const uint8_t* page = ppu.chrPages[patternHalf + tile / tilesPerPage];
        // A tile whose page is missing keeps the pixels already in the picture.
        if (!page) continue;
        drawTile(canvas, page + (tile % tilesPerPage) * tileBytes, (n & 1) * 257 + column * 8,
                 (n >> 1) * 241 + row * 8, colours[attributeOf(nameTable, row, column)]);
      }
    }
  }
}

}  // namespace

void drawPatternTables(const PixelImage& picture) { drawPatternTablesIn(picture, greyTiles); }

void drawPatternTablesIn(const PixelImage& picture, int palette) {
  const int width = patternPictureWidth, height = patternPictureHeight;
  if (!picture.pixels || picture.width < width || picture.height < height) return;
  // The choice of drawInto is repeated here because a Drawing function takes no palette argument.
  if (colourTable32 && picture.pitchBytes >= width * 4)
    patternTablesIn(colourTable32, Canvas<uint32_t>{picture.pixels, picture.pitchBytes}, palette);
  else if (colourTable16 && picture.pitchBytes >= width * 2)
    patternTablesIn(colourTable16, Canvas<uint16_t>{picture.pixels, picture.pitchBytes}, palette);
}

void drawPaletteRam(const PixelImage& picture) {
  drawInto(picture, palettePictureWidth, palettePictureHeight, paletteRamIn<uint32_t>,
           paletteRamIn<uint16_t>);
}

void drawNameTables(const PixelImage& picture) {
  drawInto(picture, nameTablePictureWidth, nameTablePictureHeight, nameTablesIn<uint32_t>,
           nameTablesIn<uint16_t>);
}

namespace {

template <typename Pixel>
void colourNumbersIn(const Pixel* table, const PixelImage& picture, const uint8_t* numbers,
                     int width, int height, int zoom) {
  const Canvas<Pixel> canvas{picture.pixels, picture.pitchBytes};
  for (int y = 0; y < height * zoom; ++y) {
    Pixel* out = canvas.row(y);
    // Whole-number division repeats each number: at zoom 3, picture rows 3-5 all read row 1 of the
    // numbers.
    const uint8_t* in = numbers + static_cast<ptrdiff_t>(y / zoom) * width;
    for (int x = 0; x < width * zoom; ++x) out[x] = table[in[x / zoom] & 0x3F];
  }
}

}  // namespace

void drawColourNumbers(const PixelImage& picture, const uint8_t* numbers, int width, int height,
                       int zoom) {
  // The limits are in zoomed pixels: 16 x 4 numbers at zoom 8 need a picture of at least 128 x 32.
  if (!picture.pixels || picture.width < width * zoom || picture.height < height * zoom) return;
  if (colourTable32 && picture.pitchBytes >= width * zoom * 4)
    colourNumbersIn(colourTable32, picture, numbers, width, height, zoom);
  else if (colourTable16 && picture.pitchBytes >= width * zoom * 2)
    colourNumbersIn(colourTable16, picture, numbers, width, height, zoom);
}

namespace {

// A point of the four tables (0-511, 0-479) in the picture, past the separators.
template <typename Pixel>
void setTablePoint(const Canvas<Pixel>& canvas, int x, int y, Pixel colour) {
  // In C++ the remainder of a negative number is negative, so 512 is added before the second one:
  // -10 becomes 502. The separator then shifts the right-hand tables by one, to column 503.
  x = ((x % 512) + 512) % 512;
  y = ((y % 480) + 480) % 480;
  canvas.row(y + (y >= 240 ? 1 : 0))[x + (x >= 256 ? 1 : 0)] = colour;
}

template <typename Pixel>
void windowOutlineIn(const Pixel* table, const PixelImage& picture, int x, int y, uint8_t colour) {
  const Canvas<Pixel> canvas{picture.pixels, picture.pitchBytes};
  const Pixel pixel = table[colour & 0x3F];
  // Every point wraps on its own, so a window at x = 400 has its right edge at 655 - 512 = 143.
  for (int i = 0; i < 256; ++i) {
    setTablePoint(canvas, x + i, y, pixel);
    setTablePoint(canvas, x + i, y + 239, pixel);
  }
  for (int i = 0; i < 240; ++i) {
    setTablePoint(canvas, x, y + i, pixel);
    setTablePoint(canvas, x + 255, y + i, pixel);
  }
}

}  // namespace

void outlineScreenWindow(const PixelImage& picture, int x, int y, uint8_t colour) {
  const int width = nameTablePictureWidth, height = nameTablePictureHeight;
  if (!picture.pixels || picture.width < width || picture.height < height) return;
  if (colourTable32 && picture.pitchBytes >= width * 4)
    windowOutlineIn(colourTable32, picture, x, y, colour);
  else if (colourTable16 && picture.pitchBytes >= width * 2)
    windowOutlineIn(colourTable16, picture, x, y, colour);
}
