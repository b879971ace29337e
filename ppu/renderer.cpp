// The scanline renderer: one whole line of background and sprites per call,
// straight into the locked frame in the display's pixel format.
#include "ppu/renderer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "cart/board_lines.h"
#include "cart/mapper_plugin.h"
#include "cart/plugin_extension.h"
#include "core/machine_observers.h"
#include "ppu/ppu_state.h"
#include "ppu/renderer_colours.h"
#include "ppu/renderer_sprites.h"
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

// Each bit b of a byte moved to bit 2b: two pattern planes interleave into
// the 2-bit values of a row's pixels, pixel k at bits 2 (7 - k).
constexpr std::array<uint16_t, 256> bitPairs = [] {
  std::array<uint16_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits)
    for (unsigned b = 0; b < 8; ++b)
      table[bits] |= static_cast<uint16_t>(((bits >> b) & 1) << (2 * b));
  return table;
}();

// Stands in for the frame while it cannot be locked, so that the line's
// scroll, flags and fetch reports still happen.
uint32_t scratchRow32[256];
uint16_t scratchRow16[256];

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

// The pixels of a listed sprite that can show: opaque, not clipped at the
// left, not past the right edge. Bit 7 is the pixel at the sprite's X.
unsigned drawnPixels(const uint8_t* sprite, PatternRow pattern) {
  unsigned x = sprite[3];
  unsigned drawn = pattern.low | pattern.high;
  if (!(ppu.mask & 0x04) && x < 8) drawn &= 0xFFu >> (8 - x);
  if (x > 248) drawn &= ~(0xFFu >> (256 - x)) & 0xFF;
  return drawn;
}

// The eight bits of a stream bit row (bit 7 of each byte leftmost) that start
// at stream position `position`.
inline unsigned streamBits(const uint8_t* bits, unsigned position) {
  unsigned pair = bits[position >> 3] << 8 | bits[(position >> 3) + 1];
  return (pair >> (8 - (position & 7))) & 0xFF;
}

// Four pixels of a quad: all bits set where the quad number's nibble has
// its bit, the leftmost pixel at bit 3.
template <typename Pixel>
inline constexpr auto pixelMasks = [] {
  std::array<std::array<Pixel, 4>, 16> masks{};
  for (unsigned bits = 0; bits < 16; ++bits)
    for (unsigned k = 0; k < 4; ++k)
      masks[bits][k] = ((bits >> (3 - k)) & 1) ? static_cast<Pixel>(~Pixel{0}) : Pixel{0};
  return masks;
}();

// Four pixels put over `out` where `mask` says, as one word.
using Lanes = uint32_t __attribute__((vector_size(16)));
template <typename Pixel>
inline void blendQuad(Pixel* out, const Pixel* quad, const Pixel* mask) {
  using Word = std::conditional_t<sizeof(Pixel) == 4, Lanes, uint64_t>;
  static_assert(sizeof(Word) == 4 * sizeof(Pixel));
  Word pixels, keep, under;
  std::memcpy(&pixels, quad, sizeof pixels);
  std::memcpy(&keep, mask, sizeof keep);
  std::memcpy(&under, out, sizeof under);
  under = (pixels & keep) | (under & ~keep);
  std::memcpy(out, &under, sizeof under);
}

// Sprites from the last listed to the first, so the lowest number ends on
// top. Where `covered` is given (the behind order), a sprite pixel whose
// stream position (screen X + fineX) has its bit set there stays hidden
// under the background. A sprite's row goes in as two quads of its palette
// over the pixels under it; one that runs past the right edge pixel by pixel.
template <typename Pixel>
void drawSprites(Pixel* row, const LineColours<Pixel>& colours, const LineSprites& sprites,
                 const PatternRow* patterns, const uint8_t* covered) {
  using Quad = typename LineColours<Pixel>::Quad;
  for (int i = sprites.count - 1; i >= 0; --i) {
    const uint8_t* sprite = ppu.spriteRam + sprites.offsets[i];
    PatternRow pattern = patterns[i];
    unsigned drawn = drawnPixels(sprite, pattern);
    unsigned x = sprite[3];
    if (covered) drawn &= ~streamBits(covered, x + ppu.fineX);
    if (!drawn) continue;
    if (x <= 248) {
      const char* set = reinterpret_cast<const char*>(colours.spriteSet(sprite[2] & 3));
      const unsigned offsets = LineColours<Pixel>::quadOffsets(pattern.low, pattern.high);
      const auto quad = [set](unsigned offset) {
        return reinterpret_cast<const Pixel*>(set + offset);
      };
      static_assert(sizeof(Quad) == sizeof pixelMasks<Pixel>[0]);
      blendQuad(row + x, quad(offsets & 0xFFFF), pixelMasks<Pixel>[drawn >> 4].data());
      blendQuad(row + x + 4, quad(offsets >> 16), pixelMasks<Pixel>[drawn & 15].data());
      continue;
    }
    const Pixel* spriteColours = colours.palette + 0x10 + (sprite[2] & 3) * 4;
    unsigned values = bitPairs[pattern.low] | bitPairs[pattern.high] << 1;
    for (unsigned k = 0; k < 8; ++k) {
      unsigned bit = 7 - k;
      if ((drawn >> bit) & 1) row[x + k] = spriteColours[(values >> (2 * bit)) & 3];
    }
  }
}

