// The 6502 instruction set of the classic machine, written once over a
// policy. The plain interpreter instantiates it with PlainCpu, whose hooks
// vanish at compile time; the logging interpreter with the CPU log's policy.
// The debugger runs either through a run loop of its own that checks every
// instruction boundary, so the plain loop never tests anything per instruction.
//
// While instructions run, the registers and the cycle count live in a CpuCore
// of the run loop, which the compiler keeps in host registers; they are
// written back to `machine` only around what can see them: bus accesses that
// reach registers or the plug-in (and through them interrupt entries, DMA and
// the APU's clock), and the end of the loop. Everything the loop calls is out
// of line, with the registers written back before and read again after, and
// everything else inlined by force: what the compiler makes of the loop then
// depends on this code alone. (Left to its own choices it gave the registers
// other host registers with unrelated changes elsewhere, and the loop lost a
// third of its speed.)
//
// A policy provides:
//   static constexpr bool logging;
//   static constexpr bool skipsWaitLoops;  // see core/cpu_wait_loops.h
//   static constexpr bool keepsEffectiveAddress;  // in machine.effectiveAddress
//   static void markInstruction(uint16_t start, int operandBytes, bool immediate);
//   static void markData(uint32_t effectiveAddress, uint16_t flags);
//   static void markTarget(uint16_t target, uint16_t flag);
//   static constexpr bool observing;  // writes go to the machine's observers
//   static constexpr bool observesReads;  // with observing: reads too
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "core/bus.h"
#include "core/cpu.h"
#include "core/cpu_access.h"
#include "core/cpu_alu.h"
#include "core/cpu_core.h"
#include "core/cpu_opcodes.h"
#include "core/cpu_wait_loops.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/memory_changes.h"
#include "ppu/ppu_registers.h"

namespace cpu6502 {

// Log flags, one bit each.
enum LogFlag : uint16_t {
  // The flags can be ORed together for one byte, and they use up all sixteen bits of the type.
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
  // The mode proposes one flag for reading and one for writing, then the kind of access picks. INC
  // abs,X keeps both, 0x0010 | 0x0200 = 0x0210.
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
      // Zero-page and immediate accesses give 0, and execute then leaves out its markData call
      // altogether.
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

// ---- memory paths ----

CPU6502_INLINE uint8_t* internalRam() { return machine.readPages[0]; }

CPU6502_INLINE uint16_t pageWord(uint16_t address) {
  return static_cast<uint16_t>(pageRead(address) | pageRead(static_cast<uint16_t>(address + 1))
                                                       << 8);
}

template <class Registers>
CPU6502_INLINE void push(Registers& r, uint8_t value) {
  noteMemoryChanged();
  internalRam()[0x100 + r.s] = value;
  r.s = static_cast<uint8_t>(r.s - 1);
}

template <class Registers>
CPU6502_INLINE uint8_t pull(Registers& r) {
  r.s = static_cast<uint8_t>(r.s + 1);
  return internalRam()[0x100 + r.s];
}

// Whether a read of `address` reaches a register handler rather than memory.
[[gnu::always_inline]] constexpr bool isRegisterAddress(uint16_t address) {
  return static_cast<uint16_t>(address - 0x2000) < 0x4000;
}

// A data read. RAM and ROM through the page tables; the PPU status, which no
// CPU register or clock can see, in place; every other register with the
// machine brought up to date around it. (Writing all the registers back and
// reading them again, rather than the cycle count alone, leaves the compiler
// free to keep them in host registers that calls do not preserve.)
CPU6502_INLINE uint8_t read(CpuCore& c, uint16_t address) {
  if (!isRegisterAddress(address)) return pageRead(address);
  if ((address & 0xE007) == 0x2002) {
    readStatus();
    return ppu.dataLatch;
  }
  storeCore(c);
  const uint8_t value = busReadRegister(address);
  loadCore(c);
  return value;
}

// A data write: internal RAM in place, everything else (registers, work RAM
// and cartridge, whose handler may switch banks or raise an interrupt) with
// the machine brought up to date around it.
CPU6502_INLINE void write(CpuCore& c, uint8_t value, uint16_t address) {
  noteMemoryChanged();
  if (address < 0x2000) {
    machine.writePages[address >> 11][address & 0x7FF] = value;
    return;
  }
  storeCore(c);
  busWrite(value, address);
  loadCore(c);
}

// The address whose data an instruction in `mode` reads or writes, formed as
// `execute` forms it (the indexed sums unwrapped), from its bytes, the index
// registers and the internal RAM that holds zero-page pointers; without
// making any access. Immediate, implied and the control modes have none.
inline std::optional<uint32_t> dataAddress(Mode mode, const uint8_t* code, uint8_t x, uint8_t y,
                                           const uint8_t* ram) {
  // Both operand bytes are read before the mode is looked at, so `code` must hold three bytes even
  // for a shorter instruction.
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
      // The pointer and its second byte both wrap within the zero page: operand 0xF0 with X = 0x0F
      // gives 0xFF, and the high byte comes from $0000.
      const uint8_t pointer = static_cast<uint8_t>(code[1] + x);
      return ram[pointer] | ram[static_cast<uint8_t>(pointer + 1)] << 8;
    }
    case Mode::indirectY:
      // Not cut to 16 bits: a pointer to $FFF0 with Y = 0x20 gives 0x10010, and the caller has to
      // wrap it.
      return (ram[code[1]] | ram[static_cast<uint8_t>(code[1] + 1)] << 8) + y;
    default:
      return std::nullopt;
  }
}

