// The PPU's own address bus in the dot PPU: what a fetch reads, and the
// board that hears every address put on the bus.
#pragma once

#include <cstdint>

#include "cart/board_lines.h"
#include "core/machine_observers.h"
#include "ppu/ppu_state.h"

// The tick of the dot whose access is being announced.
extern uint64_t dotBusTick;

inline void announceAddress(uint64_t tick, uint16_t address) {
  if (boardLines.ppuAddress) {
    dotBusTick = tick;
    boardLines.ppuAddress(address & 0x3FFF);
  }
}

// Whether the debugger watches the rendering fetches; it is then told of
// each one, with the dot of the current line it falls on.
inline bool fetchesNoted() { return (observedEvents & eventBit(MachineEvent::ppuFetch)) != 0; }
void noteFetch(unsigned dot, uint16_t address, uint8_t value);

inline uint8_t readPattern(unsigned address) {
  return ppu.chrPages[(address >> 10) & 7][address & 0x3FF];
}

inline uint8_t readNameTable(unsigned address) {
  return ppu.nameTablePages[(address >> 10) & 3][address & 0x3FF];
}

// The fetch addresses of the tile at v.
inline uint16_t nameAddress(uint16_t v) { return static_cast<uint16_t>(0x2000 | (v & 0x0FFF)); }
inline uint16_t attributeAddress(uint16_t v) {
  return static_cast<uint16_t>(0x23C0 | (v & 0x0C00) | ((v >> 4) & 0x38) | ((v >> 2) & 0x07));
}
inline unsigned attributeShiftOf(uint16_t v) { return ((v >> 4) & 4) | (v & 2); }
