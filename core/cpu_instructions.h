// The 6502 instruction set, written once over a logging policy. The plain
// interpreter instantiates it with PlainCpu, whose hooks vanish at compile
// time; the logging interpreter instantiates it with the CPU log's policy.
// The debugger runs either through a run loop of its own that checks every
// instruction boundary, so the plain loop never tests anything per instruction.
//
// A policy provides:
//   static constexpr bool logging;
//   static void markInstruction(uint16_t start, int operandBytes, bool immediate);
//   static void markData(uint32_t effectiveAddress, uint16_t flags);
//   static void markTarget(uint16_t target, uint16_t flag);
//   static constexpr bool observing;  // then also, after each data access:
//   static void noteRead(uint16_t address, uint8_t value);
//   static void noteWrite(uint16_t address, uint8_t value);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/cpu.h"
#include "core/cpu_access.h"
#include "core/cpu_alu.h"
#include "core/cpu_opcodes.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"

namespace cpu6502 {

// Log flags, one bit each.
enum LogFlag : uint16_t {
  opcodeByte = 0x0001,
  operandByte = 0x0002,
  immediateByte = 0x0004,
  readAbsolute = 0x0008,
  readAbsoluteX = 0x0010,
  readAbsoluteY = 0x0020,
  readIndirectX = 0x0040,
  readIndirectY = 0x0080,
  writeAbsolute = 0x0100,
  writeAbsoluteX = 0x0200,
  writeAbsoluteY = 0x0400,
  writeIndirectX = 0x0800,
  writeIndirectY = 0x1000,
  indirectJumpTarget = 0x2000,
  jumpTarget = 0x4000,
  branchTarget = 0x8000,
};

// The data flags an instruction leaves on the byte at its effective address.
constexpr uint16_t dataLogFlags(OpcodeInfo info) {
  uint16_t read = 0, write = 0;
  switch (info.mode) {
    case Mode::absolute:
      read = readAbsolute, write = writeAbsolute;
      break;
    case Mode::absoluteX:
      read = readAbsoluteX, write = writeAbsoluteX;
      break;
    case Mode::absoluteY:
      read = readAbsoluteY, write = writeAbsoluteY;
      break;
    case Mode::indirectX:
      read = readIndirectX, write = writeIndirectX;
      break;
    case Mode::indirectY:
      read = readIndirectY, write = writeIndirectY;
      break;
    default:
      return 0;
  }
  switch (accessOf(info.op)) {
    case Access::read:
      return read;
    case Access::write:
      return write;
    case Access::readModifyWrite:
      return read | write;
    case Access::none:
      return 0;
  }
  return 0;
}

// ---- memory paths that bypass the bus ----

inline uint8_t* internalRam() { return machine.readPages[0]; }

inline uint16_t pageWord(uint16_t address) {
  return static_cast<uint16_t>(pageRead(address) | pageRead(static_cast<uint16_t>(address + 1))
                                                       << 8);
}

inline void push(uint8_t value) {
  CpuRegisters& r = machine.cpu;
  internalRam()[0x100 + r.s] = value;
  r.s = static_cast<uint8_t>(r.s - 1);
}

inline uint8_t pull() {
  CpuRegisters& r = machine.cpu;
  r.s = static_cast<uint8_t>(r.s + 1);
  return internalRam()[0x100 + r.s];
}

// The address whose data an instruction in `mode` reads or writes, formed as
// `execute` forms it (the indexed sums unwrapped), from its bytes, the index
// registers and the internal RAM that holds zero-page pointers; without
// making any access. Immediate, implied and the control modes have none.
inline std::optional<uint32_t> dataAddress(Mode mode, const uint8_t* code, uint8_t x, uint8_t y,
                                           const uint8_t* ram) {
  const uint32_t word = code[1] | code[2] << 8;
  switch (mode) {
    case Mode::zeroPage:
      return code[1];
    case Mode::zeroPageX:
      return static_cast<uint8_t>(code[1] + x);
    case Mode::zeroPageY:
      return static_cast<uint8_t>(code[1] + y);
    case Mode::absolute:
      return word;
    case Mode::absoluteX:
      return word + x;
    case Mode::absoluteY:
      return word + y;
    case Mode::indirectX: {
      const uint8_t pointer = static_cast<uint8_t>(code[1] + x);
      return ram[pointer] | ram[static_cast<uint8_t>(pointer + 1)] << 8;
    }
    case Mode::indirectY:
      return (ram[code[1]] | ram[static_cast<uint8_t>(code[1] + 1)] << 8) + y;
    default:
      return std::nullopt;
  }
}

// ---- one instruction ----

// A jam stops the CPU where it is: the rest of the budget passes with the
// instruction never ending, interrupts find nothing to enter, and only a
// reset starts the CPU again.
template <class Log>
unsigned executeJam(uint16_t start, const uint8_t*) {
  if constexpr (Log::logging) Log::markInstruction(start, 0, false);
  machine.badOpcodeAddress = start;
  machine.cpuJammed = true;
  machine.cycleCount =
      machine.cycleCount < machine.cycleTarget ? machine.cycleTarget : machine.cycleCount + 2;
  machine.cpu.pc = start;
  return start;
}

// `start` is the instruction's address (pc), `code` its bytes as the page
// tables show them: the opcode and the operand bytes that follow. Returns
// the pc the instruction left, after any interrupt its bus access took.
template <class Log, int opcode>
unsigned execute(uint16_t start, const uint8_t* code) {
  constexpr OpcodeInfo info = opcodeTable[opcode];
  constexpr Op op = info.op;
  constexpr Mode mode = info.mode;
  constexpr Access access = accessOf(op);
  constexpr uint32_t cycles = baseCycles(info);
  constexpr int length = lengthOf(mode);

  CpuRegisters& r = machine.cpu;
  const uint16_t next = static_cast<uint16_t>(start + length);
  const auto operandWord = [code] { return static_cast<uint16_t>(code[1] | code[2] << 8); };

  if constexpr (Log::logging)
    Log::markInstruction(start, op == Op::brk ? 0 : length - 1, mode == Mode::immediate);
  // The last undocumented opcode executed stays on record for the user.
  if constexpr (!info.documented) machine.badOpcodeAddress = start;

  if constexpr (hasDataAccess(info)) {
    // Form the effective address; the sum of the indexed modes stays unwrapped.
    uint32_t address;
    uint16_t base = 0;
    bool pageCrossed = false;
    if constexpr (mode == Mode::immediate) {
      address = static_cast<uint16_t>(start + 1);
    } else if constexpr (mode == Mode::zeroPage) {
      address = code[1];
    } else if constexpr (mode == Mode::zeroPageX) {
      address = static_cast<uint8_t>(code[1] + r.x);
    } else if constexpr (mode == Mode::zeroPageY) {
      address = static_cast<uint8_t>(code[1] + r.y);
    } else if constexpr (mode == Mode::absolute) {
      address = operandWord();
    } else if constexpr (mode == Mode::absoluteX || mode == Mode::absoluteY) {
      base = operandWord();
      address = base + uint32_t{mode == Mode::absoluteX ? r.x : r.y};
      pageCrossed = ((address ^ base) & 0xFF00) != 0;
    } else if constexpr (mode == Mode::indirectX) {
      const uint8_t pointer = static_cast<uint8_t>(code[1] + r.x);
      const uint8_t* ram = internalRam();
      address = ram[pointer] | ram[static_cast<uint8_t>(pointer + 1)] << 8;
    } else {
      static_assert(mode == Mode::indirectY);
      const uint8_t pointer = code[1];
      const uint8_t* ram = internalRam();
      base = static_cast<uint16_t>(ram[pointer] | ram[static_cast<uint8_t>(pointer + 1)] << 8);
      address = base + uint32_t{r.y};
      pageCrossed = ((address ^ base) & 0xFF00) != 0;
    }
    UnstableStore unstable{};
    if constexpr (isUnstableStore(op)) {
      unstable = unstableStore<op>(r, base, mode == Mode::absoluteX ? r.x : r.y);
      address = unstable.address;
    }
    machine.effectiveAddress = address;
    if constexpr (pageCrossingCosts(info))
      machine.cycleCount += cycles + pageCrossed;
    else
      machine.cycleCount += cycles;
    r.pc = next;
    if constexpr (Log::logging && dataLogFlags(info) != 0)
      Log::markData(address, dataLogFlags(info));

    const uint16_t busAddress = static_cast<uint16_t>(address);
    if constexpr (mode == Mode::immediate) {
      // The operand byte itself, unless it lies where registers answer reads.
      readOperation<op>(r, static_cast<uint16_t>(busAddress - 0x2000) >= 0x4000
                               ? code[1]
                               : busReadRegister(busAddress));
    } else if constexpr (access == Access::read) {
      const uint8_t value = cpuRead(busAddress);
      if constexpr (Log::observing) Log::noteRead(busAddress, value);
      readOperation<op>(r, value);
    } else if constexpr (isUnstableStore(op)) {
      cpuWrite(unstable.value, busAddress);
      if constexpr (Log::observing) Log::noteWrite(busAddress, unstable.value);
    } else if constexpr (access == Access::write) {
      const uint8_t value = storeValue<op>(r);
      cpuWrite(value, busAddress);
      if constexpr (Log::observing) Log::noteWrite(busAddress, value);
    } else {
      const uint8_t value = cpuRead(busAddress);
      if constexpr (Log::observing) Log::noteRead(busAddress, value);
      cpuWrite(value, busAddress);
      const uint8_t result = modifyOperation<op>(r, value);
      cpuWrite(result, busAddress);
      if constexpr (Log::observing) Log::noteWrite(busAddress, result);
    }
  } else if constexpr (access == Access::readModifyWrite) {
    machine.cycleCount += cycles;
    r.pc = next;
    r.a = modifyOperation<op>(r, r.a);
  } else if constexpr (isBranch(op)) {
    if (branchTaken<op>(r)) {
      const uint16_t target = static_cast<uint16_t>(next + static_cast<int8_t>(code[1]));
      machine.effectiveAddress = target;
      machine.cycleCount += ((target ^ next) & 0xFF00) ? 4 : 3;
      r.pc = target;
      if constexpr (Log::logging) Log::markTarget(target, branchTarget);
    } else {
      machine.cycleCount += 2;
      r.pc = next;
    }
  } else if constexpr (op == Op::jmp) {
    machine.cycleCount += cycles;
    uint16_t target = operandWord();
    if constexpr (mode == Mode::indirect) {
      const uint16_t highAddress =
          static_cast<uint16_t>((target & 0xFF00) | ((target + 1) & 0x00FF));
      target = static_cast<uint16_t>(pageRead(target) | pageRead(highAddress) << 8);
    }
    machine.effectiveAddress = target;
    r.pc = target;
    if constexpr (Log::logging)
      Log::markTarget(target, mode == Mode::indirect ? indirectJumpTarget : jumpTarget);
  } else if constexpr (op == Op::jsr) {
    machine.cycleCount += cycles;
    const uint16_t target = operandWord();
    const uint16_t last = static_cast<uint16_t>(start + 2);
    push(static_cast<uint8_t>(last >> 8));
    push(static_cast<uint8_t>(last));
    machine.effectiveAddress = target;
    r.pc = target;
  } else if constexpr (op == Op::rts) {
    machine.cycleCount += cycles;
    const uint8_t low = pull();
    const uint8_t high = pull();
    r.pc = static_cast<uint16_t>((low | high << 8) + 1);
  } else if constexpr (op == Op::rti) {
    machine.cycleCount += cycles;
    setStatus(r, pull());
    const uint8_t low = pull();
    const uint8_t high = pull();
    r.pc = static_cast<uint16_t>(low | high << 8);
  } else if constexpr (op == Op::brk) {
    machine.cycleCount += cycles;
    const uint16_t returnAddress = static_cast<uint16_t>(start + 2);
    push(static_cast<uint8_t>(returnAddress >> 8));
    push(static_cast<uint8_t>(returnAddress));
    push(statusOf(r, true));
    r.interruptDisable = 0x04;
    r.pc = pageWord(0xFFFE);
  } else if constexpr (op == Op::pha) {
    machine.cycleCount += cycles;
    r.pc = next;
    push(r.a);
  } else if constexpr (op == Op::php) {
    machine.cycleCount += cycles;
    r.pc = next;
    push(statusOf(r, true));
  } else if constexpr (op == Op::pla) {
    machine.cycleCount += cycles;
    r.pc = next;
    r.a = pull();
    setNegativeZero(r, r.a);
  } else if constexpr (op == Op::plp) {
    machine.cycleCount += cycles;
    r.pc = next;
    setStatus(r, pull());
  } else {
    machine.cycleCount += cycles;
    r.pc = next;
    impliedOperation<op>(r);
  }
  return r.pc;
}

using Handler = unsigned (*)(uint16_t start, const uint8_t* code);

// The jams share one handler.
template <class Log, int opcode>
constexpr Handler handlerFor() {
  if constexpr (opcodeTable[opcode].op == Op::jam)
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

// The bytes of the instruction at `pc` as the page tables show them. Within
// a 2 KB window they are read in place; an instruction that runs into the
// next window is copied to `spare` byte by byte.
inline const uint8_t* instructionBytes(unsigned pc, uint8_t* spare) {
  const std::size_t offset = pc & 0x7FFu;
  if (offset > 0x7FD) [[unlikely]] {
    for (unsigned i = 0; i < 3; ++i) spare[i] = pageRead(static_cast<uint16_t>(pc + i));
    return spare;
  }
  return machine.readPages[pc >> 11] + offset;
}

template <class Log>
inline void executeAt(uint16_t pc, uint8_t opcode) {
  uint8_t spare[3];
  dispatchTable<Log>[opcode](pc, instructionBytes(pc, spare));
}

template <class Log>
inline void runUntilTarget(uint32_t cycles) {
  // Nothing an instruction does moves the target.
  const uint32_t target = machine.cycleTarget += cycles;
  uint8_t spare[3];
  unsigned pc = machine.cpu.pc;
  while (machine.cycleCount < target) {
    const uint8_t* code = instructionBytes(pc, spare);
    pc = dispatchTable<Log>[code[0]](static_cast<uint16_t>(pc), code);
  }
}

// The run loop of frames that only the machine's observers watch: as plain
// as runUntilTarget, but an observer's stop (which lowers
// observedCycleLimit) ends it after the instruction that asked. Returns
// whether it stopped; the rest of the budget stays in the target.
template <class Log>
inline bool runUntilTargetObserved(uint32_t cycles) {
  const uint32_t target = machine.cycleTarget += cycles;
  observedCycleLimit = target;
  uint8_t spare[3];
  unsigned pc = machine.cpu.pc;
  while (machine.cycleCount < observedCycleLimit) {
    const uint8_t* code = instructionBytes(pc, spare);
    pc = dispatchTable<Log>[code[0]](static_cast<uint16_t>(pc), code);
  }
  return observedCycleLimit != target;
}

// The run loop of the debugger: asks `stopBefore` at every instruction
// boundary and leaves the loop there, before the instruction, when it says
// so. Returns whether it stopped; the rest of the budget stays in the target,
// so a later call with no cycles carries on where this one stopped.
template <class Log, bool (*stopBefore)(uint16_t pc)>
inline bool runUntilTargetWatched(uint32_t cycles) {
  const uint32_t target = machine.cycleTarget += cycles;
  uint8_t spare[3];
  unsigned pc = machine.cpu.pc;
  while (machine.cycleCount < target) {
    if (stopBefore(static_cast<uint16_t>(pc))) return true;
    // Whoever was asked may have moved the program counter.
    pc = machine.cpu.pc;
    const uint8_t* code = instructionBytes(pc, spare);
    pc = dispatchTable<Log>[code[0]](static_cast<uint16_t>(pc), code);
  }
  return false;
}

}  // namespace cpu6502
