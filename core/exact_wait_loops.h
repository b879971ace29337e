// Wait loops in the exact machine: the whole turns of a loop that only reads
// RAM and ROM (see core/cpu_wait_loops.h) that end before the machine's next
// event run in one step. Nothing outside the CPU can see them before then:
// the PPU, the APU, the board and DMA only act at events, and the CPU takes
// no interrupt it has not already polled.
#pragma once

#include <cstdint>

// After a jump or taken branch from `branch` back to the head at pc.
void skipExactIdleTurns(uint16_t branch);
