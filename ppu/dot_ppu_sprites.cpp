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

// Which sprites cover each line, the first eight by number, for evaluations
// that run whole from OAMADDR 0. Built afresh when sprite memory or the
// sprite height changes, which a comparison with a copy finds whatever wrote
// the memory.
class CoverTable {
 public:
  struct Line {
    uint8_t sprites[8];
    uint8_t count;  // 8 for eight or more
  };

  const Line& line(int line) {
    unsigned height = spriteHeight();
    if (height != height_ || std::memcmp(oam_, ppu.spriteRam, sizeof oam_) != 0) build(height);
    return lines_[line];
  }

 private:
  void build(unsigned height) {
    height_ = height;
    std::memcpy(oam_, ppu.spriteRam, sizeof oam_);
    for (Line& line : lines_) line.count = 0;
    for (unsigned n = 0; n < 64; ++n) {
      unsigned y = oam_[n * 4];
      for (unsigned l = y; l < y + height && l < visibleLines; ++l)
        if (lines_[l].count < 8) lines_[l].sprites[lines_[l].count++] = static_cast<uint8_t>(n);
    }
  }

  Line lines_[visibleLines] = {};
  uint8_t oam_[256] = {};
  unsigned height_ = 0;  // 0 until built
};

CoverTable coverTable;

// Whether the line's evaluation can be done whole at its end: it starts at
// OAMADDR 0 and fewer than eight sprites cover the line, so that it cannot
// raise the overflow flag on the way.
// How many sprites cover the current line (8 for eight or more), kept from
// the first look until the next line or register write: a CPU polling $2002
// asks again and again.
int keptCount = -1;

unsigned coverCount() {
  if (keptCount < 0) keptCount = coverTable.line(dotPpu.line).count;
  return static_cast<unsigned>(keptCount);
}

bool wholeLineFits() {
  const SpriteEvaluation& e = dotPpu.evaluation;
  return ppu.oamAddress == 0 && e.first && coverCount() < 8;
}

// Such an evaluation at once: what its dots would have left.
void evaluateWholeLine() {
  SpriteEvaluation& e = dotPpu.evaluation;
  const CoverTable::Line& cover = coverTable.line(dotPpu.line);
  unsigned count = cover.count;
  const uint8_t* oam = ppu.spriteRam;
  for (unsigned i = 0; i < count; ++i)
    std::memcpy(dotPpu.secondary + 4 * i, oam + 4 * cover.sprites[i], 4);
  // The next slot holds the last Y looked at after the last sprite found.
  bool lastCovers = count && cover.sprites[count - 1] == 63;
  if (!lastCovers) dotPpu.secondary[4 * count] = oam[252];
  e = SpriteEvaluation{EvaluationPhase::done,
                       static_cast<uint8_t>(count),
                       0,
                       static_cast<uint8_t>(4 * count),
                       0,
                       false,
                       count && cover.sprites[0] == 0};
  // A dot pair per sprite and three more per sprite found, then a sprite's
  // Y every pair until dot 256, OAMADDR going round from 0.
  unsigned restPairs = 96 - 64 - 3 * count;
  e.bus = oam[(4 * (restPairs - 1)) & 0xFF];
  ppu.oamAddress = static_cast<uint8_t>(4 * restPairs);
}

// Set while a whole-line evaluation waits for the line's dot 256.
bool evaluationDeferred = false;

// Evaluation dots [dot, end) one pair at a time.
void stepEvaluation(unsigned dot, unsigned end) {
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
    case 2: {
      const uint16_t v = ppu.vramAddress;
      const uint16_t address = (dot - 257) & 2 ? attributeAddress(v) : nameAddress(v);
      if (listeners.announce) announceAddress(tick, address);
      if (listeners.noted) noteFetch(dot, address, readNameTable(address));
      break;
    }
    case 4: {
      unsigned address = spriteRowAddress(slot);
      if (listeners.announce)
        announceAddress(tick, static_cast<uint16_t>(address));
      else if (listeners.hook)
        reportSpriteFetch(slot, listeners);
      dotPpu.patternLow = readPattern(address);
      if (listeners.noted) noteFetch(dot, static_cast<uint16_t>(address), dotPpu.patternLow);
      break;
    }
    case 6: {
      unsigned address = spriteRowAddress(slot) + 8;
      if (listeners.announce) announceAddress(tick, static_cast<uint16_t>(address));
      const uint8_t high = readPattern(address);
      keepRow(slot, dotPpu.patternLow, high);
      if (listeners.noted) noteFetch(dot, static_cast<uint16_t>(address), high);
      break;
    }
    default:
      break;
  }
}

