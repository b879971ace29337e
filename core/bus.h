// Every CPU data access and its meaning, the default page handlers, the page
// tables and the machine resets.
#pragma once

#include <cstdint>

uint8_t busRead(uint16_t address);
void busWrite(uint8_t value, uint16_t address);
// What busRead would return, without acting: no PPU or APU flag cleared, no
// pad read advanced; a cartridge's registers at $4018-$5FFF, which only its
// board could read without side effects, read as the open bus.
uint8_t busPeek(uint16_t address);

uintptr_t defaultRead(uintptr_t page, uintptr_t offset);
void defaultWrite(uintptr_t page, uintptr_t offset, uintptr_t value);

void buildOpenBusTable();
void initPageTables();

// The pads' serial port: a read of pad 0 or 1 ($4016, $4017) and the strobe.
uint8_t padSerialRead(int pad);
void padStrobe(uint8_t value);

void hardReset();
void softReset();
