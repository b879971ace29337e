// The exact machine's bus: every call is one CPU cycle with its one access.
// RAM and ROM are reached inline through the page tables; the register
// space, the events at a cycle's end and the DMA unit are out of line.
#pragma once

#include <cstdint>

#include "core/exact_machine.h"
#include "core/machine_state.h"
#include "core/memory_changes.h"

// The access alone, with its side effects: reads of $2000-$7FFF, writes of
// $2000 and up.
uint8_t exactReadRegisterSpace(uint16_t address);
void exactWriteRegisterSpace(uint16_t address, uint8_t value);
// Everything due at the end of the cycle under way.
void exactEvents();
// The board's clock caught up with the CPU and its time moved on to the
// next frame, as the classic frame's end does.
void endExactBoardFrame();
// The DMC's sample reader in the exact machine: asks the DMA unit for the
// byte at `address` and returns it.
uint8_t exactDmcRequest(void* context, uint16_t address);
// The transfers that wait for a read cycle run first: the CPU is halted on
// its read of `address`, which it repeats while it waits.
void runDma(uint16_t address);

[[gnu::always_inline]] inline uint8_t exactAccessRead(uint16_t address) {
  if (address < 0x2000 || address >= 0x8000)
    return exactMachine.dataBus = machine.readPages[address >> 11][address & 0x7FF];
  return exactReadRegisterSpace(address);
}

[[gnu::always_inline]] inline void exactAccessWrite(uint16_t address, uint8_t value) {
  noteMemoryChanged();
  exactMachine.dataBus = value;
  if (address < 0x2000)
    machine.writePages[address >> 11][address & 0x7FF] = value;
  else
    exactWriteRegisterSpace(address, value);
}

[[gnu::always_inline]] inline void endCycle() {
  ExactMachine& m = exactMachine;
  if (m.cycle >= m.nextEvent) [[unlikely]]
    exactEvents();
  ++m.cycle;
}

// A read when the cycle has events due at its end or a DMA waits to halt it.
uint8_t exactReadAtEvent(uint16_t address);

// One comparison a cycle: RAM and ROM, which move no event, need no second
// look at the cycle's end.
[[gnu::always_inline]] inline uint8_t exactRead(uint16_t address) {
  ExactMachine& m = exactMachine;
  if (m.cycle >= m.nextEvent) [[unlikely]]
    return exactReadAtEvent(address);
  if (address < 0x2000 || address >= 0x8000) {
    const uint8_t value = m.dataBus = machine.readPages[address >> 11][address & 0x7FF];
    ++m.cycle;
    return value;
  }
  const uint8_t value = exactReadRegisterSpace(address);
  endCycle();
  return value;
}

[[gnu::always_inline]] inline void exactWrite(uint16_t address, uint8_t value) {
  exactAccessWrite(address, value);
  endCycle();
}
