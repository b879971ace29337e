// The MMC3's way of counting lines, which its relatives share: the line hooks
// that clock the counter (0 in the pre-render line, L + 1 after visible line
// L; each once, and only while the PPU renders), and one clock of it.
#pragma once

#include <cstdint>

struct LineHookClock {
  static constexpr uintptr_t noLine = ~uintptr_t{0};
  uintptr_t lastLine = noLine;  // between frames a vertical-blank line, never 0

  bool clocks(uintptr_t line, uintptr_t mask) {
    const bool clocking = line <= 240 && line != lastLine && (mask & 0x18);
    lastLine = line;
    return clocking;
  }
};

// Reloads the counter from the latch when it is 0 or a reload was asked for,
// else counts it down; true when it stands at 0 afterwards.
inline bool clockLineCounter(uint8_t& counter, uint8_t latch, bool& reload) {
  if (counter == 0 || reload) {
    counter = latch;
    reload = false;
  } else {
    --counter;
  }
  return counter == 0;
}
