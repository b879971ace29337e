// Placeholder until the 6502 lands.
#include "core/cpu.h"
void runCpuCycles(uint32_t) {}
void executeOpcode(uint8_t) {}
void enterNmi() {}
void enterIrq() {}
void resetCpu() {}
uint8_t composeStatus(bool) { return 0; }
void decomposeStatus(uint8_t) {}
uint8_t dmcFetch(void*, uint16_t) { return 0; }
