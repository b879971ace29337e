// The colours the renderer draws with: the 32 palette entries under the
// mask's emphasis and grey bits, and the background's pixels four at a time.
// Kept from line to line and rebuilt only when palette RAM, those mask bits
// or the colours of the colour table change; palette RAM is compared with a
// copy when its writers say they wrote, and at every frame's first line.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "ppu/ppu_state.h"

// One bit plane of a pattern row spread to two bits a pixel for looking up
// quads of pixels: pixels 0-3 make one quad number in the low half, pixels
// 4-7 another in the high half, the leftmost pixel in the top bits of each,
// both already shifted to byte offsets of quads 1 << QuadShift bytes long.
template <unsigned QuadShift>
inline constexpr std::array<uint32_t, 256> patternSpread = [] {
  std::array<uint32_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits)
    for (unsigned pixel = 0; pixel < 8; ++pixel)
      if ((bits >> (7 - pixel)) & 1)
        table[bits] |= 1u << (16 * (pixel >> 2) + QuadShift + 2 * (3 - (pixel & 3)));
  return table;
}();

template <typename Pixel>
struct LineColours {
  using Quad = Pixel[4];
  static constexpr unsigned quadShift = sizeof(Quad) == 16 ? 4 : 3;
  static_assert(sizeof(Quad) == 1u << quadShift);

  Pixel palette[32];       // by palette index
  Pixel background[4][4];  // by attribute and value, value 0 the backdrop
  Quad quads[4][256];      // four background pixels by attribute and quad number
  // The same for the sprite palettes (value 0 is never drawn), each built
  // when a sprite is first drawn with it after the colours changed.
  mutable Quad spriteQuads[4][256];
  mutable uint8_t spriteSetsBuilt = 0;  // a bit a palette

  // The 256 quads of four colours by value.
  static void buildQuads(const Pixel (&colours)[4], Quad* quads);
  const Quad* spriteSet(unsigned palette) const {
    if (!((spriteSetsBuilt >> palette) & 1)) buildSpriteSet(palette);
    return spriteQuads[palette];
  }
  void buildSpriteSet(unsigned palette) const;

  // Where the quads of a pattern row's pixels 0-3 and 4-7 lie in a set.
  static unsigned quadOffsets(uint8_t low, uint8_t high) {
    return patternSpread<quadShift>[low] + (patternSpread<quadShift>[high] << 1);
  }
  // The eight background pixels of a tile from one attribute's set of quads.
  static void putTile(Pixel* out, const Quad* set, unsigned offsets) {
    const char* base = reinterpret_cast<const char*>(set);
    std::memcpy(out, base + (offsets & 0xFFFF), sizeof(Quad));
    std::memcpy(out + 4, base + (offsets >> 16), sizeof(Quad));
  }
  void putTile(Pixel* out, unsigned attribute, uint8_t low, uint8_t high) const {
    putTile(out, quads[attribute], quadOffsets(low, high));
  }
};

// The colours of one pixel format and what they were built from.
template <typename Pixel>
class ColourCache {
 public:
  // The colours for the current palette RAM and mask from this colour table.
  const LineColours<Pixel>& colours(const Pixel* table) {
    if (ppu.paletteChanged) [[unlikely]] {
      ppu.paletteChanged = false;
      if (std::memcmp(paletteRam_, ppu.paletteRam, sizeof paletteRam_) != 0) table_ = nullptr;
    }
    if (table != table_ || (ppu.mask & maskBits) != mask_ || recheck_) refresh(table);
    return colours_;
  }
  // Makes the next line look at the colour table's contents again: they
  // change between frames, possibly at the same address.
  void recheck() { recheck_ = true; }
  // Makes the next line build the colours afresh.
  void forget() { table_ = nullptr; }

 private:
  static constexpr uint8_t maskBits = 0xE1;  // emphasis and grey

  void refresh(const Pixel* table);

  LineColours<Pixel> colours_;
  const Pixel* table_ = nullptr;
  uint8_t paletteRam_[32] = {};
  uint8_t mask_ = 0;
  bool recheck_ = false;
};

extern ColourCache<uint32_t> colourCache32;
extern ColourCache<uint16_t> colourCache16;
