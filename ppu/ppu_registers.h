// The PPU as the CPU sees it: the register handlers at $2000-$2007, sprite DMA
// and the PPU's own address space behind $2007.
#pragma once

#include <cstdint>

#include "ppu/ppu_state.h"

// CPU-side register handlers ($2000-$2007).
void writeControl(uint8_t value);
void writeMask(uint8_t value);
void writeOamAddress(uint8_t value);
void writeOamData(uint8_t value);
void writeScroll(uint8_t value);
void writeAddress(uint8_t value);
void writeData(uint8_t value);
// Inline: the CPU reads it in place, polling loops read it all the time.
[[gnu::always_inline]] inline void readStatus() {
  ppu.dataLatch = static_cast<uint8_t>(ppu.spriteOverflow | ppu.spriteZeroHit | ppu.vblankFlag |
                                       (ppu.dataLatch & 0x1F));
  ppu.writeToggle = 0;
  ppu.vblankFlag = 0;
}
void readOamData();
void readData();

// What a read of the register at `address` ($2000-$3FFF) would return, without
// acting: no flag cleared, no latch, buffer or address changed.
uint8_t peekPpuRegister(uint16_t address);
// The byte of the PPU's address space at `address` (wrapped to $0000-$3FFF),
// as a $2007 read would reach it.
uint8_t peekPpuMemory(uint16_t address);
// Changes that byte; pattern pages of CHR ROM and palette bytes included.
void pokePpuMemory(uint16_t address, uint8_t value);

void spriteDma(uint8_t page);
uint8_t vramRead();
void vramWrite(uint8_t value);
void resetPpu();
