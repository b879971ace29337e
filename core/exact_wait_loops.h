// Wait loops in the exact machine: the whole turns of a loop that only reads
// RAM and ROM (see core/cpu_wait_loops.h) that end before the machine's next
// event run in one step. Nothing outside the CPU can see them before then:
// the PPU, the APU, the board and DMA only act at events, and the CPU takes
// no interrupt it has not already polled.
#pragma once

#include <cstdint>

#include "core/cpu_wait_loops.h"
#include "core/machine_state.h"

void skipExactIdleTurnsAfter(uint16_t branch);

// After a jump or taken branch from `branch` back to the head at pc. A loop
// found unfit here (it polls the PPU status, say) or refused fails in place.
inline void skipExactIdleTurns(uint16_t branch) {
  const cpu6502::IdleLoop& k = cpu6502::lastKnownIdleLoop();
  const uint16_t pc = machine.cpu.pc;
  if (static_cast<uint16_t>(branch - pc) >= cpu6502::idleLoopBytes ||
      (k.head == pc && k.branch == branch && !k.exactSafe) ||
      cpu6502::refusedIdleLoops[cpu6502::refusedIdleLoopSlot(pc)] == pc)
    return;
  skipExactIdleTurnsAfter(branch);
}
