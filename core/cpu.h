// The console's 6502 (NMOS, no decimal arithmetic).
#pragma once

#include <cstdint>

void runCpuCycles(uint32_t cycles);
void executeOpcode(uint8_t opcode);
void enterNmi();
void enterIrq();
void resetCpu();
uint8_t composeStatus(bool breakBit);
void decomposeStatus(uint8_t status);
uint8_t dmcFetch(void* context, uint16_t address);