// The machine's observers hear of a data access of the instruction at
// `start` with the machine up to date, and may change it. Only an access to a
// watched address brings the machine up to date.
template <class Log>
CPU6502_INLINE void noteRead(CpuCore& c, uint16_t start, uint16_t address, uint8_t value) {
  if constexpr (Log::observing) {
    if constexpr (Log::observesReads) {
      if (!(watchedAccesses[address] & accessRead)) [[likely]]
        return;
      storeCore(c);
      observedInstructionStart = start;
      notifyCpuObservers(accessRead, address, value);
      loadCore(c);
    }
  }
}

template <class Log>
CPU6502_INLINE void noteWrite(CpuCore& c, uint16_t start, uint16_t address, uint8_t value) {
  if constexpr (Log::observing) {
    if (!(watchedAccesses[address] & accessWrite)) [[likely]]
      return;
    storeCore(c);
    observedInstructionStart = start;
    notifyCpuObservers(accessWrite, address, value);
    loadCore(c);
  }
}

// Only the loops that are watched keep it: nothing else reads it.
template <class Log>
CPU6502_INLINE void setEffectiveAddress(uint32_t address) {
  if constexpr (Log::keepsEffectiveAddress) machine.effectiveAddress = address;
}

// ---- one instruction ----

// A jam stops the CPU where it is: the rest of the budget passes with the
// instruction never ending, interrupts find nothing to enter, and only a
// reset starts the CPU again.
CPU6502_INLINE void jam(CpuCore& c) {
  machine.cpuJammed = true;
  c.cycles = c.cycles < c.target ? c.target : c.cycles + 2;
}

