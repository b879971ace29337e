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

// The CPU's section of a state file: P (N V D I Z C only), A, X, Y, S, PC low, PC high.
constexpr int cpuSectionBytes = 7;
void saveCpuSection(uint8_t (&bytes)[cpuSectionBytes]);
void loadCpuSection(const uint8_t (&bytes)[cpuSectionBytes]);
uint8_t dmcFetch(void* context, uint16_t address);
