// Wait loops. A loop that only reads memory (no register, no write, no
// stack) and comes back to its head with every register and flag as it left
// it repeats exactly until the budget ends: nothing but the CPU's own writes
// and register accesses can change what it reads before then, and the frame
// loop's interrupts, DMA and mapper hooks come only between budgets. The plain
// interpreter runs the whole turns of such a loop that end by the target in
// one step.
//
// The last loop found is kept with its registers, the cycles of a turn and
// every byte its turn read (its code included, which a patch or the companion
// editor may change); finding it again costs a few comparisons made in place.
// Any other backward jump is tried by running one turn of it on a copy.
#pragma once

#include <cstdint>

#include "core/cpu_access.h"
#include "core/cpu_core.h"

namespace cpu6502 {

// The longest turn tried, in instructions, and the longest loop in bytes.
constexpr int idleTurnInstructions = 8;
constexpr uint16_t idleLoopBytes = 16;

struct IdleLoop {
  struct ByteRead {
    uint16_t address;
    uint8_t value;
  };
  uint32_t head = 0x10000;  // none
  uint16_t branch = 0;      // the jump back to the head
  unsigned a = 0, x = 0, y = 0, s = 0, negative = 0, notZero = 0, carry = 0;
  uint8_t overflow = 0, decimal = 0, interruptDisable = 0;
  uint32_t turnCycles = 0;
  int readCount = 0;
  ByteRead reads[idleTurnInstructions * 6] = {};
};

extern IdleLoop knownIdleLoop;
// A loop head that failed the trial twice in a row and is not tried again
// until another loop is; 0x10000 while there is none.
extern uint32_t idleLoopRefused;

// Runs one turn of the loop at r.pc on a copy: the cycles of a turn when it is
// a wait loop (then kept in knownIdleLoop), else 0. Out of line, and given a
// copy, so the run loop's registers stay in host registers.
uint32_t tryIdleLoop(LocalRegisters r, uint16_t branch);

CPU6502_INLINE bool isKnownIdleLoop(const LocalRegisters& r, uint16_t branch) {
  const IdleLoop& k = knownIdleLoop;
  if (k.head != r.pc || k.branch != branch || k.a != r.a || k.x != r.x || k.y != r.y ||
      k.s != r.s || k.negative != r.negative || k.notZero != r.notZero || k.carry != r.carry ||
      k.overflow != r.overflow || k.decimal != r.decimal ||
      k.interruptDisable != r.interruptDisable)
    return false;
  for (int i = 0; i < k.readCount; ++i)
    if (pageRead(k.reads[i].address) != k.reads[i].value) return false;
  return true;
}

// After a jump or taken branch from `branch` back to the head at c.r.pc.
template <class Log>
CPU6502_INLINE void afterBackwardJump(CpuCore& c, uint16_t branch) {
  if constexpr (Log::skipsWaitLoops) {
    if (static_cast<uint16_t>(branch - c.r.pc) >= idleLoopBytes || c.cycles >= c.target) return;
    uint32_t turn;
    if (isKnownIdleLoop(c.r, branch))
      turn = knownIdleLoop.turnCycles;
    else if (c.r.pc == idleLoopRefused || !(turn = tryIdleLoop(c.r, branch)))
      return;
    c.cycles += (c.target - c.cycles) / turn * turn;
  }
}

}  // namespace cpu6502