// Behind order: where the background is opaque it covers sprite pixels,
// except where a front sprite is and no behind-background sprite is (a
// behind sprite lets the background cover whatever front sprite lies there
// too). Clears those exceptions from the opaque stream pixels in `covered`.
void uncoverFrontSprites(const LineSprites& sprites, const PatternRow* patterns, uint8_t* covered) {
  // 264 stream pixels and a byte of spill, bit 7 leftmost.
  uint8_t front[34] = {};
  uint8_t behind[34] = {};
  for (int i = 0; i < sprites.count; ++i) {
    const uint8_t* sprite = ppu.spriteRam + sprites.offsets[i];
    unsigned drawn = drawnPixels(sprite, patterns[i]);
    unsigned position = sprite[3] + ppu.fineX;
    uint8_t* bits = (sprite[2] & 0x20) ? behind : front;
    bits[position >> 3] |= static_cast<uint8_t>(drawn >> (position & 7));
    bits[(position >> 3) + 1] |= static_cast<uint8_t>(drawn << (8 - (position & 7)));
  }
  // Eight bytes at a time: the bits do not mix across bytes.
  for (int i = 0; i < 32; i += 8) {
    uint64_t c, f, b;
    std::memcpy(&c, covered + i, 8);
    std::memcpy(&f, front + i, 8);
    std::memcpy(&b, behind + i, 8);
    c &= ~(f & ~b);
    std::memcpy(covered + i, &c, 8);
  }
  for (int i = 32; i < 34; ++i) covered[i] &= static_cast<uint8_t>(~(front[i] & ~behind[i]));
}

// Where the walk starts and what it covers: tiles 0 to `last` of the
// stream (screen X + fineX), tile 0 only reported, not drawn, while the left
// column is clipped.
struct WalkPlan {
  uint16_t start;
  unsigned fineY;
  unsigned half;
  int fineX;
  int firstDrawn;
  int last;
};

WalkPlan planWalk() {
  WalkPlan plan;
  plan.start = ppu.vramAddress;
  plan.fineY = (plan.start >> 12) & 7;
  plan.half = (ppu.control >> 4) & 1;
  plan.fineX = ppu.fineX & 7;
  plan.firstDrawn = (ppu.mask & 0x02) ? 0 : 1;
  plan.last = plan.fineX ? 32 : 31;
  return plan;
}

// The scroll position after `steps` coarse-X steps from `v`.
uint16_t stepCoarseX(uint16_t v, unsigned steps) {
  unsigned column = (v & 0x1F) + steps;
  unsigned toggles = (column >> 5) & 1;
  return static_cast<uint16_t>((v & ~0x041Fu) | (column & 0x1F) |
                               (((v >> 10) & 1) ^ toggles) << 10);
}

// One background tile of the walk: its pattern row and its palette number.
struct BackgroundTile {
  uint8_t low;
  uint8_t high;
  unsigned attribute;
};

// The pattern rows of the background half at the line's fine Y. Most boards
// map its four 1 KB pages back to back; a tile's row is then one offset from
// the first page.
template <bool BackToBack>
struct BackgroundPatterns {
  const uint8_t* pages[4];

  explicit BackgroundPatterns(const uint8_t* const* slots, unsigned fineY) {
    for (int k = 0; k < 4; ++k) pages[k] = slots[k] + fineY;
  }
  const uint8_t* row(unsigned tile) const {
    if constexpr (BackToBack)
      return pages[0] + tile * 16;
    else
      return pages[tile >> 6] + (tile & 0x3F) * 16;
  }
};

