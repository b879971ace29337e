#include "core/cpu.h"

#include "core/bus.h"
#include "core/cpu_instructions.h"
#include "core/cpu_log.h"
#include "core/cpu_run.h"
#include "core/debugger.h"
#include "core/frame_scheduler.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/memory_changes.h"

namespace {

// The plain interpreter: every logging hook is compiled away, wait loops run
// to the end of the budget in one step, and the effective address, which
// only the log and the debugger read, is not kept.
struct PlainCpu {
  static constexpr bool logging = false;
  static constexpr bool observing = false;
  static constexpr bool skipsWaitLoops = true;
  static constexpr bool keepsEffectiveAddress = false;
  static void markInstruction(uint16_t, int, bool) {}
  static void markData(uint32_t, uint16_t) {}
  static void markTarget(uint16_t, uint16_t) {}
};

// The same, one instruction at a time: for single steps.
struct SteppedCpu : PlainCpu {
  static constexpr bool skipsWaitLoops = false;
  static constexpr bool keepsEffectiveAddress = true;
};

// The interpreters of watched frames, which tell the machine's observers of
// the data accesses: of writes alone while no observer watches reads (a wait
// loop, which only reads, still runs to the end of the budget in one step),
// or of both.
struct ObservedWritesCpu : PlainCpu {
  static constexpr bool observing = true;
  static constexpr bool observesReads = false;
};

struct ObservedCpu : SteppedCpu {
  static constexpr bool observing = true;
  static constexpr bool observesReads = true;
};

// Whether the entry was made: a jammed CPU takes no interrupt.
bool interruptEntry(uint16_t vector) {
  if (machine.cpuJammed) return false;
  CpuRegisters& r = machine.cpu;
  cpu6502::push(r, static_cast<uint8_t>(r.pc >> 8));
  cpu6502::push(r, static_cast<uint8_t>(r.pc));
  cpu6502::push(r, composeStatus(false));
  r.interruptDisable = 0x04;
  r.pc = cpu6502::pageWord(vector);
  machine.cycleCount += 7;
  return true;
}

// Observers that never stop the machine: the plain frame runs the observing
// interpreter (a stop asked for anyway takes effect when the frame ends).
void runCpuCyclesObserved(uint32_t cycles) {
  if (readsObserved)
    cpu6502::runUntilTarget<ObservedCpu>(cycles);
  else
    cpu6502::runUntilTarget<ObservedWritesCpu>(cycles);
  if (observerStopAsked()) takeObserverStop();
}

}  // namespace

void runCpuCycles(uint32_t cycles) {
  if (cpuLogActive) {
    runCpuCyclesLogged(cycles);
    return;
  }
  if (cpuObserved) {
    runCpuCyclesObserved(cycles);
    return;
  }
  cpu6502::runUntilTarget<PlainCpu>(cycles);
}

bool watchedStopBefore(uint16_t pc) {
  return cpuObserversStopBefore(pc) || (debugWatching && debuggerStopsBefore(pc));
}

bool runCpuCyclesWatched(uint32_t cycles) {
  if (cpuLogActive) return runCpuCyclesLoggedWatched(cycles);
  return cpu6502::runUntilTargetWatched<ObservedCpu, watchedStopBefore>(cycles);
}

void executeOpcode(uint8_t opcode) { cpu6502::executeAt<SteppedCpu>(opcode); }

void enterNmi() {
  if (interruptEntry(0xFFFA)) noteMachineEvent(MachineEvent::nmi, machine.cpu.pc);
}

void enterIrq() {
  if (interruptEntry(0xFFFE)) noteMachineEvent(MachineEvent::irq, machine.cpu.pc);
}

void resetCpu() {
  CpuRegisters& r = machine.cpu;
  machine.cycleCount = 0;
  machine.cycleTarget = 0;
  machine.effectiveAddress = 0;
  machine.cpuJammed = false;
  noteMemoryChanged();
  // A frame the debugger stopped in cannot go on after a reset.
  forgetStoppedFrame();
  r.interruptDisable = 0x04;
  r.s = static_cast<uint8_t>(r.s - 3);
  r.pc = cpu6502::pageWord(0xFFFC);
}

uint8_t composeStatus(bool breakBit) { return cpu6502::statusOf(machine.cpu, breakBit); }

void decomposeStatus(uint8_t status) { cpu6502::setStatus(machine.cpu, status); }

void saveCpuSection(uint8_t (&bytes)[cpuSectionBytes]) {
  const CpuRegisters& r = machine.cpu;
  // The stored status has neither the break bit nor the always-set bit 5.
  bytes[0] = static_cast<uint8_t>(composeStatus(false) & ~0x20);
  bytes[1] = r.a;
  bytes[2] = r.x;
  bytes[3] = r.y;
  bytes[4] = r.s;
  bytes[5] = static_cast<uint8_t>(r.pc);
  bytes[6] = static_cast<uint8_t>(r.pc >> 8);
}

void loadCpuSection(const uint8_t (&bytes)[cpuSectionBytes]) {
  CpuRegisters& r = machine.cpu;
  decomposeStatus(bytes[0]);
  r.a = bytes[1];
  r.x = bytes[2];
  r.y = bytes[3];
  r.s = bytes[4];
  r.pc = static_cast<uint16_t>(bytes[5] | bytes[6] << 8);
  // A jam at pc stops the CPU again when it runs.
  machine.cpuJammed = false;
  noteMemoryChanged();
}

uint8_t dmcFetch(void*, uint16_t address) {
  machine.cycleCount += 4;
  const uint8_t value = busRead(address);
  noteMachineEvent(MachineEvent::dmcRead, address, value);
  return value;
}
