// The dot PPU's registers as the CPU sees them at $2000-$2007, with the
// timing the hardware gives them: the $2002 race with the VBlank flag, the
// delayed $2006 copy, the increments of $2007 while rendering, OAM access
// while rendering, and the open bus that decays bit by bit.
#pragma once

#include <cstdint>

uint8_t readDotRegister(uint16_t address);
void writeDotRegister(uint16_t address, uint8_t value);
// The delayed copy of t into v from the second $2006 write.
void applyAddressCopy();
// Drives all of the open bus: power-up and reset.
void refreshOpenBus();
// The open bus's refresh ticks were loaded: look at every bit again.
void recheckOpenBus();
