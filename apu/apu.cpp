// Placeholder until the APU lands.
#include "apu/apu.h"
void apuWriteRegister(int32_t, uint16_t, uint8_t) {}
uint8_t apuReadStatus(int32_t) { return 0; }
void apuRunUntil(int32_t) {}
void apuEndFrame(int32_t) {}
int32_t earliestIrq() { return 0x40000000; }
int initApu() { return 0; }
void apuReset(bool, int) {}
void sampleBufferEndFrame(int32_t) {}
