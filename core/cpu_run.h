// The logging interpreter's run loop, chosen by runCpuCycles while the CPU log is active.
#pragma once

#include <cstdint>

void runCpuCyclesLogged(uint32_t cycles);
