// The CPU's ways into its address space, inlined into the interpreters: RAM
// and ROM through the page tables with one indexed access, everything else
// through the register paths of the bus.
#pragma once

#include <cstdint>

#include "core/machine_state.h"
#include "core/memory_changes.h"

// $2000-$5FFF: PPU registers, APU, pads and the open-bus area.
uint8_t busReadRegister(uint16_t address);
// $2000-$4017: PPU registers, sprite DMA, APU and the pad strobe.
void busWriteRegister(uint8_t value, uint16_t address);

// A byte as the page tables show it, without any register side effect.
[[gnu::always_inline]] inline uint8_t pageRead(uint16_t address) {
  return machine.readPages[address >> 11][address & 0x7FF];
}

inline uint8_t cpuRead(uint16_t address) {
  if (static_cast<uint16_t>(address - 0x2000) >= 0x4000) return pageRead(address);
  return busReadRegister(address);
}

inline void cpuWrite(uint8_t value, uint16_t address) {
  noteMemoryChanged();
  if (address < 0x2000) {
    machine.writePages[address >> 11][address & 0x7FF] = value;
  } else if (address >= 0x4018) {
    const uintptr_t page = address >> 12;
    machine.writeHandlers[page](page, address & 0xFFF, value);
  } else {
    busWriteRegister(value, address);
  }
}
