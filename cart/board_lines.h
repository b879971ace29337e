// What a board does beyond the plug-in's fixed tables, as the machine sees it:
// a CPU-cycle clock, a listener on the PPU's address bus and an IRQ level.
// The plug-in's optional extension export fills these in when its board asks
// for them; without it they stay empty and cost the machine nothing.
#pragma once

#include <cstdint>

struct BoardLines {
  // Runs the board `cycles` CPU cycles on and returns how many more may pass
  // before it must be called again (its next interrupt or sound event).
  // Null when the board does not count CPU cycles.
  uint32_t (*cpuClock)(uint32_t cycles) = nullptr;
  // Every address the PPU puts on its bus, in the exact timing model. Null
  // when the board does not listen.
  void (*ppuAddress)(uint16_t address) = nullptr;
  // The board's IRQ output while it is asserted; the exact CPU samples it
  // every cycle together with the sound unit's.
  bool irqLine = false;
  // The scanline renderer's extra fetch reports the board asked for
  // (fetchPalette, fetchSpriteRows of cart/plugin_extension.h).
  uint32_t fetchReports = 0;
  // Classic model: the PPU address of each $2007 access, before it, for a
  // board whose latches the PPU's bus sets (fetchDataAccesses).
  void (*ppuDataAddress)(uint16_t address) = nullptr;
};

extern BoardLines boardLines;
