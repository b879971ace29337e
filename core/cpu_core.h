// The registers and the cycle count as the classic interpreter's run loops
// keep them while instructions run: in locals, which the compiler keeps in
// host registers, written back to `machine` only around what can see them.
#pragma once

#include <cstdint>

#include "core/cpu_alu.h"
#include "core/machine_state.h"

namespace cpu6502 {

// The registers as the run loops keep them: the busy ones wide enough to
// live in a host register of their own, the seldom used flags left in the
// machine's record, so the busy ones have the host registers to themselves.
struct LocalRegisters {
  unsigned a, x, y, s, pc;
  unsigned negative, notZero, carry;
  uint8_t& overflow = machine.cpu.overflow;
  uint8_t& decimal = machine.cpu.decimal;
  uint8_t& interruptDisable = machine.cpu.interruptDisable;
};

struct CpuCore {
  LocalRegisters r;
  uint32_t cycles;  // cycleCount
  uint32_t target;  // cycleTarget: nothing an instruction does moves it
};

CPU6502_INLINE void loadCore(CpuCore& c) {
  const CpuRegisters& m = machine.cpu;
  c.r.a = m.a;
  c.r.x = m.x;
  c.r.y = m.y;
  c.r.s = m.s;
  c.r.pc = m.pc;
  c.r.negative = m.negative;
  c.r.notZero = m.notZero;
  c.r.carry = m.carry;
  c.cycles = machine.cycleCount;
  c.target = machine.cycleTarget;
}

CPU6502_INLINE CpuCore loadCore() {
  CpuCore c;
  loadCore(c);
  return c;
}

CPU6502_INLINE void storeCore(const CpuCore& c) {
  CpuRegisters& m = machine.cpu;
  m.a = static_cast<uint8_t>(c.r.a);
  m.x = static_cast<uint8_t>(c.r.x);
  m.y = static_cast<uint8_t>(c.r.y);
  m.s = static_cast<uint8_t>(c.r.s);
  m.pc = static_cast<uint16_t>(c.r.pc);
  m.negative = static_cast<uint8_t>(c.r.negative);
  m.notZero = static_cast<uint8_t>(c.r.notZero);
  m.carry = static_cast<uint8_t>(c.r.carry);
  machine.cycleCount = c.cycles;
}

}  // namespace cpu6502