bool backToBack(const uint8_t* const* slots) {
  return slots[1] == slots[0] + 1024 && slots[2] == slots[0] + 2048 && slots[3] == slots[0] + 3072;
}

// One row of tiles of a name table: names, attribute bytes and which half
// of each attribute byte the row uses.
struct TileRow {
  const uint8_t* names;       // column 0 of the row
  const uint8_t* attributes;  // the row's eight attribute bytes
  unsigned shiftY;            // 0 or 4

  TileRow(const uint8_t* page, unsigned coarseY)
      : names(page + coarseY * 32),
        attributes(page + 0x3C0 + (coarseY >> 2) * 8),
        shiftY((coarseY & 2) << 1) {}
  unsigned attribute(unsigned c) const { return (attributes[c >> 2] >> (shiftY | (c & 2))) & 3; }
};

// Up to eight pixels from `from` to `to`.
template <typename Pixel>
inline void copyFew(Pixel* to, const Pixel* from, int count) {
  if (count >= 4) {
    std::memcpy(to, from, 4 * sizeof(Pixel));
    std::memcpy(to + count - 4, from + count - 4, 4 * sizeof(Pixel));
  } else if (count >= 2) {
    std::memcpy(to, from, 2 * sizeof(Pixel));
    std::memcpy(to + count - 2, from + count - 2, 2 * sizeof(Pixel));
  } else if (count == 1) {
    *to = *from;
  }
}

// The background's pixels go into the row whole, value 0 as the backdrop.
// Tiles are numbered by their place in the stream (screen X + fineX) / 8; the
// first drawn one starts at its pixel fineX, the one at 256 + fineX ends the
// line. With RecordOpaque each tile's opaque pixels also go to `opaque`.
template <typename Pixel, bool RecordOpaque>
struct BackgroundTiles {
  using Quad = typename LineColours<Pixel>::Quad;

  Pixel* row;
  const LineColours<Pixel>& colours;
  const WalkPlan& plan;
  uint8_t* opaque;  // the opaque pixels of each stream tile, when recorded

  Pixel* at(int index) const { return row + index * 8 - plan.fineX; }
  void tile(int index, BackgroundTile tile) const {
    if (index == plan.firstDrawn && plan.fineX) {
      part(index, tile, plan.fineX, 8);
    } else if (index == 32) {
      part(index, tile, 0, plan.fineX);
    } else {
      if constexpr (RecordOpaque) opaque[index] = tile.low | tile.high;
      colours.putTile(at(index), tile.attribute, tile.low, tile.high);
    }
  }
  // Pixels `first` to `end` - 1 of a tile.
  void part(int index, BackgroundTile tile, int first, int end) const {
    if constexpr (RecordOpaque) opaque[index] = tile.low | tile.high;
    Pixel pixels[8];
    colours.putTile(pixels, tile.attribute, tile.low, tile.high);
    copyFew(at(index) + first, pixels + first, end - first);
  }
  // Whole tiles. One attribute byte serves four aligned columns, a palette
  // number for two tiles each.
  template <class Patterns>
  void run(int index, const TileRow& row, unsigned column, unsigned end,
           const Patterns& patterns) const {
    Pixel* out = at(index);
    // The names are walked by pointer: the compiler reads four at fixed
    // offsets and steps it once per four tiles, where an unsigned column
    // index, which might wrap, is worked out again for every tile.
    const uint8_t* name = row.names + column;
    // `opaque` is null when nothing is recorded.
    uint8_t* opaqueTiles = RecordOpaque ? opaque + index : nullptr;
    auto put = [&](const Quad* set) {
      const uint8_t* pattern = patterns.row(*name++);
      if constexpr (RecordOpaque) *opaqueTiles++ = pattern[0] | pattern[8];
      LineColours<Pixel>::putTile(out, set,
                                  LineColours<Pixel>::quadOffsets(pattern[0], pattern[8]));
      out += 8;
    };
    for (; column < end && (column & 3); ++column) put(colours.quads[row.attribute(column)]);
    for (; column + 4 <= end; column += 4) {
      unsigned byte = row.attributes[column >> 2] >> row.shiftY;
      const Quad* left = colours.quads[byte & 3];
      const Quad* right = colours.quads[(byte >> 2) & 3];
      put(left);
      put(left);
      put(right);
      put(right);
    }
    for (; column < end; ++column) put(colours.quads[row.attribute(column)]);
  }
};

