/*
 * Resolves palette RAM through the colour table into one pixel format and expands the result into
 * ready quads, so a tile is drawn with two copies. A refresh that finds new colours rebuilds the
 * background quads at once, but only marks the sprite quads stale; each sprite set is rebuilt when
 * next asked for.
 */
#include "ppu/renderer_colours.h"

ColourCache<uint32_t> colourCache32;
ColourCache<uint16_t> colourCache16;

namespace {

template <typename Pixel>
void resolvePalette(const Pixel* table, Pixel* palette) {
  // Mask bits 5-7 become index bits 6-8, so the table needs 512 entries; grey turns entry 0x16
  // into 0x10.
  unsigned emphasis = static_cast<unsigned>(ppu.mask >> 5) << 6;
  unsigned grey = (ppu.mask & 0x01) ? 0x30 : 0x3F;
  for (int p = 0; p < 32; ++p) palette[p] = table[emphasis | (ppu.paletteRam[p] & grey)];
}

}  // namespace

template <typename Pixel>
void ColourCache<Pixel>::refresh(const Pixel* table) {
  Pixel palette[32];
  resolvePalette(table, palette);
  // A null table_, left by forget() or a palette RAM change, never matches here and so forces the
  // rebuild.
  bool same = std::memcmp(palette, colours_.palette, sizeof palette) == 0 && table == table_;
  table_ = table;
  mask_ = ppu.mask & maskBits;
  recheck_ = false;
  std::memcpy(paletteRam_, ppu.paletteRam, sizeof paletteRam_);
  if (same) return;
  std::memcpy(colours_.palette, palette, sizeof palette);
  colours_.spriteSetsBuilt = 0;
  for (int a = 0; a < 4; ++a) {
    Pixel(&set)[4] = colours_.background[a];
    // Value 0 is the backdrop for every attribute: attribute 2 takes entries 0, 9, 10 and 11.
    for (int v = 0; v < 4; ++v) set[v] = palette[v ? a * 4 + v : 0];
    LineColours<Pixel>::buildQuads(set, colours_.quads[a]);
  }
}

template <typename Pixel>
void LineColours<Pixel>::buildQuads(const Pixel (&colours)[4], Quad* quads) {
  // A quad number holds its four pixels' values two bits each, the first
  // in the top bits: a quad is the pair of its high nibble's pixels, then
  // the pair of its low nibble's.
  Pixel pairs[16][2];
  for (int values = 0; values < 16; ++values) {
    pairs[values][0] = colours[values >> 2];
    pairs[values][1] = colours[values & 3];
  }
  for (int high = 0; high < 16; ++high)
    for (int low = 0; low < 16; ++low) {
      // Quad 0x1B joins pairs 1 and 11, giving values 0, 1, 2, 3.
      Pixel* quad = quads[high << 4 | low];
      std::memcpy(quad, pairs[high], sizeof pairs[high]);
      std::memcpy(quad + 2, pairs[low], sizeof pairs[low]);
    }
}

template <typename Pixel>
void LineColours<Pixel>::buildSpriteSet(unsigned set) const {
  const Pixel colours[4] = {palette[0], palette[0x11 + set * 4], palette[0x12 + set * 4],
                            palette[0x13 + set * 4]};
  buildQuads(colours, spriteQuads[set]);
  spriteSetsBuilt = static_cast<uint8_t>(spriteSetsBuilt | 1u << set);
}

// The member templates are defined here, so another pixel type needs its own instantiations.
template struct LineColours<uint32_t>;
template struct LineColours<uint16_t>;
template class ColourCache<uint32_t>;
template class ColourCache<uint16_t>;
