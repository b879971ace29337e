#include "core/exact_wait_loops.h"

#include <algorithm>

#include "cart/board_lines.h"
#include "core/cpu_wait_loops.h"
#include "core/exact_machine.h"
#include "core/machine_state.h"

using cpu6502::IdleCounter;
using cpu6502::IdleLoop;

void skipExactIdleTurnsAfter(uint16_t branch) {
  ExactMachine& m = exactMachine;
  CpuRegisters& cpu = machine.cpu;
  // An interrupt seen, or one the next poll will see, and the end of the
  // picture, which the frame loop takes at the next instruction, come first.
  const bool irqAsserted = (m.irqSources != 0 || boardLines.irqLine) && !cpu.interruptDisable;
  if (m.dmaPending || m.pollNmi || m.pollIrq || m.nmiPending || irqAsserted || m.frameEnded ||
      m.cycle >= m.nextEvent)
    return;
  cpu6502::LocalRegisters r{cpu.a,  cpu.x,        cpu.y,       cpu.s,
                            cpu.pc, cpu.negative, cpu.notZero, cpu.carry};
  if (!cpu6502::isIdleLoop(cpu6502::lastKnownIdleLoop(), r, branch) &&
      !cpu6502::findIdleLoop(r, branch))
    return;
  const IdleLoop& k = cpu6502::lastKnownIdleLoop();
  if (!k.exactSafe) return;
  // The cycles before the one at whose end the next event falls.
  const auto left = static_cast<uint32_t>(std::min<uint64_t>(m.nextEvent - m.cycle, 1u << 30));
  if (k.counter == IdleCounter::none) {
    m.cycle += left / k.turnCycles * k.turnCycles;
    return;
  }
  uint8_t& count = k.counter == IdleCounter::x ? cpu.x : cpu.y;
  const uint32_t turns = cpu6502::countingTurns(k, count, left);
  m.cycle += uint64_t{turns} * k.turnCycles;
  count = static_cast<uint8_t>(count + static_cast<int>(turns) * k.step);
  if (k.flagsFollowCounter) cpu.negative = cpu.notZero = count;
}
