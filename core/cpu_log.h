// The code and data map of the PRG ROM collected while the game runs.
#pragma once

#include <cstdint>

extern bool cpuLogActive;

void startCpuLog();
void stopCpuLog();
void executeOpcodeLogged(uint8_t opcode);
