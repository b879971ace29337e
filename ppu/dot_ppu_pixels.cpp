#include "ppu/dot_ppu_pixels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/machine_observers.h"
#include "ppu/colour_table.h"
#include "ppu/dot_ppu_sprites.h"
#include "ppu/dot_ppu_state.h"
#include "ppu/renderer_colours.h"
#include "ppu/video_options.h"

namespace {

void* pictureBase = nullptr;
int picturePitch = 0;

ColourCache<uint32_t> dotColours32;
ColourCache<uint16_t> dotColours16;

// Without a colour table the flags still come out; the pixels go nowhere.
const uint32_t blankTable[512] = {};
uint32_t scratchRow[256];

template <typename Pixel>
Pixel* rowOfLine(int line) {
  if (!pictureBase) return reinterpret_cast<Pixel*>(scratchRow);
  return static_cast<Pixel*>(pictureBase) + static_cast<std::ptrdiff_t>(line) * picturePitch;
}

template <typename Pixel>
inline void fill(Pixel* out, unsigned from, unsigned to, Pixel colour) {
  for (unsigned x = from; x < to; ++x) out[x] = colour;
}

// Whether the background pixel at X is opaque, with the current fine X.
inline bool backgroundOpaque(unsigned x) {
  unsigned position = x + (ppu.fineX & 7);
  const DotTile& tile = dotPpu.tiles[position >> 3];
  return (((tile.low | tile.high) << (position & 7)) & 0x80) != 0;
}

// Sprites over the background already in `line`: the lowest slot's opaque
// pixel decides, in front or behind an opaque background.
template <typename Pixel>
void overlaySprites(Pixel* line, const LineColours<Pixel>& colours, unsigned from, unsigned to) {
  unsigned mask = ppu.mask;
  if (!(mask & 0x04)) from = std::max(from, 8u);
  bool background = (mask & 0x08) != 0;
  unsigned backgroundFrom = (mask & 0x02) ? 0 : 8;
  for (unsigned x = from; x < to; ++x) {
    unsigned sprite = spritePixels[x];
    if (!sprite) continue;
    bool opaque = background && x >= backgroundFrom && backgroundOpaque(x);
    if (!opaque || !(sprite & 0x20)) line[x] = colours.palette[0x10 | (sprite & 0x0F)];
  }
}

// The sprite-0 hit over pixels [from, to) without drawing them.
void findSpriteZeroHit(unsigned from, unsigned to) {
  unsigned mask = ppu.mask;
  if ((mask & 0x18) != 0x18 || !dotPpu.shownZero || ppu.spriteZeroHit) return;
  from = std::max({from, spritePixelsFrom, (mask & 0x06) == 0x06 ? 0u : 8u});
  to = std::min({to, spritePixelsTo, 255u});
  for (unsigned x = from; x < to; ++x)
    if ((spritePixels[x] & 0x40) && backgroundOpaque(x)) {
      ppu.spriteZeroHit = 0x40;
      notePpuEvent(MachineEvent::spriteZeroHit, x + 1);
      return;
    }
}

// The mask as the colours read it: the 2C07 swaps the red and green emphasis
// bits (5 and 6).
inline uint8_t colourMask() {
  uint8_t mask = ppu.mask;
  if (!dotPpu.pal) return mask;
  return static_cast<uint8_t>((mask & 0x9F) | ((mask & 0x20) << 1) | ((mask & 0x40) >> 1));
}

// The line's colours under colourMask(); the cache reads the mask itself.
template <typename Pixel>
const LineColours<Pixel>& lineColours(const Pixel* table, ColourCache<Pixel>& cache) {
  if (!dotPpu.pal) return cache.colours(table);
  uint8_t mask = ppu.mask;
  ppu.mask = colourMask();
  const LineColours<Pixel>& colours = cache.colours(table);
  ppu.mask = mask;
  return colours;
}

template <typename Pixel>
void drawRendered(const Pixel* table, ColourCache<Pixel>& cache, unsigned x0, unsigned x1) {
  const LineColours<Pixel>& colours = lineColours(table, cache);
  // The line with room for the tiles that hang over either end.
  Pixel buffer[8 + 256 + 16];
  Pixel* line = buffer + 8;
  Pixel backdrop = colours.palette[0];
  unsigned mask = ppu.mask;
  if (mask & 0x08) {
    unsigned fineX = ppu.fineX & 7;
    for (unsigned k = (x0 + fineX) >> 3; k <= (x1 - 1 + fineX) >> 3; ++k) {
      const DotTile& tile = dotPpu.tiles[k];
      colours.putTile(line + 8 * k - fineX, tile.attribute, tile.low, tile.high);
    }
    if (!(mask & 0x02) && x0 < 8) fill(line, x0, std::min(x1, 8u), backdrop);
  } else {
    fill(line, x0, x1, backdrop);
  }
  if ((mask & 0x10) && spritePixelsFrom < spritePixelsTo)
    overlaySprites(line, colours, std::max(x0, spritePixelsFrom), std::min(x1, spritePixelsTo));
  if (clipRight8 && !(mask & 0x02) && x1 > 248) fill(line, std::max(x0, 248u), x1, backdrop);
  std::memcpy(rowOfLine<Pixel>(dotPpu.line) + x0, line + x0, (x1 - x0) * sizeof(Pixel));
}

// With rendering off the picture shows the backdrop, or the palette entry v
// points at while v is in $3F00-$3FFF. Programs that draw this way change the
// palette all the time, so the one colour is looked up on its own.
template <typename Pixel>
void drawBlank(const Pixel* table, unsigned x0, unsigned x1) {
  unsigned v = ppu.vramAddress & 0x3FFF;
  unsigned index = 0;
  if (v >= 0x3F00) index = (v & 3) ? (v & 0x1F) : (v & 0x0F);
  unsigned grey = (ppu.mask & 0x01) ? 0x30 : 0x3F;
  Pixel colour = table[((colourMask() >> 5) << 6) | (ppu.paletteRam[index] & grey)];
  fill(rowOfLine<Pixel>(dotPpu.line), x0, x1, colour);
}

template <typename Draw32, typename Draw16>
void inPixelFormat(unsigned x0, unsigned x1, Draw32 draw32, Draw16 draw16) {
  if (colourTable32)
    draw32(colourTable32, x0, x1);
  else if (colourTable16)
    draw16(colourTable16, x0, x1);
  else
    draw32(blankTable, x0, x1);
}

}  // namespace