// A whole slot someone hears: the name and attribute fetches nobody uses,
// then the row's two planes, each address heard before its byte is read.
void heardSlot(unsigned slot, uint64_t tick, const FetchListeners& listeners) {
  if (!listeners.announce) {
    for (unsigned step : {0u, 2u, 4u, 6u}) spriteDot(257 + slot * 8 + step, tick, listeners);
    return;
  }
  const uint64_t dotTicks = dotPpu.dotTicks;
  void (*const hear)(uint16_t) = boardLines.ppuAddress;
  dotBusTick = tick;
  hear(nameAddress(ppu.vramAddress));
  dotBusTick = tick += 2 * dotTicks;
  hear(attributeAddress(ppu.vramAddress));
  const unsigned address = spriteRowAddress(slot);
  dotBusTick = tick += 2 * dotTicks;
  hear(static_cast<uint16_t>(address));
  const uint8_t low = readPattern(address);
  dotBusTick = tick += 2 * dotTicks;
  hear(static_cast<uint16_t>(address + 8));
  dotPpu.patternLow = low;
  keepRow(slot, low, readPattern(address + 8));
}

}  // namespace

void clearSecondaryOam() { std::memset(dotPpu.secondary, 0xFF, sizeof dotPpu.secondary); }

void evaluateSprites(unsigned from, unsigned to) {
  unsigned dot = std::max(from, 65u);
  unsigned end = std::min(to, 257u);
  if (dot >= end) return;
  if (dot == 65 && wholeLineFits()) evaluationDeferred = true;
  if (!evaluationDeferred) return stepEvaluation(dot, end);
  if (end == 257) {
    evaluationDeferred = false;
    evaluateWholeLine();
  }
}

namespace {

// The dots of the current line at which a sprite flag may still be raised,
// [from, to] (empty when from > to): found at the first look and kept until
// the next line or register write, raised flags only making it wider than
// it need be.
struct FlagDots {
  bool known = false;
  unsigned from = 1;
  unsigned to = 0;
};
FlagDots flagDots;

FlagDots findFlagDots(unsigned cursor) {
  FlagDots dots{true, 341, 0};
  if (dotPpu.line >= visibleLines || !dotRendering()) return dots;
  if ((ppu.mask & 0x18) == 0x18 && !ppu.spriteZeroHit && dotPpu.shownZero) {
    dots.from = 1;
    dots.to = 256;
  }
  // Only a whole-line evaluation, deferred or still to begin, is known not to overflow.
  bool whole = evaluationDeferred || (cursor <= 65 && dotPpu.evaluation.first && wholeLineFits());
  if (!ppu.spriteOverflow && !whole) {
    dots.from = std::min(dots.from, 65u);
    dots.to = 256;
  }
  return dots;
}

}  // namespace

bool spriteFlagsMayChange(unsigned from, unsigned to) {
  if (!flagDots.known) flagDots = findFlagDots(from);
  return from <= flagDots.to && to >= flagDots.from;
}

void forgetKeptSpriteCount() {
  keptCount = -1;
  flagDots.known = false;
}

void settleSpriteEvaluation() {
  if (!evaluationDeferred) return;
  evaluationDeferred = false;
  stepEvaluation(65, std::min<unsigned>(dotPpu.dot, 257));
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
  if (!listeners.announce && !listeners.hook && !listeners.noted) {
    for (; dot < end && ((dot - 257) & 7) != 0; ++dot) spriteDot(dot, 0, listeners);
    for (; dot + 8 <= end; dot += 8) {
      unsigned slot = (dot - 257) >> 3;
      if (slot >= dotPpu.fetchedCount) continue;
      unsigned address = spriteRowAddress(slot);
      keepRow(slot, readPattern(address), readPattern(address + 8));
    }
  }
  // Heard: the fetches of whole slots one after the other, the rest dot by dot.
  const uint64_t dotTicks = dotPpu.dotTicks;
  auto oneDot = [&] {
    spriteDot(dot, lineTick + uint64_t{dot} * dotTicks, listeners);
    ++dot;
  };
  // The debugger is told of each fetch at its dot.
  if (!listeners.noted) {
    while (dot < end && ((dot - 257) & 7) != 0) oneDot();
    for (; dot + 8 <= end; dot += 8)
      heardSlot((dot - 257) >> 3, lineTick + dot * dotTicks, listeners);
  }
  while (dot < end) oneDot();
}

void startLineSprites() {
  std::memcpy(dotPpu.shown, dotPpu.fetched, sizeof dotPpu.shown);
  dotPpu.shownCount = dotPpu.fetchedCount;
  dotPpu.shownZero = dotPpu.fetchedZero;
  dotPpu.fetchedCount = 0;
  dotPpu.evaluation = SpriteEvaluation{};
  evaluationDeferred = false;
  forgetKeptSpriteCount();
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
