// The scanline renderer: one whole line of background and sprites per call,
// straight into the locked frame in the display's pixel format.
#include "ppu/renderer.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "cart/mapper_plugin.h"
#include "ppu/ppu_state.h"
#include "ppu/video_options.h"
#include "ppu/video_output.h"

namespace {

// Offset inside a screen's 64-byte attribute area for tile i (coarse Y * 32 + coarse X).
uint8_t attributeIndex[960];

// Shift of a tile's two palette bits in its attribute byte, by vramAddress AND 0x7F.
constexpr std::array<uint8_t, 128> attributeShift = [] {
  std::array<uint8_t, 128> table{};
  for (int j = 0; j < 128; ++j) table[j] = static_cast<uint8_t>((((j >> 5) & 2) << 1) | (j & 2));
  return table;
}();

uint8_t bitReverse[256];

// Stands in for the frame while it cannot be locked, so that the line's
// scroll, flags and fetch reports still happen.
uint32_t scratchRow32[256];
uint16_t scratchRow16[256];

struct LineSprites {
  uint8_t offsets[8];  // byte offsets in spriteRam, in sprite order
  int count = 0;
  bool behind = false;
};

struct PatternRow {
  uint8_t low;
  uint8_t high;
};

// One pattern row of a listed sprite, flips applied; bit 7 is the leftmost pixel.
PatternRow spriteRow(const uint8_t* sprite, int line) {
  unsigned tile = sprite[1];
  unsigned attributes = sprite[2];
  unsigned r = static_cast<unsigned>(line - sprite[0]);
  unsigned slot;
  unsigned row;
  if (!(ppu.control & 0x20)) {
    slot = ((ppu.control & 0x08) ? 4 : 0) + (tile >> 6);
    row = (attributes & 0x80) ? 7 - (r & 7) : (r & 7);
  } else {
    unsigned top = tile & 0xFE;
    slot = (tile & 1) * 4 + (top >> 6);
    r &= 15;
    if (attributes & 0x80) r = 15 - r;
    tile = top + (r >> 3);
    row = r & 7;
  }
  const uint8_t* bytes = ppu.chrPages[slot] + (tile & 0x3F) * 16 + row;
  PatternRow result{bytes[0], bytes[8]};
  if (attributes & 0x40) {
    result.low = bitReverse[result.low];
    result.high = bitReverse[result.high];
  }
  return result;
}

void reportSpriteFetches(const LineSprites& sprites, MapperFetchHook hook) {
  for (int i = 0; i < sprites.count; ++i) {
    unsigned tile = ppu.spriteRam[sprites.offsets[i] + 1];
    if (ppu.control & 0x20)
      hook(tile & 1, tile & 0xFE, -1);
    else
      hook((ppu.control >> 3) & 1, tile, -1);
  }
}

LineSprites evaluateSprites(int line) {
  LineSprites sprites;
  if (!(ppu.mask & 0x10)) return sprites;
  unsigned height = (ppu.control & 0x20) ? 16 : 8;
  for (int offset = 0; offset < 256; offset += 4) {
    if (static_cast<unsigned>(line - ppu.spriteRam[offset]) >= height) continue;
    if (sprites.count == 8) {
      ppu.spriteOverflow = 0x20;
      break;
    }
    sprites.offsets[sprites.count++] = static_cast<uint8_t>(offset);
    sprites.behind |= (ppu.spriteRam[offset + 2] & 0x20) != 0;
  }
  return sprites;
}

inline void coarseXStep(uint16_t& v, unsigned& nameTable) {
  if ((v & 0x1F) == 31) {
    v ^= 0x041F;
    nameTable ^= 1;
  } else {
    ++v;
  }
}

inline unsigned pixelValue(unsigned low, unsigned high, unsigned bit) {
  return (((high >> bit) & 1) << 1) | ((low >> bit) & 1);
}

// The line's colours: index p is palette entry p under the current emphasis
// and monochrome mask; background sets carry the backdrop as value 0.
template <typename Pixel>
struct LineColours {
  Pixel palette[32];
  Pixel background[4][4];

