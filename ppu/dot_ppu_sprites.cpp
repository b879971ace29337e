#include "ppu/dot_ppu_sprites.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "ppu/dot_ppu_bus.h"
#include "ppu/dot_ppu_state.h"

uint8_t spritePixels[256];
unsigned spritePixelsFrom = 0;
unsigned spritePixelsTo = 0;

namespace {

constexpr std::array<uint8_t, 256> bitReverse = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b)
    for (unsigned k = 0; k < 8; ++k) table[b] |= static_cast<uint8_t>(((b >> k) & 1) << (7 - k));
  return table;
}();

inline unsigned spriteHeight() { return (ppu.control & 0x20) ? 16 : 8; }

inline bool coversNextLine(uint8_t y) {
  return static_cast<unsigned>(dotPpu.line - y) < spriteHeight();
}

// Moves OAMADDR on; true when it passed the end of OAM (every sprite looked at).
inline bool advance(unsigned by) {
  unsigned next = ppu.oamAddress + by;
  ppu.oamAddress = static_cast<uint8_t>(next);
  return next > 255;
}

void scan(SpriteEvaluation& e) {
  if (e.copyLeft) {
    dotPpu.secondary[e.written++] = e.bus;
    bool wrapped = advance(1);
    if (--e.copyLeft == 0 || wrapped) {
      e.copyLeft = 0;
      if (wrapped)
        e.phase = EvaluationPhase::done;
      else if (e.found == 8)
        e.phase = EvaluationPhase::overflow;
    }
    return;
  }
  // The Y byte is copied whether or not the sprite covers the line.
  dotPpu.secondary[e.written] = e.bus;
  bool covers = coversNextLine(e.bus);
  if (e.first) {
    e.zeroFound = covers;
    e.first = false;
  }
  if (covers) {
    ++e.written;
    ++e.found;
    e.copyLeft = 3;
    if (advance(1)) {
      e.copyLeft = 0;
      e.phase = EvaluationPhase::done;
    }
  } else if (advance(4)) {
    e.phase = EvaluationPhase::done;
  }
}

// With eight sprites found the hardware goes on looking for a ninth, but
// steps the byte index along with the sprite index, so it compares tile
// numbers, attributes and X positions as if they were Y.
void scanForOverflow(SpriteEvaluation& e) {
  if (e.copyLeft) {
    bool wrapped = advance(1);
    if (--e.copyLeft == 0 || wrapped) {
      e.copyLeft = 0;
      e.phase = EvaluationPhase::done;
    }
    return;
  }
  if (coversNextLine(e.bus)) {
    ppu.spriteOverflow = 0x20;
    e.copyLeft = 3;
    if (advance(1)) {
      e.copyLeft = 0;
      e.phase = EvaluationPhase::done;
    }
    return;
  }
  unsigned address = ppu.oamAddress;
  ppu.oamAddress = static_cast<uint8_t>(((address + 4) & 0xFC) | ((address + 1) & 3));
  if (address + 4 > 255) e.phase = EvaluationPhase::done;
}

// The even dot: act on the byte the odd dot read.
void act(SpriteEvaluation& e) {
  switch (e.phase) {
    case EvaluationPhase::scanning:
      scan(e);
      break;
    case EvaluationPhase::overflow:
      scanForOverflow(e);
      break;
    case EvaluationPhase::done:
      advance(4);
      break;
  }
}

// The address of a sprite row in pattern memory, for the sprite in secondary
// OAM slot `slot`, drawn on the line after the current one.
unsigned spriteRowAddress(unsigned slot) {
  const uint8_t* sprite = dotPpu.secondary + slot * 4;
  unsigned tile = sprite[1];
  unsigned height = spriteHeight();
  unsigned row = static_cast<unsigned>(dotPpu.line - sprite[0]) & (height - 1);
  if (sprite[2] & 0x80) row = height - 1 - row;
  if (height == 8) return ((ppu.control & 0x08) << 9) | (tile << 4) | row;
  return ((tile & 1) << 12) | ((tile & 0xFE) << 4) | ((row & 8) << 1) | (row & 7);
}

void reportSpriteFetch(unsigned slot, const FetchListeners& listeners) {
  unsigned tile = dotPpu.secondary[slot * 4 + 1];
  if (ppu.control & 0x20)
    listeners.hook(tile & 1, tile & 0xFE, -1);
  else
    listeners.hook((ppu.control >> 3) & 1, tile, -1);
}

void keepRow(unsigned slot, uint8_t low, uint8_t high) {
  if (slot >= dotPpu.fetchedCount) return;  // an empty slot fetches transparent data
  const uint8_t* sprite = dotPpu.secondary + slot * 4;
  if (sprite[2] & 0x40) {
    low = bitReverse[low];
    high = bitReverse[high];
  }
  dotPpu.fetched[slot] = DotSprite{low, high, sprite[2], sprite[3]};
}

