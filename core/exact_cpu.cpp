#include "core/exact_cpu.h"

#include <array>
#include <utility>

#include "cart/board_lines.h"
#include "core/cpu.h"
#include "core/cpu_alu.h"
#include "core/cpu_instructions.h"
#include "core/cpu_log.h"
#include "core/cpu_run.h"
#include "core/debugger.h"
#include "core/exact_bus.h"
#include "core/exact_machine.h"
#include "core/exact_wait_loops.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"

namespace {

using cpu6502::Access;
using cpu6502::Mode;
using cpu6502::Op;
using cpu6502::OpcodeInfo;

// The plain run: every logging and observing hook is compiled away, and wait
// loops run to the next event in one step.
struct Unlogged {
  static constexpr bool logging = false;
  static constexpr bool observing = false;
  static constexpr bool skipsWaitLoops = true;
  static void markInstruction(uint16_t, int, bool) {}
  static void markData(uint32_t, uint16_t) {}
  static void markTarget(uint16_t, uint16_t) {}
};

// The watched run without the log: the machine's observers hear every data access.
struct Observed : Unlogged {
  static constexpr bool observing = true;
  static constexpr bool skipsWaitLoops = false;
};

// The data accesses of an instruction, as its observers hear of them.
template <class Log>
[[gnu::always_inline]] inline uint8_t dataRead(uint16_t address) {
  const uint8_t value = exactRead(address);
  if constexpr (Log::observing) noteCpuRead(address, value);
  return value;
}

template <class Log>
[[gnu::always_inline]] inline void dataWrite(uint16_t address, uint8_t value) {
  exactWrite(address, value);
  if constexpr (Log::observing) noteCpuWrite(address, value);
}

CpuRegisters& cpu() { return machine.cpu; }

[[gnu::always_inline]] inline uint8_t fetch() { return exactRead(cpu().pc++); }

[[gnu::always_inline]] inline void dummyRead(uint16_t address) { exactRead(address); }

// What the CPU will do after this instruction: the state of its interrupt
// inputs at the end of the cycle before the instruction's last.
[[gnu::always_inline]] inline void poll() {
  ExactMachine& m = exactMachine;
  m.pollNmi = m.nmiPending;
  m.pollIrq = (m.irqSources != 0 || boardLines.irqLine) && cpu().interruptDisable == 0;
}

[[gnu::always_inline]] inline void push(uint8_t value) {
  CpuRegisters& r = cpu();
  exactWrite(static_cast<uint16_t>(0x100 | r.s), value);
  r.s = static_cast<uint8_t>(r.s - 1);
}

[[gnu::always_inline]] inline uint8_t pull() {
  CpuRegisters& r = cpu();
  r.s = static_cast<uint8_t>(r.s + 1);
  return exactRead(static_cast<uint16_t>(0x100 | r.s));
}

[[gnu::always_inline]] inline void dummyStackRead() {
  dummyRead(static_cast<uint16_t>(0x100 | cpu().s));
}

// The cycles that form the address of a data access, up to the access. The
// indexed modes read the address before the carry into the high byte is
// added: reads only when the carry happens, writes and read-modify-writes
// always. Returns the sum unwrapped, as the code and data log keeps it.
template <Mode mode, bool alwaysFixed>
inline uint32_t formAddress() {
  CpuRegisters& r = cpu();
  if constexpr (mode == Mode::zeroPage) {
    return fetch();
  } else if constexpr (mode == Mode::zeroPageX || mode == Mode::zeroPageY) {
    const uint8_t base = fetch();
    dummyRead(base);
    return static_cast<uint8_t>(base + (mode == Mode::zeroPageX ? r.x : r.y));
  } else if constexpr (mode == Mode::absolute) {
    const uint8_t low = fetch();
    return low | fetch() << 8;
  } else if constexpr (mode == Mode::absoluteX || mode == Mode::absoluteY ||
                       mode == Mode::indirectY) {
    uint32_t base;
    if constexpr (mode == Mode::indirectY) {
      const uint8_t pointer = fetch();
      const uint8_t low = exactRead(pointer);
      base = low | exactRead(static_cast<uint8_t>(pointer + 1)) << 8;
    } else {
      const uint8_t low = fetch();
      base = low | fetch() << 8;
    }
    const uint32_t sum = base + (mode == Mode::absoluteX ? r.x : r.y);
    if (alwaysFixed || ((sum ^ base) & 0xFF00))
      dummyRead(static_cast<uint16_t>((base & 0xFF00) | (sum & 0xFF)));
    return sum;
  } else {
    static_assert(mode == Mode::indirectX);
    const uint8_t pointer = fetch();
    dummyRead(pointer);
    const uint8_t at = static_cast<uint8_t>(pointer + r.x);
    const uint8_t low = exactRead(at);
    return low | exactRead(static_cast<uint8_t>(at + 1)) << 8;
  }
}

template <class Log>
inline uint16_t dataAddress(OpcodeInfo info, uint32_t sum) {
  machine.effectiveAddress = sum;
  if constexpr (Log::logging) {
    if (cpu6502::dataLogFlags(info) != 0) Log::markData(sum, cpu6502::dataLogFlags(info));
  }
  return static_cast<uint16_t>(sum);
}

// The interrupt sequence, of BRK (whose opcode and padding byte are fetched
// by then) or of IRQ and NMI: the return address and P pushed, I set, the
// vector read. An NMI seen by the time P is pushed takes the vector.
void interruptSequence(bool brk) {
  ExactMachine& m = exactMachine;
  CpuRegisters& r = cpu();
  push(static_cast<uint8_t>(r.pc >> 8));
  push(static_cast<uint8_t>(r.pc));
  const bool nmi = m.nmiPending;
  push(composeStatus(brk));
  uint16_t vector = 0xFFFE;
  if (nmi) {
    m.nmiPending = false;
    vector = 0xFFFA;
  } else if (!brk) {
    m.irqSources &= static_cast<uint8_t>(~irqLatched);
  }
  r.interruptDisable = 0x04;
  const uint8_t low = exactRead(vector);
  r.pc = static_cast<uint16_t>(low | exactRead(static_cast<uint16_t>(vector + 1)) << 8);
  // The first instruction of the handler always runs.
  m.pollNmi = false;
  m.pollIrq = false;
  if (nmi)
    noteMachineEvent(MachineEvent::nmi, r.pc);
  else if (!brk)
    noteMachineEvent(MachineEvent::irq, r.pc);
}

void takeInterrupt() {
  const uint16_t pc = cpu().pc;
  dummyRead(pc);  // the opcode fetch, thrown away
  dummyRead(pc);
  interruptSequence(false);
}

// A jam stops the CPU where it is; only a reset starts it again.
template <class Log>
void executeJam(uint16_t start) {
  if constexpr (Log::logging) Log::markInstruction(start, 0, false);
  machine.badOpcodeAddress = start;
  machine.cpuJammed = true;
  dummyRead(cpu().pc);
  cpu().pc = start;
}

// SHA, SHX, SHY and TAS: the dummy read before the carry, then the store
// whose value and, on a carry, whose address the base's high byte shapes.
template <class Log, Op op, Mode mode>
void unstableStore(OpcodeInfo info) {
  CpuRegisters& r = cpu();
  uint16_t base;
  if constexpr (mode == Mode::indirectY) {
    const uint8_t pointer = fetch();
    const uint8_t low = exactRead(pointer);
    base = static_cast<uint16_t>(low | exactRead(static_cast<uint8_t>(pointer + 1)) << 8);
  } else {
    const uint8_t low = fetch();
    base = static_cast<uint16_t>(low | fetch() << 8);
  }
  const uint8_t index = mode == Mode::absoluteX ? r.x : r.y;
  dummyRead(static_cast<uint16_t>((base & 0xFF00) | ((base + index) & 0xFF)));
  const cpu6502::UnstableStore store = cpu6502::unstableStore<op>(r, base, index);
  dataAddress<Log>(info, static_cast<uint32_t>(base) + index);
  poll();
  dataWrite<Log>(store.address, store.value);
}

template <class Log, int opcode>
void execute(uint16_t start) {
  constexpr OpcodeInfo info = cpu6502::opcodeTable[opcode];
  constexpr Op op = info.op;
  constexpr Mode mode = info.mode;
  constexpr Access access = cpu6502::accessOf(op);
  constexpr int length = cpu6502::lengthOf(mode);
  CpuRegisters& r = cpu();

  if constexpr (Log::logging)
    Log::markInstruction(start, op == Op::brk ? 0 : length - 1, mode == Mode::immediate);
  if constexpr (Log::observing) observedInstructionStart = start;
  // The last undocumented opcode executed stays on record for the user.
  if constexpr (!info.documented) machine.badOpcodeAddress = start;

  if constexpr (access == Access::read && mode == Mode::implied) {
    poll();
    dummyRead(r.pc);
  } else if constexpr (access == Access::read && mode == Mode::immediate) {
    poll();
    cpu6502::readOperation<op>(r, fetch());
  } else if constexpr (access == Access::read) {
    const uint16_t address = dataAddress<Log>(info, formAddress<mode, false>());
    poll();
    cpu6502::readOperation<op>(r, dataRead<Log>(address));
  } else if constexpr (cpu6502::isUnstableStore(op)) {
    unstableStore<Log, op, mode>(info);
  } else if constexpr (access == Access::write) {
    const uint16_t address = dataAddress<Log>(info, formAddress<mode, true>());
    poll();
    dataWrite<Log>(address, cpu6502::storeValue<op>(r));
  } else if constexpr (access == Access::readModifyWrite && mode == Mode::accumulator) {
    poll();
    dummyRead(r.pc);
    r.a = cpu6502::modifyOperation<op>(r, r.a);
  } else if constexpr (access == Access::readModifyWrite) {
    const uint16_t address = dataAddress<Log>(info, formAddress<mode, true>());
    const uint8_t value = dataRead<Log>(address);
    exactWrite(address, value);
    poll();
    dataWrite<Log>(address, cpu6502::modifyOperation<op>(r, value));
  } else if constexpr (cpu6502::isBranch(op)) {
    poll();
    const auto offset = static_cast<int8_t>(fetch());
    if (!cpu6502::branchTaken<op>(r)) return;
    dummyRead(r.pc);
    const auto target = static_cast<uint16_t>(r.pc + offset);
    machine.effectiveAddress = target;
    if ((target ^ r.pc) & 0xFF00) {
      // Only a branch into another page looks at the interrupts again.
      poll();
      dummyRead(static_cast<uint16_t>((r.pc & 0xFF00) | (target & 0xFF)));
    }
    r.pc = target;
    if constexpr (Log::logging) Log::markTarget(target, cpu6502::branchTarget);
    if constexpr (Log::skipsWaitLoops)
      if (target <= start) skipExactIdleTurns(start);
  } else if constexpr (op == Op::jmp && mode == Mode::absolute) {
    const uint8_t low = fetch();
    poll();
    const auto target = static_cast<uint16_t>(low | fetch() << 8);
    machine.effectiveAddress = target;
    r.pc = target;
    if constexpr (Log::logging) Log::markTarget(target, cpu6502::jumpTarget);
    if constexpr (Log::skipsWaitLoops)
      if (target <= start) skipExactIdleTurns(start);
  } else if constexpr (op == Op::jmp) {
    const uint8_t low = fetch();
    const auto pointer = static_cast<uint16_t>(low | fetch() << 8);
    const uint8_t targetLow = exactRead(pointer);
    poll();
    // The pointer's high byte comes from the same page.
    const auto target = static_cast<uint16_t>(
        targetLow | exactRead(static_cast<uint16_t>((pointer & 0xFF00) | ((pointer + 1) & 0xFF)))
                        << 8);
    machine.effectiveAddress = target;
    r.pc = target;
    if constexpr (Log::logging) Log::markTarget(target, cpu6502::indirectJumpTarget);
  } else if constexpr (op == Op::jsr) {
    const uint8_t low = fetch();
    dummyStackRead();
    push(static_cast<uint8_t>(r.pc >> 8));
    push(static_cast<uint8_t>(r.pc));
    poll();
    const auto target = static_cast<uint16_t>(low | exactRead(r.pc) << 8);
    machine.effectiveAddress = target;
    r.pc = target;
  } else if constexpr (op == Op::rts) {
    dummyRead(r.pc);
    dummyStackRead();
    const uint8_t low = pull();
    const auto back = static_cast<uint16_t>(low | pull() << 8);
    poll();
    dummyRead(back);
    r.pc = static_cast<uint16_t>(back + 1);
  } else if constexpr (op == Op::rti) {
    dummyRead(r.pc);
    dummyStackRead();
    decomposeStatus(pull());
    const uint8_t low = pull();
    poll();
    r.pc = static_cast<uint16_t>(low | pull() << 8);
  } else if constexpr (op == Op::brk) {
    fetch();
    interruptSequence(true);
  } else if constexpr (op == Op::pha || op == Op::php) {
    dummyRead(r.pc);
    poll();
    push(op == Op::pha ? r.a : composeStatus(true));
  } else if constexpr (op == Op::pla || op == Op::plp) {
    dummyRead(r.pc);
    dummyStackRead();
    poll();
    const uint8_t value = pull();
    if constexpr (op == Op::pla) {
      r.a = value;
      cpu6502::setNegativeZero(r, value);
    } else {
      decomposeStatus(value);
    }
  } else {
    poll();
    dummyRead(r.pc);
    cpu6502::impliedOperation<op>(r);
  }
}

using Handler = void (*)(uint16_t start);

template <class Log, int opcode>
constexpr Handler handlerFor() {
  if constexpr (cpu6502::opcodeTable[opcode].op == Op::jam)
    return &executeJam<Log>;
  else
    return &execute<Log, opcode>;
}

template <class Log, std::size_t... opcodes>
constexpr std::array<Handler, 256> makeDispatchTable(std::index_sequence<opcodes...>) {
  return {{handlerFor<Log, static_cast<int>(opcodes)>()...}};
}

template <class Log>
inline constexpr std::array<Handler, 256> dispatchTable =
    makeDispatchTable<Log>(std::make_index_sequence<256>());

// A jammed CPU reads on and on; the PPU and APU run as ever.
void jammedCycle() { dummyRead(0xFFFF); }

template <class Log, bool watched>
bool runInstructions() {
  ExactMachine& m = exactMachine;
  CpuRegisters& r = cpu();
  while (!m.frameEnded) {
    // A jammed CPU takes no interrupt.
    if ((m.pollNmi || m.pollIrq) && !machine.cpuJammed) takeInterrupt();
    if (machine.cpuJammed) [[unlikely]] {
      jammedCycle();
      continue;
    }
    if constexpr (watched) {
      machine.cycleCount = static_cast<uint32_t>(m.cycle - m.frameStart);
      if (watchedStopBefore(r.pc)) return true;
    }
    const uint16_t start = r.pc;
    const uint8_t opcode = fetch();
    dispatchTable<Log>[opcode](start);
  }
  return false;
}

// The reset sequence: the interrupt sequence with its writes turned into reads.
void resetSequence() {
  ExactMachine& m = exactMachine;
  CpuRegisters& r = cpu();
  dummyRead(r.pc);
  dummyRead(r.pc);
  for (int i = 0; i < 3; ++i) {
    dummyStackRead();
    r.s = static_cast<uint8_t>(r.s - 1);
  }
  r.interruptDisable = 0x04;
  const uint8_t low = exactRead(0xFFFC);
  r.pc = static_cast<uint16_t>(low | exactRead(0xFFFD) << 8);
  m.pollNmi = false;
  m.pollIrq = false;
}

}  // namespace

void runExactCpu() {
  if (cpuLogActive)
    runInstructions<LoggingCpu, false>();
  else
    runInstructions<Unlogged, false>();
}

bool runExactCpuWatched() {
  if (cpuLogActive) return runInstructions<LoggingCpu, true>();
  return runInstructions<Observed, true>();
}

void exactCpuPowerUp() {
  // P = $34: only I set (the classic CPU leaves Z set).
  machine.cpu.notZero = 1;
  exactCpuReset();
}

void exactCpuReset() {
  machine.cpuJammed = false;
  resetSequence();
}
