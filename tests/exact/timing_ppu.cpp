/*
 * Keeps a PPU clock as a count of dots and jumps from one event to the next instead of stepping
 * through every dot. installTimingPpu puts these functions into the dotPpu port, and they all
 * share one state. runTo moves the count forward and lets happen change the flags, which nmiLine,
 * takeFrameEnd and reads of $2002 then report. Register accesses do not move the clock, so they
 * see VBlank as the last runTo left it.
 */
#include "tests/exact/timing_ppu.h"

#include <cstdint>

#include "core/exact_ppu_port.h"
#include "ppu/ppu_registers.h"
#include "ppu/ppu_state.h"

namespace {

constexpr uint64_t ticksPerDot = 4;
constexpr uint64_t dotsPerLine = 341;
constexpr uint64_t dotsPerFrame = dotsPerLine * 262;

enum Event : uint64_t {
  pictureDone = 240 * dotsPerLine,
  vblankStarts = 241 * dotsPerLine + 1,
  vblankEnds = 261 * dotsPerLine + 1,
};
// Must stay in ascending order, since nextEventDot returns the first entry that is not yet past.
constexpr uint64_t events[] = {pictureDone, vblankStarts, vblankEnds};

struct TimingPpu {
  uint64_t dots = 0;  // dots run since power-up
  bool vblank = false;
  bool frameEnded = false;
};

TimingPpu state;

// The first dot at or after `dot` at which something happens.
uint64_t nextEventDot(uint64_t dot) {
  const uint64_t frameBase = dot - dot % dotsPerFrame;
  for (uint64_t event : events)
    if (frameBase + event >= dot) return frameBase + event;
  return frameBase + dotsPerFrame + events[0];
}

void happen(uint64_t dot) {
  switch (dot % dotsPerFrame) {
    case pictureDone:
      state.frameEnded = true;
      break;
    case vblankStarts:
      state.vblank = true;
      break;
    case vblankEnds:
      state.vblank = false;
      break;
    default:
      break;
  }
}

// A machine state taken earlier puts the clock back; the stand-in has no
// state of its own beyond where in its frame that clock is.
void goBackTo(uint64_t dots) {
  // The last dot run is dots - 1; adding a frame first keeps the unsigned subtraction from
  // wrapping. With dots at 82183 the position is 82182, so VBlank is set.
  const uint64_t position = (dots + dotsPerFrame - 1) % dotsPerFrame;
  state.dots = dots;
  state.vblank = position >= vblankStarts && position < vblankEnds;
  state.frameEnded = false;
}

void runTo(uint64_t tick) {
  // The dot that begins at or before the tick counts as run: tick 327360 gives target 81841, so
  // the event at dot 81840 happens.
  const uint64_t target = tick / ticksPerDot + 1;
  if (target < state.dots) goBackTo(target);
  while (state.dots < target) {
    const uint64_t event = nextEventDot(state.dots);
    if (event >= target) {
      state.dots = target;
      return;
    }
    happen(event);
    state.dots = event + 1;
  }
}

uint8_t readRegister(uint16_t address) {
  switch (address & 7) {
    case 2:
      ppu.dataLatch = static_cast<uint8_t>((state.vblank ? 0x80 : 0) | (ppu.dataLatch & 0x1F));
      state.vblank = false;
      ppu.writeToggle = 0;
      break;
    case 4:
      readOamData();
      break;
    case 7:
      readData();
      break;
    default:
      break;
  }
  return ppu.dataLatch;
}

void writeRegister(uint16_t address, uint8_t value) {
  ppu.dataLatch = value;
  switch (address & 7) {
    case 0:
      // The classic handler's own NMI never fires: its VBlank flag stays 0.
      writeControl(value);
      break;
    case 1:
      writeMask(value);
      break;
    case 3:
      writeOamAddress(value);
      break;
    case 4:
      writeOamData(value);
      break;
    case 5:
      writeScroll(value);
      break;
    case 6:
      writeAddress(value);
      break;
    case 7:
      writeData(value);
      break;
    default:
      break;
  }
}

}  // namespace

void installTimingPpu() {
  dotPpu.powerUp = [] { state = TimingPpu{}; };
  dotPpu.reset = [] {};
  dotPpu.runTo = runTo;
  dotPpu.readRegister = readRegister;
  dotPpu.writeRegister = writeRegister;
  // A level, not a pulse: reading $2002 drops it, and setting bit 7 of $2000 during VBlank raises
  // it.
  dotPpu.nmiLine = [] { return state.vblank && (ppu.control & 0x80) != 0; };
  dotPpu.nextEvent = [] { return nextEventDot(state.dots) * ticksPerDot; };
  dotPpu.takeFrameEnd = [] {
    const bool ended = state.frameEnded;
    state.frameEnded = false;
    return ended;
  };
  dotPpu.scanline = [] { return static_cast<int>(state.dots % dotsPerFrame / dotsPerLine); };
  dotPpu.dot = [] { return static_cast<int>(state.dots % dotsPerLine); };
}