// One dot of a slot's eight: a name and an attribute fetch nobody uses, then
// the row's two planes.
void spriteDot(unsigned dot, uint64_t tick, const FetchListeners& listeners) {
  unsigned slot = (dot - 257) >> 3;
  switch ((dot - 257) & 7) {
    case 0:
      if (listeners.announce) announceAddress(tick, nameAddress(ppu.vramAddress));
      break;
    case 2:
      if (listeners.announce) announceAddress(tick, attributeAddress(ppu.vramAddress));
      break;
    case 4: {
      unsigned address = spriteRowAddress(slot);
      if (listeners.announce)
        announceAddress(tick, static_cast<uint16_t>(address));
      else if (listeners.hook)
        reportSpriteFetch(slot, listeners);
      dotPpu.patternLow = readPattern(address);
      break;
    }
    case 6: {
      unsigned address = spriteRowAddress(slot) + 8;
      if (listeners.announce) announceAddress(tick, static_cast<uint16_t>(address));
      keepRow(slot, dotPpu.patternLow, readPattern(address));
      break;
    }
    default:
      break;
  }
}

}  // namespace

void clearSecondaryOam() { std::memset(dotPpu.secondary, 0xFF, sizeof dotPpu.secondary); }

void evaluateSprites(unsigned from, unsigned to) {
  unsigned dot = std::max(from, 65u);
  unsigned end = std::min(to, 257u);
  if (dot >= end) return;
  SpriteEvaluation& e = dotPpu.evaluation;
  const uint8_t* oam = ppu.spriteRam;
  if (!(dot & 1)) {  // the second half of a pair begun before
    act(e);
    ++dot;
  }
  while (dot + 1 < end) {
    if (e.phase == EvaluationPhase::done) {
      unsigned pairs = (end - dot) / 2;
      e.bus = oam[(ppu.oamAddress + 4 * (pairs - 1)) & 0xFF];
      ppu.oamAddress = static_cast<uint8_t>(ppu.oamAddress + 4 * pairs);
      dot += 2 * pairs;
      break;
    }
    e.bus = oam[ppu.oamAddress];
    act(e);
    dot += 2;
  }
  if (dot < end) e.bus = oam[ppu.oamAddress];  // acted on at the next dot
}

void fetchSprites(unsigned from, unsigned to, uint64_t lineTick, const FetchListeners& listeners) {
  unsigned dot = std::max(from, 257u);
  unsigned end = std::min(to, 321u);
  if (dot >= end) return;
  if (dot == 257) {
    dotPpu.fetchedCount = dotPpu.line < visibleLines ? dotPpu.evaluation.found : 0;
    dotPpu.fetchedZero = dotPpu.evaluation.zeroFound;
  }
  ppu.oamAddress = 0;
  if (!listeners.announce && !listeners.hook) {
    for (; dot < end && ((dot - 257) & 7) != 0; ++dot) spriteDot(dot, 0, listeners);
    for (; dot + 8 <= end; dot += 8) {
      unsigned slot = (dot - 257) >> 3;
      if (slot >= dotPpu.fetchedCount) continue;
      unsigned address = spriteRowAddress(slot);
      keepRow(slot, readPattern(address), readPattern(address + 8));
    }
  }
  for (; dot < end; ++dot) spriteDot(dot, lineTick + uint64_t{dot} * dotPpu.dotTicks, listeners);
}

void startLineSprites() {
  std::memcpy(dotPpu.shown, dotPpu.fetched, sizeof dotPpu.shown);
  dotPpu.shownCount = dotPpu.fetchedCount;
  dotPpu.shownZero = dotPpu.fetchedZero;
  dotPpu.fetchedCount = 0;
  dotPpu.evaluation = SpriteEvaluation{};
  buildSpritePixels();
}

uint8_t oamBusDuringRendering(unsigned dot) {
  if (dot >= 1 && dot <= 64) return 0xFF;
  if (dot >= 65 && dot <= 256) return dotPpu.evaluation.bus;
  if (dot >= 257 && dot <= 320) {
    unsigned step = std::min((dot - 257) & 7, 3u);
    return dotPpu.secondary[((dot - 257) >> 3) * 4 + step];
  }
  return dotPpu.secondary[0];
}

void buildSpritePixels() {
  if (spritePixelsFrom < spritePixelsTo)
    std::memset(spritePixels + spritePixelsFrom, 0, spritePixelsTo - spritePixelsFrom);
  spritePixelsFrom = 256;
  spritePixelsTo = 0;
  // From the last slot to the first, so the lowest slot's opaque pixel stays.
  for (int slot = dotPpu.shownCount - 1; slot >= 0; --slot) {
    const DotSprite& sprite = dotPpu.shown[slot];
    if (!(sprite.low | sprite.high)) continue;
    uint8_t tag =
        static_cast<uint8_t>(0x80 | ((sprite.attributes & 3) << 2) | (sprite.attributes & 0x20) |
                             (slot == 0 && dotPpu.shownZero ? 0x40 : 0));
    unsigned end = std::min(256u, sprite.x + 8u);
    for (unsigned x = sprite.x; x < end; ++x) {
      unsigned bit = 7 - (x - sprite.x);
      unsigned value = ((sprite.low >> bit) & 1) | (((sprite.high >> bit) & 1) << 1);
      if (value) spritePixels[x] = static_cast<uint8_t>(tag | value);
    }
    spritePixelsFrom = std::min<unsigned>(spritePixelsFrom, sprite.x);
    spritePixelsTo = std::max(spritePixelsTo, end);
  }
}
