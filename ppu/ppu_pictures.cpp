#include "ppu/ppu_pictures.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "ppu/colour_table.h"
#include "ppu/ppu_state.h"

namespace {

constexpr int tileBytes = 16;
constexpr int tilesPerPage = 64;

// Runs draw(colours, rowOf) with the colour table in its current form when the
// picture holds width x height pixels of that form; rowOf(y) is row y's first pixel.
template <typename Draw>
void drawInto(const PixelImage& picture, int width, int height, Draw draw) {
  if (!picture.pixels || picture.width < width || picture.height < height) return;
  auto drawWith = [&](const auto* colours) {
    using Pixel = std::remove_const_t<std::remove_pointer_t<decltype(colours)>>;
    if (picture.pitchBytes < width * static_cast<int>(sizeof(Pixel))) return;
    draw(colours, [&](int y) {
      return reinterpret_cast<Pixel*>(picture.pixels +
                                      static_cast<ptrdiff_t>(y) * picture.pitchBytes);
    });
  };
  if (colourTable32)
    drawWith(colourTable32);
  else if (colourTable16)
    drawWith(colourTable16);
}

// Eight pixels of one tile row: value (high bit * 2 + low bit), leftmost pixel from bit 7.
template <typename Pixel>
void drawTileRow(Pixel* out, uint8_t low, uint8_t high, const Pixel (&colours)[4]) {
  for (int k = 0; k < 8; ++k) {
    int bit = 7 - k;
    out[k] = colours[(((high >> bit) & 1) << 1) | ((low >> bit) & 1)];
  }
}

template <typename Pixel, typename RowOf>
void drawTile(const uint8_t* tile, int x, int y, const Pixel (&colours)[4], RowOf rowOf) {
  for (int r = 0; r < 8; ++r) drawTileRow(rowOf(y + r) + x, tile[r], tile[r + 8], colours);
}

// The attribute (palette number 0-3) of the tile at row, column of a name table.
int attributeOf(const uint8_t* nameTable, int row, int column) {
  uint8_t byte = nameTable[0x3C0 + (row / 4) * 8 + column / 4];
  return (byte >> (((row & 2) << 1) | (column & 2))) & 3;
}

}  // namespace

void drawPatternTables(const PixelImage& picture) {
  drawInto(picture, patternPictureWidth, patternPictureHeight, [](const auto* table, auto rowOf) {
    using Pixel = std::remove_const_t<std::remove_pointer_t<decltype(table)>>;
    const Pixel colours[4] = {table[0], table[1], table[2], table[3]};
    for (int half = 0; half < 2; ++half) {
      for (int n = 0; n < 256; ++n) {
        const uint8_t* page = ppu.chrPages[half * 4 + n / tilesPerPage];
        if (!page) continue;
        drawTile(page + (n % tilesPerPage) * tileBytes, half * 129 + (n & 15) * 8, (n / 16) * 8,
                 colours, rowOf);
      }
    }
  });
}

void drawPaletteRam(const PixelImage& picture) {
  drawInto(picture, palettePictureWidth, palettePictureHeight, [](const auto* table, auto rowOf) {
    for (int y = 0; y < palettePictureHeight; ++y)
      for (int i = 0; i < palettePictureWidth; ++i)
        rowOf(y)[i] = table[ppu.paletteRam[y * 16 + i] & 0x3F];
  });
}

void drawNameTables(const PixelImage& picture) {
  drawInto(picture, nameTablePictureWidth, nameTablePictureHeight,
           [](const auto* table, auto rowOf) {
             using Pixel = std::remove_const_t<std::remove_pointer_t<decltype(table)>>;
             const uint8_t* palette = ppu.paletteRam;
             Pixel colours[4][4];
             for (int attribute = 0; attribute < 4; ++attribute) {
               colours[attribute][0] = table[palette[0] & 0x3F];
               for (int v = 1; v < 4; ++v)
                 colours[attribute][v] = table[palette[attribute * 4 + v] & 0x3F];
             }
             const int patternHalf = ((ppu.control >> 4) & 1) * 4;
             for (int n = 0; n < 4; ++n) {
               const uint8_t* nameTable = ppu.nameTablePages[n];
               if (!nameTable) continue;
               for (int row = 0; row < 30; ++row) {
                 for (int column = 0; column < 32; ++column) {
                   uint8_t tile = nameTable[row * 32 + column];
                   const uint8_t* page = ppu.chrPages[patternHalf + tile / tilesPerPage];
                   if (!page) continue;
                   drawTile(page + (tile % tilesPerPage) * tileBytes, (n & 1) * 257 + column * 8,
                            (n >> 1) * 241 + row * 8, colours[attributeOf(nameTable, row, column)],
                            rowOf);
                 }
               }
             }
           });
}
