// The PPU as the CPU sees it at $2000-$3FFF and $4014, and the PPU's own
// address space behind $2007.
#include "ppu/ppu_registers.h"

#include <cstring>

#include "cart/board_lines.h"
#include "core/cpu.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"

namespace {

inline uint16_t addressIncrement() { return (ppu.control & 0x04) ? 32 : 1; }

// $3F10/$3F14/$3F18/$3F1C are the same bytes as $3F00/$3F04/$3F08/$3F0C.
inline unsigned paletteIndex(unsigned address) {
  return (address & 3) ? (address & 0x1F) : (address & 0x0F);
}

inline uint8_t paletteMask() { return (ppu.mask & 0x01) ? 0x30 : 0x3F; }

// The address register has 15 bits; a step past $7FFF wraps to 0.
void stepVramAddress() {
  ppu.vramAddress = static_cast<uint16_t>((ppu.vramAddress + addressIncrement()) & 0x7FFF);
}

}  // namespace

void writeControl(uint8_t value) {
  // Enabling the NMI while VBlank is already flagged interrupts at once.
  if (ppu.vblankFlag && !(ppu.control & 0x80) && (value & 0x80)) enterNmi();
  ppu.control = value;
  ppu.tempAddress = static_cast<uint16_t>((ppu.tempAddress & 0xF3FF) | ((value & 3) << 10));
}

void writeMask(uint8_t value) { ppu.mask = value; }

void writeOamAddress(uint8_t value) { ppu.oamAddress = value; }

void writeOamData(uint8_t value) {
  ppu.spriteRam[ppu.oamAddress++] = value;
  ppu.spriteRamChanged = true;
}

void writeScroll(uint8_t value) {
  if (ppu.writeToggle == 0) {
    ppu.fineX = value & 7;
    ppu.tempAddress = static_cast<uint16_t>((ppu.tempAddress & 0xFFE0) | (value >> 3));
    ppu.writeToggle = 1;
  } else {
    ppu.tempAddress = static_cast<uint16_t>((ppu.tempAddress & 0x0C1F) | ((value & 7) << 12) |
                                            ((value & 0xF8) << 2));
    ppu.writeToggle = 0;
  }
}

void writeAddress(uint8_t value) {
  if (ppu.writeToggle == 0) {
    ppu.tempAddress = static_cast<uint16_t>(((value & 0x3F) << 8) | (ppu.tempAddress & 0xFF));
    ppu.writeToggle = 1;
  } else {
    ppu.tempAddress = static_cast<uint16_t>((ppu.tempAddress & 0xFF00) | value);
    ppu.vramAddress = ppu.tempAddress;
    ppu.writeToggle = 0;
  }
}

void writeData(uint8_t value) {
  noteMachineEvent(MachineEvent::ppuWrite, ppu.vramAddress & 0x3FFF, value);
  if (boardLines.ppuDataAddress) boardLines.ppuDataAddress(ppu.vramAddress & 0x3FFF);
  vramWrite(value);
  stepVramAddress();
}

void readOamData() {
  uint8_t value = ppu.spriteRam[ppu.oamAddress];
  // Attribute bytes have no bits 2-4.
  if ((ppu.oamAddress & 3) == 2) value &= 0xE3;
  ppu.dataLatch = value;
}

void readData() {
  if (boardLines.ppuDataAddress) boardLines.ppuDataAddress(ppu.vramAddress & 0x3FFF);
  ppu.dataLatch = ppu.readBuffer;
  bool palette = (ppu.vramAddress & 0x3FFF) >= 0x3F00;
  ppu.readBuffer = vramRead();
  // Palette bytes arrive at once; everything else is one read behind.
  if (palette) ppu.dataLatch = ppu.readBuffer;
  noteMachineEvent(MachineEvent::ppuRead, ppu.vramAddress & 0x3FFF, ppu.readBuffer);
  stepVramAddress();
}

uint8_t peekPpuRegister(uint16_t address) {
  switch (address & 7) {
    case 2:
      return static_cast<uint8_t>(ppu.spriteOverflow | ppu.spriteZeroHit | ppu.vblankFlag |
                                  (ppu.dataLatch & 0x1F));
    case 4: {
      const uint8_t value = ppu.spriteRam[ppu.oamAddress];
      return (ppu.oamAddress & 3) == 2 ? value & 0xE3 : value;
    }
    case 7: {
      const unsigned a = ppu.vramAddress & 0x3FFF;
      return a >= 0x3F00 ? peekPpuMemory(static_cast<uint16_t>(a)) : ppu.readBuffer;
    }
    default:
      return ppu.dataLatch;
  }
}