// Pixels still due go to the new picture: a frame the debugger stopped
// locks the same picture again.
void setDotPicture(void* base, int pitch) {
  pictureBase = base;
  picturePitch = pitch;
}

void recheckDotColours() {
  dotColours32.recheck();
  dotColours16.recheck();
}

// Rendered pixels are drawn when something that shapes them is about to
// change (a register write) or the line's last pixel has run, so that a CPU
// that looks often at the PPU does not split the drawing into tiny pieces.
// Pixels [drawnTo, pendingTo) of the current line are due.
namespace {
unsigned drawnTo = 0;
unsigned pendingTo = 0;
}  // namespace

void flushDotPixels() {
  if (drawnTo >= pendingTo) return;
  inPixelFormat(
      drawnTo, pendingTo,
      [](const uint32_t* table, unsigned x0, unsigned x1) {
        drawRendered(table, dotColours32, x0, x1);
      },
      [](const uint16_t* table, unsigned x0, unsigned x1) {
        drawRendered(table, dotColours16, x0, x1);
      });
  drawnTo = pendingTo;
}

void startLinePixels(unsigned x) { drawnTo = pendingTo = x; }

void drawRenderedPixels(unsigned from, unsigned to) {
  unsigned x0 = std::max(from, 1u) - 1;
  unsigned x1 = std::min(to, 257u) - 1;
  if (x0 >= x1) return;
  if (x0 != pendingTo) {
    flushDotPixels();
    drawnTo = pendingTo = x0;
  }
  findSpriteZeroHit(x0, x1);
  pendingTo = x1;
  if (x1 == 256) flushDotPixels();
}

void drawBlankPixels(unsigned from, unsigned to) {
  unsigned x0 = std::max(from, 1u) - 1;
  unsigned x1 = std::min(to, 257u) - 1;
  if (x0 >= x1) return;
  flushDotPixels();
  inPixelFormat(
      x0, x1, [](const uint32_t* table, unsigned a, unsigned b) { drawBlank(table, a, b); },
      [](const uint16_t* table, unsigned a, unsigned b) { drawBlank(table, a, b); });
  drawnTo = pendingTo = x1;
}