// Without a fetch hook nothing changes the pages during the line: the
// partial first and last tiles are drawn apart, the whole ones in runs
// through the line's row of the start name table and of the one beside it.
template <class Tiles, class Patterns>
void quietWalk(const Tiles& tiles, const WalkPlan& plan, const Patterns& patterns) {
  unsigned coarseY = (plan.start >> 5) & 0x1F;
  unsigned nameTable = (plan.start >> 10) & 3;
  const TileRow rows[2] = {TileRow(ppu.nameTablePages[nameTable], coarseY),
                           TileRow(ppu.nameTablePages[nameTable ^ 1], coarseY)};
  unsigned startColumn = plan.start & 0x1F;
  int from = plan.firstDrawn;
  int to = plan.last;
  if (plan.fineX) {
    auto edge = [&](int index, int first, int end) {
      unsigned column = startColumn + static_cast<unsigned>(index);
      const TileRow& row = rows[(column >> 5) & 1];
      column &= 31;
      const uint8_t* pattern = patterns.row(row.names[column]);
      tiles.part(index, BackgroundTile{pattern[0], pattern[8], row.attribute(column)}, first, end);
    };
    edge(from++, plan.fineX, 8);
    edge(to--, 0, plan.fineX);
  }
  while (from <= to) {
    unsigned column = startColumn + static_cast<unsigned>(from);
    const TileRow& row = rows[(column >> 5) & 1];
    column &= 31;
    unsigned count = std::min(static_cast<unsigned>(to - from) + 1, 32 - column);
    tiles.run(from, row, column, column + count, patterns);
    from += static_cast<int>(count);
  }
}

// With a fetch hook every tile is reported before its pattern is read, and
// the hook may switch pattern banks for the tiles that follow.
template <class Tiles>
void hookedWalk(const Tiles& tiles, const WalkPlan& plan, MapperFetchHook hook) {
  uint16_t v = plan.start;
  unsigned nameTable = (v >> 10) & 3;
  for (int index = 0; index <= plan.last; ++index) {
    const uint8_t* page = ppu.nameTablePages[nameTable];
    unsigned offset = v & 0x3FF;
    unsigned tile = page[offset];
    const uintptr_t reported = hook(plan.half, tile, offset);
    if (index >= plan.firstDrawn) {
      unsigned attribute =
          (page[0x3C0 + attributeIndex[v & 0x3BF]] >> attributeShift[v & 0x7F]) & 3;
      unsigned fineY = plan.fineY;
      if ((boardLines.fetchReports & fetchPalette) && (reported & fetchPaletteResult))
        attribute = reported & 3;
      if ((boardLines.fetchReports & fetchTiles) && (reported & fetchTileResult)) {
        tile = (reported >> 16) & 0xFF;
        fineY = (reported >> 24) & 7;
      }
      const uint8_t* pattern =
          ppu.chrPages[plan.half * 4 + (tile >> 6)] + (tile & 0x3F) * 16 + fineY;
      tiles.tile(index, BackgroundTile{pattern[0], pattern[8], attribute});
    }
    if ((v & 0x1F) == 31) {
      v ^= 0x041F;
      nameTable ^= 1;
    } else {
      ++v;
    }
  }
  // The line's remaining fetches repeat the tile at the end of the walk.
  const uint8_t* page = ppu.nameTablePages[nameTable];
  unsigned offset = v & 0x3FF;
  for (int fetches = plan.last + 1; fetches < 33; ++fetches) hook(plan.half, page[offset], offset);
}

// The background walk across the line: fetches, fetch reports, coarse-X steps.
template <class Tiles>
void walkBackground(const Tiles& tiles, const WalkPlan& plan, MapperFetchHook hook) {
  const uint8_t* const* slots = ppu.chrPages + plan.half * 4;
  if (hook)
    hookedWalk(tiles, plan, hook);
  else if (backToBack(slots))
    quietWalk(tiles, plan, BackgroundPatterns<true>(slots, plan.fineY));
  else
    quietWalk(tiles, plan, BackgroundPatterns<false>(slots, plan.fineY));
  ppu.vramAddress = stepCoarseX(plan.start, static_cast<unsigned>(plan.last) + 1);
}

template <typename Pixel>
inline void fill(Pixel* row, int from, int to, Pixel colour) {
  for (int x = from; x < to; ++x) row[x] = colour;
}

template <typename Pixel>
void rightClip(Pixel* row, Pixel backdrop) {
  if (clipRight8 && !(ppu.mask & 0x02)) fill(row, 248, 256, backdrop);
}

