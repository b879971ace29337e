// What the dot PPU keeps beyond PpuState: where it is in the frame, the
// background pipeline, sprite evaluation and the sprites being shown, the
// open-bus decay and the delayed register effects. One record, saved whole
// (but for what it derives) in the state's "DPPU" chunk.
#pragma once

#include <cstdint>

#include "ppu/ppu_state.h"

// A background tile as the fetches left it: the pattern row's two planes and
// the palette number from the attribute byte.
struct alignas(4) DotTile {
  uint8_t low = 0;
  uint8_t high = 0;
  uint8_t attribute = 0;
};

// A sprite's row as fetched for the next line: pattern planes (already
// flipped), attributes and X.
struct DotSprite {
  uint8_t low = 0;
  uint8_t high = 0;
  uint8_t attributes = 0;
  uint8_t x = 0;
};

enum class EvaluationPhase : uint8_t {
  scanning,  // looking for sprites on the next line, fewer than eight found
  overflow,  // eight found: the buggy scan for a ninth
  done,      // every sprite looked at: reads go on, nothing more is written
};

// Sprite evaluation over dots 65-256: odd dots read OAM at oamAddress, even
// dots act on the byte read.
struct SpriteEvaluation {
  EvaluationPhase phase = EvaluationPhase::scanning;
  uint8_t found = 0;       // sprites copied to secondary OAM
  uint8_t copyLeft = 0;    // bytes of the current sprite still to copy or read
  uint8_t written = 0;     // bytes written to secondary OAM
  uint8_t bus = 0;         // the byte the last odd dot read
  bool first = true;       // no sprite looked at yet on this line
  bool zeroFound = false;  // the first sprite looked at covers the next line
};

struct DotPpu {
  // Time and place: the next dot to run and its master tick, and the tick the
  // CPU last asked the PPU to run to (derived: a saved state has run to it).
  uint64_t nextDotTick = 0;
  uint64_t askedTick = 0;
  uint16_t line = 0;
  uint16_t dot = 0;
  uint8_t dotTicks = 4;  // 4 NTSC, 5 PAL
  bool pal = false;
  bool oddFrame = false;
  bool frameEnded = false;
  bool shortLine = false;         // this odd frame's pre-render line ends a dot early
  bool writesBlocked = false;     // after reset, until the pre-render line
  bool vblankSuppressed = false;  // $2002 was read the dot before the flag would be set

  // The second $2006 write reaches v a few dots after the write.
  bool copyPending = false;
  uint64_t copyTick = 0;

  // Open bus: the tick each bit of dataLatch was last driven.
  uint64_t latchRefresh[8] = {};

  // A $2007 read's byte reaches the read buffer at bufferFillTick; until
  // then the buffer still shows bufferBefore.
  uint64_t bufferFillTick = 0;
  uint8_t bufferBefore = 0;

  // Background: the latches of the fetch in progress and the tiles of the
  // line. Tiles 0 and 1 came from the previous line's dots 321-336, tile k + 2
  // is fetched at dots 8k + 1 to 8k + 8, and 34 and 35 are the next line's.
  uint8_t nameByte = 0;
  uint8_t attributeBits = 0;
  uint8_t patternLow = 0;
  DotTile tiles[36];

  // Sprites: secondary OAM and its evaluation, the rows fetched at dots
  // 257-320 for the next line, and the rows being shown on this one.
  uint8_t secondary[32] = {};
  SpriteEvaluation evaluation;
  DotSprite fetched[8];
  uint8_t fetchedCount = 0;
  bool fetchedZero = false;
  DotSprite shown[8];
  uint8_t shownCount = 0;
  bool shownZero = false;
};

extern DotPpu dotPpu;

// Tells the machine's observers of an event at a dot of the current line;
// while they are told, the PPU's position is that dot.
enum class MachineEvent : uint8_t;
void notePpuEvent(MachineEvent event, unsigned dot, uint16_t address = 0, uint8_t value = 0);
// The timeline was replaced (a loaded state): what it kept of it goes.
void forgetVblankEdge();

constexpr int dotsPerLine = 341;
constexpr int visibleLines = 240;
constexpr int vblankLine = 241;

inline int linesPerFrame() { return dotPpu.pal ? 312 : 262; }
inline int preRenderLine() { return linesPerFrame() - 1; }
inline bool dotRendering() { return (ppu.mask & 0x18) != 0; }
// A line on which the PPU fetches while rendering is enabled.
inline bool fetchLine(int line) { return line < visibleLines || line == preRenderLine(); }
inline uint64_t tickOfDot(int dot) {
  return dotPpu.nextDotTick + static_cast<uint64_t>(dot - dotPpu.dot) * dotPpu.dotTicks;
}
