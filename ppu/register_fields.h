// The PPU's registers and latches decoded into the texts the register view
// shows: "True" / "False" for every yes/no field.
#pragma once

#include <string>

#include "ppu/ppu_state.h"

struct RegisterFields {
  // $2000
  std::string nmiOnVblank;        // bit 7
  std::string spriteSize;         // bit 5: "8x16" / "8x8"
  std::string backgroundTileset;  // bit 4: "1" / "0"
  std::string spriteTileset;      // bit 3: "1" / "0"
  std::string addressIncrease;    // bit 2: "32" / "1"
  std::string nameTable;          // bits 0-1
  // $2001
  std::string colourIntensity;     // "B", "G", "R" for bits 7, 6, 5, "_" when clear
  std::string spritesVisible;      // bit 4
  std::string backgroundVisible;   // bit 3
  std::string spriteClipping;      // bit 2 clear: the leftmost 8 pixels hide sprites
  std::string backgroundClipping;  // bit 1 clear
  std::string monochrome;          // bit 0
  // $2002
  std::string inVblank;
  std::string spriteZeroHit;
  std::string spriteOverflow;
  // the rest
  std::string oamAddress;   // hexadecimal, no leading zero
  std::string writeToggle;  // the $2005/$2006 write that comes next: "First" / "Second"
  std::string addresses;    // temporary / current VRAM address, four hex digits each
};

RegisterFields decodeRegisters(const PpuState& state);