// The background of the line, or the backdrop when it is disabled. With
// RecordOpaque, the opaque pixels that were drawn go to `opaque` by stream
// position.
template <typename Pixel, bool RecordOpaque>
void drawBackground(Pixel* row, const LineColours<Pixel>& colours, MapperFetchHook hook,
                    uint8_t* opaque) {
  Pixel backdrop = colours.palette[0];
  if (!(ppu.mask & 0x08)) {
    fill(row, 0, 256, backdrop);
    ppu.vramAddress ^= 0x0400;
    return;
  }
  if (!(ppu.mask & 0x02)) fill(row, 0, 8, backdrop);
  WalkPlan plan = planWalk();
  walkBackground(BackgroundTiles<Pixel, RecordOpaque>{row, colours, plan, opaque}, plan, hook);
  if constexpr (RecordOpaque) {
    opaque[plan.firstDrawn] &= static_cast<uint8_t>(0xFFu >> plan.fineX);
    if (plan.firstDrawn) opaque[0] = 0;
  }
}

void readSpritePatterns(const LineSprites& sprites, int line, PatternRow* patterns,
                        MapperFetchHook hook) {
  if (hook && (boardLines.fetchReports & fetchSpriteRows)) hook(2, 0, -2);
  for (int i = 0; i < sprites.count; ++i)
    patterns[i] = spriteRow(ppu.spriteRam + sprites.offsets[i], line);
}

// Sprite fetches are reported first. In the behind order the sprites'
// pattern rows are read before the background walk, in the plain order
// after it; a bank switch in the fetch hook affects what follows it.
template <typename Pixel>
inline void drawLine(Pixel* row, const LineColours<Pixel>& colours, const LineSprites& sprites,
                     int line, MapperFetchHook hook) {
  if (hook) reportSpriteFetches(sprites, hook);
  PatternRow patterns[8];
  if (sprites.behind) {
    readSpritePatterns(sprites, line, patterns, hook);
    uint8_t covered[34] = {};
    drawBackground<Pixel, true>(row, colours, hook, covered);
    uncoverFrontSprites(sprites, patterns, covered);
    drawSprites(row, colours, sprites, patterns, covered);
  } else {
    drawBackground<Pixel, false>(row, colours, hook, nullptr);
    // Most lines have no sprite: nothing to read or draw unless a board hears the fetches.
    if (sprites.count || hook) {
      readSpritePatterns(sprites, line, patterns, hook);
      drawSprites(row, colours, sprites, patterns, nullptr);
    }
  }
  rightClip(row, colours.palette[0]);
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
  if (spriteBits & bits) {
    ppu.spriteZeroHit = 0x40;
    noteMachineEvent(MachineEvent::spriteZeroHit);
  }
}

const LineSprites noSprites{};

template <typename Pixel>
void renderLineIn(Pixel* row, const Pixel* table, ColourCache<Pixel>& colourCache, int line) {
  if (!(ppu.mask & 0x18)) {
    std::memset(row, 0, 256 * sizeof(Pixel));
    return;
  }
  const LineSprites& sprites = (ppu.mask & 0x10) ? spriteTable.onLine(line) : noSprites;
  if (sprites.overflow) ppu.spriteOverflow = 0x20;
  MapperFetchHook hook = instanceEntry<MapperFetchHook>(instanceFetchHook);
  const LineColours<Pixel>& colours = colourCache.colours(table);
  uint16_t start = ppu.vramAddress;
  drawLine(row, colours, sprites, line, hook);
  if (sprites.count && sprites.offsets[0] == 0 && !ppu.spriteZeroHit) spriteZeroTest(line, start);
}

}  // namespace

void buildRendererTables() {
  colourCache32.forget();
  colourCache16.forget();
  spriteTable.forget();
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
  // A depth change rebuilds the colour table in place, between frames.
  if (line == 0) {
    colourCache32.recheck();
    colourCache16.recheck();
  }
  std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(line) * pitch;
  if (colourTable32) {
    uint32_t* row = rowBase ? static_cast<uint32_t*>(rowBase) + offset : scratchRow32;
    renderLineIn(row, colourTable32, colourCache32, line);
  } else if (colourTable16) {
    uint16_t* row = rowBase ? static_cast<uint16_t*>(rowBase) + offset : scratchRow16;
    renderLineIn(row, colourTable16, colourCache16, line);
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