// `code` holds the instruction's bytes as the page tables show them: the
// opcode and the operand bytes that follow; c.r.pc is the instruction's
// address. Leaves c.r.pc where the instruction (or an interrupt that its bus
// access took) left it.
template <class Log, int opcode>
[[gnu::always_inline]] inline void execute(CpuCore& c, const uint8_t* code) {
  constexpr OpcodeInfo info = opcodeTable[opcode];
  constexpr Op op = info.op;
  constexpr Mode mode = info.mode;
  constexpr Access access = accessOf(op);
  constexpr uint32_t cycles = baseCycles(info);
  constexpr int length = lengthOf(mode);

  LocalRegisters& r = c.r;
  const uint16_t start = static_cast<uint16_t>(r.pc);
  const uint16_t next = static_cast<uint16_t>(start + length);
  const auto operandWord = [code] { return static_cast<uint16_t>(code[1] | code[2] << 8); };

  if constexpr (Log::logging)
    Log::markInstruction(start, op == Op::brk ? 0 : length - 1, mode == Mode::immediate);
  // The last undocumented opcode executed stays on record for the user.
  if constexpr (!info.documented) machine.badOpcodeAddress = start;

  if constexpr (op == Op::jam) {
    jam(c);
  } else if constexpr (hasDataAccess(info)) {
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
    setEffectiveAddress<Log>(address);
    if constexpr (pageCrossingCosts(info))
      c.cycles += cycles + pageCrossed;
    else
      c.cycles += cycles;
    r.pc = next;
    if constexpr (Log::logging && dataLogFlags(info) != 0)
      Log::markData(address, dataLogFlags(info));

    const uint16_t busAddress = static_cast<uint16_t>(address);
    if constexpr (mode == Mode::immediate) {
      // The operand byte itself, unless it lies where registers answer reads.
      readOperation<op>(r, isRegisterAddress(busAddress) ? read(c, busAddress) : code[1]);
    } else if constexpr (access == Access::read) {
      const uint8_t value = read(c, busAddress);
      noteRead<Log>(c, start, busAddress, value);
      readOperation<op>(r, value);
    } else if constexpr (access == Access::write) {
      uint8_t value;
      if constexpr (isUnstableStore(op))
        value = unstable.value;
      else
        value = storeValue<op>(r);
      write(c, value, busAddress);
      noteWrite<Log>(c, start, busAddress, value);
    } else {
      const uint8_t value = read(c, busAddress);
      noteRead<Log>(c, start, busAddress, value);
      write(c, value, busAddress);
      const uint8_t result = modifyOperation<op>(r, value);
      write(c, result, busAddress);
      noteWrite<Log>(c, start, busAddress, result);
    }
  } else if constexpr (access == Access::readModifyWrite) {
    c.cycles += cycles;
    r.pc = next;
    r.a = modifyOperation<op>(r, r.a);
  } else if constexpr (isBranch(op)) {
    if (branchTaken<op>(r)) {
      const uint16_t target = static_cast<uint16_t>(next + static_cast<int8_t>(code[1]));
      setEffectiveAddress<Log>(target);
      c.cycles += ((target ^ next) & 0xFF00) ? 4 : 3;
      r.pc = target;
      if constexpr (Log::logging) Log::markTarget(target, branchTarget);
      if (target <= start) afterBackwardJump<Log>(c, start);
    } else {
      c.cycles += 2;
      r.pc = next;
    }
  } else if constexpr (op == Op::jmp) {
    c.cycles += cycles;
    uint16_t target = operandWord();
    if constexpr (mode == Mode::indirect) {
      const uint16_t highAddress =
          static_cast<uint16_t>((target & 0xFF00) | ((target + 1) & 0x00FF));
      target = static_cast<uint16_t>(pageRead(target) | pageRead(highAddress) << 8);
    }
    setEffectiveAddress<Log>(target);
    r.pc = target;
    if constexpr (Log::logging)
      Log::markTarget(target, mode == Mode::indirect ? indirectJumpTarget : jumpTarget);
    if constexpr (mode == Mode::absolute)
      if (target <= start) afterBackwardJump<Log>(c, start);
  } else if constexpr (op == Op::jsr) {
    c.cycles += cycles;
    const uint16_t target = operandWord();
    const uint16_t last = static_cast<uint16_t>(start + 2);
    push(r, static_cast<uint8_t>(last >> 8));
    push(r, static_cast<uint8_t>(last));
    setEffectiveAddress<Log>(target);
    r.pc = target;
  } else if constexpr (op == Op::rts) {
    c.cycles += cycles;
    const uint8_t low = pull(r);
    const uint8_t high = pull(r);
    r.pc = static_cast<uint16_t>((low | high << 8) + 1);
  } else if constexpr (op == Op::rti) {
    c.cycles += cycles;
    setStatus(r, pull(r));
    const uint8_t low = pull(r);
    const uint8_t high = pull(r);
    r.pc = static_cast<uint16_t>(low | high << 8);
  } else if constexpr (op == Op::brk) {
    c.cycles += cycles;
    const uint16_t returnAddress = static_cast<uint16_t>(start + 2);
    push(r, static_cast<uint8_t>(returnAddress >> 8));
    push(r, static_cast<uint8_t>(returnAddress));
    push(r, statusOf(r, true));
    r.interruptDisable = 0x04;
    r.pc = pageWord(0xFFFE);
  } else if constexpr (op == Op::pha) {
    c.cycles += cycles;
    r.pc = next;
    push(r, r.a);
  } else if constexpr (op == Op::php) {
    c.cycles += cycles;
    r.pc = next;
    push(r, statusOf(r, true));
  } else if constexpr (op == Op::pla) {
    c.cycles += cycles;
    r.pc = next;
    r.a = pull(r);
    setNegativeZero(r, r.a);
  } else if constexpr (op == Op::plp) {
    c.cycles += cycles;
    r.pc = next;
    setStatus(r, pull(r));
  } else {
    c.cycles += cycles;
    r.pc = next;
    impliedOperation<op>(r);
  }
}