uint8_t peekPpuMemory(uint16_t address) {
  const unsigned a = address & 0x3FFF;
  if (a < 0x2000) return ppu.chrPages[a >> 10] ? ppu.chrPages[a >> 10][a & 0x3FF] : 0;
  if (a < 0x3F00)
    return ppu.nameTablePages[(a >> 10) & 3] ? ppu.nameTablePages[(a >> 10) & 3][a & 0x3FF] : 0;
  return static_cast<uint8_t>(ppu.paletteRam[paletteIndex(a)] & paletteMask());
}

void pokePpuMemory(uint16_t address, uint8_t value) {
  const unsigned a = address & 0x3FFF;
  if (a < 0x2000) {
    if (ppu.chrPages[a >> 10]) ppu.chrPages[a >> 10][a & 0x3FF] = value;
  } else if (a < 0x3F00) {
    if (ppu.nameTablePages[(a >> 10) & 3]) ppu.nameTablePages[(a >> 10) & 3][a & 0x3FF] = value;
  } else {
    ppu.paletteRam[paletteIndex(a)] = value & 0x3F;
    ppu.paletteChanged = true;
  }
}

uint8_t vramRead() {
  unsigned a = ppu.vramAddress & 0x3FFF;
  if (a < 0x2000) return ppu.chrPages[a >> 10][a & 0x3FF];
  if (a < 0x3F00) return ppu.nameTablePages[(a >> 10) & 3][a & 0x3FF];
  return static_cast<uint8_t>(ppu.paletteRam[paletteIndex(a)] & paletteMask());
}

void vramWrite(uint8_t value) {
  unsigned a = ppu.vramAddress & 0x3FFF;
  if (a < 0x2000) {
    // Pattern writes land where the pattern page shows: the CHR RAM bank a
    // board mapped there (CHR ROM takes none of them).
    if (ppu.chrWritePages[a >> 10]) ppu.chrWritePages[a >> 10][a & 0x3FF] = value;
  } else if (a < 0x3F00) {
    ppu.nameTablePages[(a >> 10) & 3][a & 0x3FF] = value;
  } else {
    ppu.paletteRam[paletteIndex(a)] = value & 0x3F;
    ppu.paletteChanged = true;
  }
}

void spriteDma(uint8_t page) {
  // A 256-byte page never straddles a 2 KB window.
  const uint8_t* source = machine.readPages[page >> 3] + ((page & 7) << 8);
  for (int i = 0; i < 256; ++i) ppu.spriteRam[ppu.oamAddress++] = source[i];
  ppu.spriteRamChanged = true;
  // The 512 cycles the copy takes are added by the $4014 write of the bus.
}

void resetPpu() {
  ppu.writeToggle = 0;
  ppu.readBuffer = 0;
  ppu.tempAddress = 0;
  ppu.vramAddress = 0;
  ppu.vblankFlag = 0;
  ppu.spriteZeroHit = 0;
  ppu.spriteOverflow = 0;
  ppu.fineX = 0;
  ppu.control = 0;
  ppu.mask = 0;
  ppu.dataLatch = 0;
  ppu.oamAddress = 0;
  std::memset(ppu.spriteRam, 0, sizeof ppu.spriteRam);
  std::memset(ppu.paletteRam, 0, sizeof ppu.paletteRam);
  ppu.spriteRamChanged = true;
  ppu.paletteChanged = true;
  if (memoryAreas.chrRam) {
    std::memset(memoryAreas.chrRam, 0, memoryAreas.chrRamBytes);
    for (int k = 0; k < 16; ++k) {
      ppu.chrPages[k] = memoryAreas.chrRam + k * 1024;
      ppu.chrWritePages[k] = memoryAreas.chrRam + k * 1024;
    }
  }
  if (memoryAreas.nameTables) {
    std::memset(memoryAreas.nameTables, 0, 4096);
    // The cartridge's mirroring stays; a page nothing has set yet gets its
    // own screen instead of staying unmapped.
    for (int i = 0; i < 4; ++i)
      if (!ppu.nameTablePages[i]) ppu.nameTablePages[i] = memoryAreas.nameTables + i * 1024;
  }
}
