/*
 * Resolves palette RAM through the colour table and, when the result or the table has changed,
 * expands it into background sets and ready-made runs of four pixels.
 */
#include "ppu/renderer_colours.h"

ColourCache<uint32_t> colourCache32;
ColourCache<uint16_t> colourCache16;

namespace {

template <typename Pixel>
void resolvePalette(const Pixel* table, Pixel* palette) {
  // Mask bits 5-7 become index bits 6-8, so mask 0xE0 selects entries from 0x1C0 up.
  unsigned emphasis = static_cast<unsigned>(ppu.mask >> 5) << 6;
  unsigned grey = (ppu.mask & 0x01) ? 0x30 : 0x3F;
  for (int p = 0; p < 32; ++p) palette[p] = table[emphasis | (ppu.paletteRam[p] & grey)];
}

}  // namespace

template <typename Pixel>
void ColourCache<Pixel>::refresh(const Pixel* table) {
  Pixel palette[32];
  resolvePalette(table, palette);
  // After forget() table_ is null, so a real table differs and the quads are rebuilt even for
  // equal colours.
  bool same = std::memcmp(palette, colours_.palette, sizeof palette) == 0 && table == table_;
  table_ = table;
  mask_ = ppu.mask & maskBits;
  recheck_ = false;
  std::memcpy(paletteRam_, ppu.paletteRam, sizeof paletteRam_);
  if (same) return;
  std::memcpy(colours_.palette, palette, sizeof palette);
  for (int a = 0; a < 4; ++a) {
    Pixel* set = colours_.background[a];
    for (int v = 0; v < 4; ++v) set[v] = palette[v ? a * 4 + v : 0];
    // Quad number 0x1B gives values 0, 1, 2, 3 from left to right.
    for (int values = 0; values < 256; ++values)
      for (int k = 0; k < 4; ++k) colours_.quads[a][values][k] = set[(values >> (6 - 2 * k)) & 3];
  }
}

template class ColourCache<uint32_t>;
template class ColourCache<uint16_t>;
