// Placeholder until the PPU registers land.
#include "ppu/ppu_state.h"
PpuState ppu;
void writeControl(uint8_t) {}
void writeMask(uint8_t) {}
void writeOamAddress(uint8_t) {}
void writeOamData(uint8_t) {}
void writeScroll(uint8_t) {}
void writeAddress(uint8_t) {}
void writeData(uint8_t) {}
void readStatus() {}
void readOamData() {}
void readData() {}
void spriteDma(uint8_t) {}
uint8_t vramRead() { return 0; }
void vramWrite(uint8_t) {}
void resetPpu() {}