  LineColours(const Pixel* table) {
    unsigned emphasis = static_cast<unsigned>(ppu.mask >> 5) << 6;
    unsigned grey = (ppu.mask & 0x01) ? 0x30 : 0x3F;
    for (int p = 0; p < 32; ++p) palette[p] = table[emphasis | (ppu.paletteRam[p] & grey)];
    for (int a = 0; a < 4; ++a) {
      background[a][0] = palette[0];
      for (int v = 1; v < 4; ++v) background[a][v] = palette[a * 4 + v];
    }
  }
};

// Sprites from the last listed to the first, so the lowest number ends on top.
// In the behind order each drawn pixel also marks its stream position
// (screen X + fineX) in the front or the behind bit row.
template <typename Pixel, bool Behind>
void drawSprites(Pixel* row, const LineColours<Pixel>& colours, const LineSprites& sprites,
                 int line, uint8_t* frontRow, uint8_t* behindRow) {
  for (int i = sprites.count - 1; i >= 0; --i) {
    const uint8_t* sprite = ppu.spriteRam + sprites.offsets[i];
    PatternRow pattern = spriteRow(sprite, line);
    unsigned x = sprite[3];
    unsigned drawn = pattern.low | pattern.high;
    if (!(ppu.mask & 0x04) && x < 8) drawn &= 0xFFu >> (8 - x);
    if (x > 248) drawn &= ~(0xFFu >> (256 - x)) & 0xFF;
    if (!drawn) continue;
    const Pixel* spriteColours = colours.palette + 0x10 + (sprite[2] & 3) * 4;
    for (unsigned k = 0; k < 8; ++k) {
      unsigned bit = 7 - k;
      if ((drawn >> bit) & 1)
        row[x + k] = spriteColours[pixelValue(pattern.low, pattern.high, bit)];
    }
    if constexpr (Behind) {
      unsigned position = x + ppu.fineX;
      uint8_t* bits = (sprite[2] & 0x20) ? behindRow : frontRow;
      bits[position >> 3] |= static_cast<uint8_t>(drawn >> (position & 7));
      bits[(position >> 3) + 1] |= static_cast<uint8_t>(drawn << (8 - (position & 7)));
    }
  }
}

// Writes bits first..0 of one background tile to out[0], out[1], ...
// Plain order: every pixel, value 0 as the backdrop. Behind order: only the
// opaque pixels that no front sprite covers.
template <typename Pixel, bool Behind>
inline void drawTile(Pixel* out, const Pixel* set, unsigned low, unsigned high, unsigned front,
                     int first, int count) {
  if constexpr (!Behind) {
    if (count == 8) {
      for (int bit = 7; bit >= 0; --bit) *out++ = set[pixelValue(low, high, bit)];
      return;
    }
    for (int bit = first; bit > first - count; --bit) *out++ = set[pixelValue(low, high, bit)];
  } else {
    unsigned shown = (low | high) & ~front;
    for (int bit = first; bit > first - count; --bit, ++out)
      if ((shown >> bit) & 1) *out = set[pixelValue(low, high, bit)];
  }
}

// The background walk across the line: fetches, fetch reports, coarse-X steps.
template <typename Pixel, bool Behind>
void walkBackground(Pixel* row, const LineColours<Pixel>& colours, MapperFetchHook hook,
                    const uint8_t* frontRow) {
  uint16_t v = ppu.vramAddress;
  unsigned nameTable = (v >> 10) & 3;
  unsigned fineY = (v >> 12) & 7;
  unsigned half = (ppu.control >> 4) & 1;
  unsigned slotBase = half * 4;
  int x = 0;
  int skip = ppu.fineX & 7;
  int fetches = 0;
  int tileIndex = 0;
  if (!(ppu.mask & 0x02)) {
    // The clipped first tile is only reported, never drawn.
    const uint8_t* page = ppu.nameTablePages[nameTable];
    unsigned offset = v & 0x3FF;
    if (hook) hook(half, page[offset], offset);
    ++fetches;
    coarseXStep(v, nameTable);
    x = 8;
    tileIndex = 1;
  }
  while (x < 256) {
    const uint8_t* page = ppu.nameTablePages[nameTable];
    unsigned offset = v & 0x3FF;
    unsigned tile = page[offset];
    if (hook) hook(half, tile, offset);
    ++fetches;
    unsigned attribute = (page[0x3C0 + attributeIndex[v & 0x3BF]] >> attributeShift[v & 0x7F]) & 3;
    const uint8_t* pattern = ppu.chrPages[slotBase + (tile >> 6)] + (tile & 0x3F) * 16 + fineY;
    int count = 8 - skip;
    if (count > 256 - x) count = 256 - x;
    drawTile<Pixel, Behind>(row + x, colours.background[attribute], pattern[0], pattern[8],
                            Behind ? frontRow[tileIndex] : 0, 7 - skip, count);
    x += count;
    skip = 0;
    ++tileIndex;
    coarseXStep(v, nameTable);
  }
  if (hook) {
    const uint8_t* page = ppu.nameTablePages[nameTable];
    unsigned offset = v & 0x3FF;
    for (; fetches < 33; ++fetches) hook(half, page[offset], offset);
  }
  ppu.vramAddress = v;
}

template <typename Pixel>
inline void fill(Pixel* row, int from, int to, Pixel colour) {
  for (int x = from; x < to; ++x) row[x] = colour;
}

template <typename Pixel>
void rightClip(Pixel* row, Pixel backdrop) {
  if (clipRight8 && !(ppu.mask & 0x02)) fill(row, 248, 256, backdrop);
}

template <typename Pixel>
void drawPlain(Pixel* row, const LineColours<Pixel>& colours, const LineSprites& sprites, int line,
               MapperFetchHook hook) {
  Pixel backdrop = colours.palette[0];
  if (hook) reportSpriteFetches(sprites, hook);
  if (ppu.mask & 0x08) {
    if (!(ppu.mask & 0x02)) fill(row, 0, 8, backdrop);
    walkBackground<Pixel, false>(row, colours, hook, nullptr);
  } else {
    fill(row, 0, 256, backdrop);
    ppu.vramAddress ^= 0x0400;
  }
  drawSprites<Pixel, false>(row, colours, sprites, line, nullptr, nullptr);
  rightClip(row, backdrop);
}

template <typename Pixel>
void drawBehind(Pixel* row, const LineColours<Pixel>& colours, const LineSprites& sprites, int line,
                MapperFetchHook hook) {
  // 264 stream pixels and a byte of spill, bit 7 leftmost.
  uint8_t frontRow[34] = {};
  uint8_t behindRow[34] = {};
  Pixel backdrop = colours.palette[0];
  fill(row, 0, 256, backdrop);
  if (hook) reportSpriteFetches(sprites, hook);
  drawSprites<Pixel, true>(row, colours, sprites, line, frontRow, behindRow);
  // Wherever a behind-background sprite pixel lies, the background may cover.
  for (int i = 0; i < 34; ++i) frontRow[i] &= static_cast<uint8_t>(~behindRow[i]);
  if (ppu.mask & 0x08)
    walkBackground<Pixel, true>(row, colours, hook, frontRow);
  else
    ppu.vramAddress ^= 0x0400;
  rightClip(row, backdrop);
}

// Background pattern bits (low OR high) of the tile `column` tiles right of
// the start name table's column 0, crossing into the horizontally adjacent
// name table past column 31.
unsigned backgroundBits(uint16_t start, unsigned column) {
  unsigned nameTable = ((start >> 10) & 3) ^ ((column >> 5) & 1);
  unsigned coarseY = (start >> 5) & 0x1F;
  unsigned fineY = (start >> 12) & 7;
  unsigned tile = ppu.nameTablePages[nameTable][coarseY * 32 + (column & 31)];
  const uint8_t* pattern =
      ppu.chrPages[((ppu.control >> 4) & 1) * 4 + (tile >> 6)] + (tile & 0x3F) * 16 + fineY;
  return pattern[0] | pattern[8];
}

// Sprite 0 against the background under it, with the scroll the line began with.
void spriteZeroTest(int line, uint16_t start) {
  const uint8_t* sprite = ppu.spriteRam;
  PatternRow pattern = spriteRow(sprite, line);
  unsigned spriteBits = pattern.low | pattern.high;
  if (!spriteBits) return;
  unsigned x = sprite[3];
  bool leftEdge = x < 8;
  unsigned leftKeep = leftEdge ? (1u << x) - 1 : 0xFF;  // drops the columns left of 8
  if (!(ppu.mask & 0x04) && leftEdge) spriteBits &= leftKeep;
  unsigned stream = x + ppu.fineX;
  unsigned column = (start & 0x1F) + (stream >> 3);
  unsigned shift = stream & 7;
  unsigned bits = backgroundBits(start, column);
  if (shift) bits = ((bits << shift) | (backgroundBits(start, column + 1) >> (8 - shift))) & 0xFF;
  if (!(ppu.mask & 0x02) && leftEdge) bits &= leftKeep;
  if (spriteBits & bits) ppu.spriteZeroHit = 0x40;
}

template <typename Pixel>
void renderLineIn(Pixel* row, const Pixel* table, int line) {
  if (!(ppu.mask & 0x18)) {
    std::memset(row, 0, 256 * sizeof(Pixel));
    return;
  }
  LineSprites sprites = evaluateSprites(line);
  MapperFetchHook hook = instanceEntry<MapperFetchHook>(instanceFetchHook);
  LineColours<Pixel> colours(table);
  uint16_t start = ppu.vramAddress;
  if (sprites.behind)
    drawBehind(row, colours, sprites, line, hook);
  else
    drawPlain(row, colours, sprites, line, hook);
  if (sprites.count && sprites.offsets[0] == 0 && !ppu.spriteZeroHit) spriteZeroTest(line, start);
}

}  // namespace

