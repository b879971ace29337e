// The PPU's registers, latches, sprite and palette RAM and its page tables.
#pragma once

#include <cstdint>

struct PpuState {
  uint8_t writeToggle = 0;
  uint8_t readBuffer = 0;
  uint16_t tempAddress = 0;
  uint16_t vramAddress = 0;
  uint8_t vblankFlag = 0;      // 0x80 or 0
  uint8_t spriteZeroHit = 0;   // 0x40 or 0
  uint8_t spriteOverflow = 0;  // 0x20 or 0
  uint8_t fineX = 0;
  uint8_t control = 0;
  uint8_t mask = 0;
  uint8_t dataLatch = 0;
  uint8_t oamAddress = 0;
  uint8_t spriteRam[256] = {};
  uint8_t paletteRam[32] = {};
  uint8_t* chrPages[16] = {};
  uint8_t* chrWritePages[16] = {};
  uint8_t* nameTablePages[4] = {};
  // Set by whatever writes sprite or palette memory; the renderer, which
  // keeps what it built from them, looks at them again when it finds these
  // set (and at the first line of every frame in any case), then clears them.
  bool spriteRamChanged = true;
  bool paletteChanged = true;
};

extern PpuState ppu;

inline bool renderingEnabled() { return (ppu.mask & 0x18) != 0; }

// The PPU's sections of a state file.
constexpr int ppuRegisterSectionBytes = 10;  // control, mask, OAM address, latches, toggle, fine X
void savePpuRegisters(uint8_t (&bytes)[ppuRegisterSectionBytes]);
void loadPpuRegisters(const uint8_t (&bytes)[ppuRegisterSectionBytes]);
void loadPalette(const uint8_t (&bytes)[sizeof PpuState::paletteRam]);
