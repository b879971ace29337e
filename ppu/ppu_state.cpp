/*
 * Defines the single PPU state and converts its registers to and from the fixed ten-byte section
 * of a state file. Saving and loading must keep the same byte order.
 */
#include "ppu/ppu_state.h"

#include <cstddef>

PpuState ppu;

void savePpuRegisters(uint8_t (&bytes)[ppuRegisterSectionBytes]) {
  bytes[0] = ppu.control;
  bytes[1] = ppu.mask;
  bytes[2] = ppu.oamAddress;
  bytes[3] = static_cast<uint8_t>(ppu.tempAddress);
  bytes[4] = static_cast<uint8_t>(ppu.tempAddress >> 8);
  bytes[5] = static_cast<uint8_t>(ppu.vramAddress);
  bytes[6] = static_cast<uint8_t>(ppu.vramAddress >> 8);
  bytes[7] = ppu.readBuffer;
  bytes[8] = ppu.dataLatch;
  // Toggle and fine X share a byte: toggle 1 with fine X 5 gives 0x0D.
  bytes[9] = static_cast<uint8_t>((ppu.writeToggle << 3) | (ppu.fineX & 7));
}

void loadPpuRegisters(const uint8_t (&bytes)[ppuRegisterSectionBytes]) {
  ppu.control = bytes[0];
  ppu.mask = bytes[1];
  ppu.oamAddress = bytes[2];
  // The address latches are 15 bits wide.
  ppu.tempAddress = static_cast<uint16_t>((bytes[3] | bytes[4] << 8) & 0x7FFF);
  ppu.vramAddress = static_cast<uint16_t>((bytes[5] | bytes[6] << 8) & 0x7FFF);
  ppu.readBuffer = bytes[7];
  ppu.dataLatch = bytes[8];
  // Masking keeps the toggle at 0 or 1 and fine X within 0-7, whatever the byte holds.
  ppu.writeToggle = (bytes[9] >> 3) & 1;
  ppu.fineX = bytes[9] & 7;
}

void loadPalette(const uint8_t (&bytes)[sizeof PpuState::paletteRam]) {
  // Palette RAM holds six bits per entry.
  for (std::size_t i = 0; i < sizeof ppu.paletteRam; ++i) ppu.paletteRam[i] = bytes[i] & 0x3F;
  // Without this the renderer could go on using colours built from the old palette.
  ppu.paletteChanged = true;
}