void buildRendererTables() {
  for (int i = 0; i < 960; ++i)
    attributeIndex[i] = static_cast<uint8_t>(((i >> 7) << 3) | ((i & 0x1F) >> 2));
  for (int b = 0; b < 256; ++b) {
    unsigned reversed = 0;
    for (int k = 0; k < 8; ++k) reversed |= ((b >> k) & 1u) << (7 - k);
    bitReverse[b] = static_cast<uint8_t>(reversed);
  }
}

void renderLine(int line, void* rowBase, int pitch) {
  if (static_cast<unsigned>(line) >= 240) return;
  std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(line) * pitch;
  if (colourTable32) {
    uint32_t* row = rowBase ? static_cast<uint32_t*>(rowBase) + offset : scratchRow32;
    renderLineIn(row, colourTable32, line);
  } else if (colourTable16) {
    uint16_t* row = rowBase ? static_cast<uint16_t*>(rowBase) + offset : scratchRow16;
    renderLineIn(row, colourTable16, line);
  }
}

void startFrameScroll() {
  if (renderingEnabled()) ppu.vramAddress = ppu.tempAddress;
}

void endLineScroll() {
  uint16_t v = static_cast<uint16_t>(ppu.vramAddress + 0x1000);
  if (v & 0x8000) {
    unsigned coarseY = (v >> 5) & 0x1F;
    if (coarseY == 29)
      v = static_cast<uint16_t>(~v & 0x0800);
    else if (coarseY == 31)
      v &= 0x0800;
    else
      v = static_cast<uint16_t>((v + 0x20) & 0x7BE0);
  } else {
    v &= 0xFBE0;
  }
  ppu.vramAddress = static_cast<uint16_t>(v | (ppu.tempAddress & 0x041F));
}