// One instruction, dispatched on its opcode by a switch the compiler makes a
// jump table of, with every instruction inlined.
template <class Log>
[[gnu::always_inline]] inline void executeOne(CpuCore& c, uint8_t opcode, const uint8_t* code) {
  switch (opcode) {
#define CPU6502_CASE(n)         \
  case (n):                     \
    execute<Log, (n)>(c, code); \
    break;
#define CPU6502_CASES4(n) \
  CPU6502_CASE(n) CPU6502_CASE(n + 1) CPU6502_CASE(n + 2) CPU6502_CASE(n + 3)
#define CPU6502_CASES16(n) \
  CPU6502_CASES4(n) CPU6502_CASES4(n + 4) CPU6502_CASES4(n + 8) CPU6502_CASES4(n + 12)
#define CPU6502_CASES64(n) \
  CPU6502_CASES16(n) CPU6502_CASES16(n + 16) CPU6502_CASES16(n + 32) CPU6502_CASES16(n + 48)
    CPU6502_CASES64(0)
    CPU6502_CASES64(64)
    CPU6502_CASES64(128)
    CPU6502_CASES64(192)
#undef CPU6502_CASES64
#undef CPU6502_CASES16
#undef CPU6502_CASES4
#undef CPU6502_CASE
  }
}

// The bytes of the instruction at `pc` as the page tables show them. Within
// a 2 KB window they are read in place; an instruction that runs into the
// next window is copied to `spare` byte by byte.
CPU6502_INLINE const uint8_t* instructionBytes(unsigned pc, uint8_t* spare) {
  const std::size_t offset = pc & 0x7FFu;
  if (offset > 0x7FD) [[unlikely]] {
    for (unsigned i = 0; i < 3; ++i) spare[i] = pageRead(static_cast<uint16_t>(pc + i));
    return spare;
  }
  return machine.readPages[pc >> 11] + offset;
}

// One instruction on the registers in `c`, out of line: for the run loops
// that look at every instruction, where the plain loop's inlined copy of the
// whole instruction set would only cost space.
template <class Log>
[[gnu::noinline]] void step(CpuCore& c, uint8_t opcode) {
  uint8_t spare[3];
  executeOne<Log>(c, opcode, instructionBytes(c.r.pc, spare));
}

// One instruction with the given opcode at pc, on the machine's registers.
template <class Log>
inline void executeAt(uint8_t opcode) {
  CpuCore c = loadCore();
  step<Log>(c, opcode);
  storeCore(c);
}

template <class Log>
[[gnu::noinline]] void runToTarget() {
  CpuCore c = loadCore();
  resumeIdleLoop<Log>(c);
  uint8_t spare[3];
  while (c.cycles < c.target) {
    const uint8_t* code = instructionBytes(c.r.pc, spare);
    executeOne<Log>(c, code[0], code);
  }
  storeCore(c);
}

// A budget spent waiting where the last one left the CPU costs a few
// comparisons, outside the run loop, which saves and restores more.
template <class Log>
inline void runUntilTarget(uint32_t cycles) {
  machine.cycleTarget += cycles;
  if constexpr (Log::skipsWaitLoops)
    if (waitWhereParked()) return;
  runToTarget<Log>();
}

// The run loop of the debugger: asks `stopBefore` at every instruction
// boundary, with the machine up to date, and leaves the loop there, before
// the instruction, when it says so. Returns whether it stopped; the rest of
// the budget stays in the target, so a later call with no cycles carries on
// where this one stopped.
template <class Log, bool (*stopBefore)(uint16_t pc)>
inline bool runUntilTargetWatched(uint32_t cycles) {
  const uint32_t target = machine.cycleTarget += cycles;
  while (machine.cycleCount < target) {
    if (stopBefore(machine.cpu.pc)) return true;
    executeAt<Log>(pageRead(machine.cpu.pc));
  }
  return false;
}

}  // namespace cpu6502
