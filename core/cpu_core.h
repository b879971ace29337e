// What the classic interpreter runs instructions on: the registers and the
// cycle count, reached through references (the machine's own record in every
// run loop, a copy when a wait loop is tried on one turn), and the target.
#pragma once

#include <cstdint>

#include "core/cpu_alu.h"
#include "core/machine_state.h"

namespace cpu6502 {

struct CpuCore {
  CpuRegisters& r;
  uint32_t& cycles;  // cycleCount
  uint32_t target;   // cycleTarget: nothing an instruction does moves it
};

CPU6502_INLINE CpuCore machineCore() {
  return CpuCore{machine.cpu, machine.cycleCount, machine.cycleTarget};
}

}  // namespace cpu6502
