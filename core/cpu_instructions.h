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
#include "core/machine_observers.h"
#include "core/machine_state.h"

namespace cpu6502 {

enum class Mode : uint8_t {
  implied,
  accumulator,
  immediate,
  zeroPage,
  zeroPageX,
  zeroPageY,
  absolute,
  absoluteX,
  absoluteY,
  indirectX,
  indirectY,
  indirect,
  relative,
};

// clang-format off
enum class Op : uint8_t {
  undefined,
  lda, ldx, ldy, adc, sbc, and_, ora, eor, cmp, cpx, cpy, bit,  // reads
  sta, stx, sty,                                                 // writes
  asl, lsr, rol, ror, inc, dec,                                  // read-modify-write
  bcc, bcs, beq, bmi, bne, bpl, bvc, bvs,                        // branches
  jmp, jsr, rts, rti, brk,                                       // control
  pha, php, pla, plp,                                            // stack
  tax, tay, tsx, txa, txs, tya, inx, iny, dex, dey,              // implied
  clc, cld, cli, clv, sec, sed, sei, nop,
};
// clang-format on

enum class Access : uint8_t { none, read, write, readModifyWrite };

struct OpcodeInfo {
  Op op = Op::undefined;
  Mode mode = Mode::implied;
};

constexpr Access accessOf(Op op) {
  if (op >= Op::lda && op <= Op::bit) return Access::read;
  if (op >= Op::sta && op <= Op::sty) return Access::write;
  if (op >= Op::asl && op <= Op::dec) return Access::readModifyWrite;
  return Access::none;
}

constexpr bool isBranch(Op op) { return op >= Op::bcc && op <= Op::bvs; }

constexpr int lengthOf(Mode mode) {
  switch (mode) {
    case Mode::implied:
    case Mode::accumulator:
      return 1;
    case Mode::absolute:
    case Mode::absoluteX:
    case Mode::absoluteY:
    case Mode::indirect:
      return 3;
    default:
      return 2;
  }
}

constexpr std::array<OpcodeInfo, 256> buildOpcodeTable() {
  std::array<OpcodeInfo, 256> table{};
  auto put = [&table](int opcode, Op op, Mode mode) { table[opcode] = OpcodeInfo{op, mode}; };
  using M = Mode;
  // The eight-mode groups: immediate, zp, zp,X, abs, abs,X, abs,Y, (zp,X), (zp),Y.
  auto group = [&put](Op op, int imm, int zp, int zpx, int abs, int absx, int absy, int indx,
                      int indy) {
    if (imm >= 0) put(imm, op, M::immediate);
    put(zp, op, M::zeroPage);
    put(zpx, op, M::zeroPageX);
    put(abs, op, M::absolute);
    put(absx, op, M::absoluteX);
    put(absy, op, M::absoluteY);
    put(indx, op, M::indirectX);
    put(indy, op, M::indirectY);
  };
  group(Op::ora, 0x09, 0x05, 0x15, 0x0D, 0x1D, 0x19, 0x01, 0x11);
  group(Op::and_, 0x29, 0x25, 0x35, 0x2D, 0x3D, 0x39, 0x21, 0x31);
  group(Op::eor, 0x49, 0x45, 0x55, 0x4D, 0x5D, 0x59, 0x41, 0x51);
  group(Op::adc, 0x69, 0x65, 0x75, 0x6D, 0x7D, 0x79, 0x61, 0x71);
  group(Op::sta, -1, 0x85, 0x95, 0x8D, 0x9D, 0x99, 0x81, 0x91);
  group(Op::lda, 0xA9, 0xA5, 0xB5, 0xAD, 0xBD, 0xB9, 0xA1, 0xB1);
  group(Op::cmp, 0xC9, 0xC5, 0xD5, 0xCD, 0xDD, 0xD9, 0xC1, 0xD1);
  group(Op::sbc, 0xE9, 0xE5, 0xF5, 0xED, 0xFD, 0xF9, 0xE1, 0xF1);

  // Shifts and rotates: accumulator, zp, zp,X, abs, abs,X.
  auto shift = [&put](Op op, int acc, int zp) {
    if (acc >= 0) put(acc, op, M::accumulator);
    put(zp, op, M::zeroPage);
    put(zp + 0x10, op, M::zeroPageX);
    put(zp + 0x08, op, M::absolute);
    put(zp + 0x18, op, M::absoluteX);
  };
  shift(Op::asl, 0x0A, 0x06);
  shift(Op::rol, 0x2A, 0x26);
  shift(Op::lsr, 0x4A, 0x46);
  shift(Op::ror, 0x6A, 0x66);
  shift(Op::dec, -1, 0xC6);
  shift(Op::inc, -1, 0xE6);

  put(0xA2, Op::ldx, M::immediate);
  put(0xA6, Op::ldx, M::zeroPage);
  put(0xB6, Op::ldx, M::zeroPageY);
  put(0xAE, Op::ldx, M::absolute);
  put(0xBE, Op::ldx, M::absoluteY);
  put(0xA0, Op::ldy, M::immediate);
  put(0xA4, Op::ldy, M::zeroPage);
  put(0xB4, Op::ldy, M::zeroPageX);
  put(0xAC, Op::ldy, M::absolute);
  put(0xBC, Op::ldy, M::absoluteX);
  put(0x86, Op::stx, M::zeroPage);
  put(0x96, Op::stx, M::zeroPageY);
  put(0x8E, Op::stx, M::absolute);
  put(0x84, Op::sty, M::zeroPage);
  put(0x94, Op::sty, M::zeroPageX);
  put(0x8C, Op::sty, M::absolute);
  put(0xE0, Op::cpx, M::immediate);
  put(0xE4, Op::cpx, M::zeroPage);
  put(0xEC, Op::cpx, M::absolute);
  put(0xC0, Op::cpy, M::immediate);
  put(0xC4, Op::cpy, M::zeroPage);
  put(0xCC, Op::cpy, M::absolute);
  put(0x24, Op::bit, M::zeroPage);
  put(0x2C, Op::bit, M::absolute);

  put(0x10, Op::bpl, M::relative);
  put(0x30, Op::bmi, M::relative);
  put(0x50, Op::bvc, M::relative);
  put(0x70, Op::bvs, M::relative);
  put(0x90, Op::bcc, M::relative);
  put(0xB0, Op::bcs, M::relative);
  put(0xD0, Op::bne, M::relative);
  put(0xF0, Op::beq, M::relative);

  put(0x4C, Op::jmp, M::absolute);
  put(0x6C, Op::jmp, M::indirect);
  put(0x20, Op::jsr, M::absolute);
  put(0x60, Op::rts, M::implied);
  put(0x40, Op::rti, M::implied);
  put(0x00, Op::brk, M::implied);

  put(0x48, Op::pha, M::implied);
  put(0x08, Op::php, M::implied);
  put(0x68, Op::pla, M::implied);
  put(0x28, Op::plp, M::implied);

  put(0xAA, Op::tax, M::implied);
  put(0xA8, Op::tay, M::implied);
  put(0xBA, Op::tsx, M::implied);
  put(0x8A, Op::txa, M::implied);
  put(0x9A, Op::txs, M::implied);
  put(0x98, Op::tya, M::implied);
  put(0xE8, Op::inx, M::implied);
  put(0xC8, Op::iny, M::implied);
  put(0xCA, Op::dex, M::implied);
  put(0x88, Op::dey, M::implied);
  put(0x18, Op::clc, M::implied);
  put(0xD8, Op::cld, M::implied);
  put(0x58, Op::cli, M::implied);
  put(0xB8, Op::clv, M::implied);
  put(0x38, Op::sec, M::implied);
  put(0xF8, Op::sed, M::implied);
  put(0x78, Op::sei, M::implied);
  put(0xEA, Op::nop, M::implied);
  return table;
}

inline constexpr std::array<OpcodeInfo, 256> opcodeTable = buildOpcodeTable();

constexpr int documentedOpcodeCount() {
  int count = 0;
  for (const OpcodeInfo& info : opcodeTable) count += info.op != Op::undefined;
  return count;
}
static_assert(documentedOpcodeCount() == 151);

// Cycles an instruction costs before any page-crossing cycle.
constexpr uint32_t baseCycles(OpcodeInfo info) {
  switch (accessOf(info.op)) {
    case Access::read:
      switch (info.mode) {
        case Mode::immediate:
          return 2;
        case Mode::zeroPage:
          return 3;
        case Mode::indirectX:
          return 6;
        case Mode::indirectY:
          return 5;
        default:
          return 4;  // zp,X zp,Y abs abs,X abs,Y
      }
    case Access::write:
      switch (info.mode) {
        case Mode::zeroPage:
          return 3;
        case Mode::zeroPageX:
        case Mode::zeroPageY:
        case Mode::absolute:
          return 4;
        case Mode::absoluteX:
        case Mode::absoluteY:
          return 5;
        default:
          return 6;  // (zp,X) (zp),Y
      }
    case Access::readModifyWrite:
      switch (info.mode) {
        case Mode::accumulator:
          return 2;
        case Mode::zeroPage:
          return 5;
        case Mode::absoluteX:
          return 7;
        default:
          return 6;  // zp,X abs
      }
    case Access::none:
      break;
  }
  switch (info.op) {
    case Op::pha:
    case Op::php:
      return 3;
    case Op::pla:
    case Op::plp:
      return 4;
    case Op::jmp:
      return info.mode == Mode::indirect ? 5 : 3;
    case Op::jsr:
    case Op::rts:
    case Op::rti:
      return 6;
    case Op::brk:
      return 7;
    default:
      return 2;  // implied, branches not taken, undefined
  }
}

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

inline void setNegativeZero(uint8_t value) {
  machine.cpu.negative = value;
  machine.cpu.notZero = value;
}

inline void compare(uint8_t reg, uint8_t value) {
  machine.cpu.carry = reg >= value;
  setNegativeZero(static_cast<uint8_t>(reg - value));
}

template <Op op>
inline uint8_t modify(uint8_t value) {
  CpuRegisters& r = machine.cpu;
  uint8_t result;
  if constexpr (op == Op::asl) {
    r.carry = value >> 7;
    result = static_cast<uint8_t>(value << 1);
  } else if constexpr (op == Op::lsr) {
    r.carry = value & 1;
    result = static_cast<uint8_t>(value >> 1);
  } else if constexpr (op == Op::rol) {
    result = static_cast<uint8_t>(value << 1 | r.carry);
    r.carry = value >> 7;
  } else if constexpr (op == Op::ror) {
    result = static_cast<uint8_t>(value >> 1 | r.carry << 7);
    r.carry = value & 1;
  } else if constexpr (op == Op::inc) {
    result = static_cast<uint8_t>(value + 1);
  } else {
    static_assert(op == Op::dec);
    result = static_cast<uint8_t>(value - 1);
  }
  setNegativeZero(result);
  return result;
}

template <Op op>
inline void readOperation(uint8_t m) {
  CpuRegisters& r = machine.cpu;
  if constexpr (op == Op::lda) {
    r.a = m;
    setNegativeZero(m);
  } else if constexpr (op == Op::ldx) {
    r.x = m;
    setNegativeZero(m);
  } else if constexpr (op == Op::ldy) {
    r.y = m;
    setNegativeZero(m);
  } else if constexpr (op == Op::and_) {
    r.a &= m;
    setNegativeZero(r.a);
  } else if constexpr (op == Op::ora) {
    r.a |= m;
    setNegativeZero(r.a);
  } else if constexpr (op == Op::eor) {
    r.a ^= m;
    setNegativeZero(r.a);
  } else if constexpr (op == Op::adc) {
    const unsigned sum = r.a + m + r.carry;
    r.carry = sum > 0xFF;
    r.overflow = ~(r.a ^ m) & (r.a ^ sum) & 0x80;
    r.a = static_cast<uint8_t>(sum);
    setNegativeZero(r.a);
  } else if constexpr (op == Op::sbc) {
    const int difference = r.a - m - (1 - r.carry);
    r.carry = difference >= 0;
    r.overflow = (r.a ^ m) & (r.a ^ difference) & 0x80;
    r.a = static_cast<uint8_t>(difference);
    setNegativeZero(r.a);
  } else if constexpr (op == Op::cmp) {
    compare(r.a, m);
  } else if constexpr (op == Op::cpx) {
    compare(r.x, m);
  } else if constexpr (op == Op::cpy) {
    compare(r.y, m);
  } else {
    static_assert(op == Op::bit);
    r.negative = m;
    r.overflow = m & 0x40;
    r.notZero = r.a & m;
  }
}

template <Op op>
inline bool branchCondition() {
  const CpuRegisters& r = machine.cpu;
  if constexpr (op == Op::bcc) return r.carry == 0;
  if constexpr (op == Op::bcs) return r.carry != 0;
  if constexpr (op == Op::bne) return r.notZero != 0;
  if constexpr (op == Op::beq) return r.notZero == 0;
  if constexpr (op == Op::bpl) return (r.negative & 0x80) == 0;
  if constexpr (op == Op::bmi) return (r.negative & 0x80) != 0;
  if constexpr (op == Op::bvc) return r.overflow == 0;
  if constexpr (op == Op::bvs) return r.overflow != 0;
}

template <Op op>
inline void impliedOperation() {
  CpuRegisters& r = machine.cpu;
  if constexpr (op == Op::tax) {
    r.x = r.a;
    setNegativeZero(r.x);
  } else if constexpr (op == Op::tay) {
    r.y = r.a;
    setNegativeZero(r.y);
  } else if constexpr (op == Op::tsx) {
    r.x = r.s;
    setNegativeZero(r.x);
  } else if constexpr (op == Op::txa) {
    r.a = r.x;
    setNegativeZero(r.a);
  } else if constexpr (op == Op::txs) {
    r.s = r.x;
  } else if constexpr (op == Op::tya) {
    r.a = r.y;
    setNegativeZero(r.a);
  } else if constexpr (op == Op::inx) {
    setNegativeZero(++r.x);
  } else if constexpr (op == Op::iny) {
    setNegativeZero(++r.y);
  } else if constexpr (op == Op::dex) {
    setNegativeZero(--r.x);
  } else if constexpr (op == Op::dey) {
    setNegativeZero(--r.y);
  } else if constexpr (op == Op::clc) {
    r.carry = 0;
  } else if constexpr (op == Op::cld) {
    r.decimal = 0;
  } else if constexpr (op == Op::cli) {
    r.interruptDisable = 0;
  } else if constexpr (op == Op::clv) {
    r.overflow = 0;
  } else if constexpr (op == Op::sec) {
    r.carry = 1;
  } else if constexpr (op == Op::sed) {
    r.decimal = 0x08;
  } else if constexpr (op == Op::sei) {
    r.interruptDisable = 0x04;
  } else {
    static_assert(op == Op::nop);
  }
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

template <class Log>
unsigned executeUndefined(uint16_t start, const uint8_t*) {
  CpuRegisters& r = machine.cpu;
  if constexpr (Log::logging) Log::markInstruction(start, 0, false);
  machine.badOpcodeAddress = start;
  r.pc = static_cast<uint16_t>(start + 1);
  machine.cycleCount += 2;
  return r.pc;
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

  if constexpr (access != Access::none && mode != Mode::accumulator) {
    // Form the effective address; the sum of the indexed modes stays unwrapped.
    uint32_t address;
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
      const uint32_t base = operandWord();
      address = base + (mode == Mode::absoluteX ? r.x : r.y);
      pageCrossed = ((address ^ base) & 0xFF00) != 0;
    } else if constexpr (mode == Mode::indirectX) {
      const uint8_t pointer = static_cast<uint8_t>(code[1] + r.x);
      const uint8_t* ram = internalRam();
      address = ram[pointer] | ram[static_cast<uint8_t>(pointer + 1)] << 8;
    } else {
      static_assert(mode == Mode::indirectY);
      const uint8_t pointer = code[1];
      const uint8_t* ram = internalRam();
      const uint32_t base = ram[pointer] | ram[static_cast<uint8_t>(pointer + 1)] << 8;
      address = base + r.y;
      pageCrossed = ((address ^ base) & 0xFF00) != 0;
    }
    machine.effectiveAddress = address;
    if constexpr (access == Access::read &&
                  (mode == Mode::absoluteX || mode == Mode::absoluteY || mode == Mode::indirectY))
      machine.cycleCount += cycles + pageCrossed;
    else
      machine.cycleCount += cycles;
    r.pc = next;
    if constexpr (Log::logging && dataLogFlags(info) != 0)
      Log::markData(address, dataLogFlags(info));

    const uint16_t busAddress = static_cast<uint16_t>(address);
    if constexpr (mode == Mode::immediate) {
      // The operand byte itself, unless it lies where registers answer reads.
      readOperation<op>(static_cast<uint16_t>(busAddress - 0x2000) >= 0x4000
                            ? code[1]
                            : busReadRegister(busAddress));
    } else if constexpr (access == Access::read) {
      const uint8_t value = cpuRead(busAddress);
      if constexpr (Log::observing) Log::noteRead(busAddress, value);
      readOperation<op>(value);
    } else if constexpr (access == Access::write) {
      const uint8_t value = op == Op::sta ? r.a : op == Op::stx ? r.x : r.y;
      cpuWrite(value, busAddress);
      if constexpr (Log::observing) Log::noteWrite(busAddress, value);
    } else {
      const uint8_t value = cpuRead(busAddress);
      if constexpr (Log::observing) Log::noteRead(busAddress, value);
      cpuWrite(value, busAddress);
      const uint8_t result = modify<op>(value);
      cpuWrite(result, busAddress);
      if constexpr (Log::observing) Log::noteWrite(busAddress, result);
    }
  } else if constexpr (access == Access::readModifyWrite) {
    machine.cycleCount += cycles;
    r.pc = next;
    r.a = modify<op>(r.a);
  } else if constexpr (isBranch(op)) {
    if (branchCondition<op>()) {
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
    decomposeStatus(pull());
    const uint8_t low = pull();
    const uint8_t high = pull();
    r.pc = static_cast<uint16_t>(low | high << 8);
  } else if constexpr (op == Op::brk) {
    machine.cycleCount += cycles;
    const uint16_t returnAddress = static_cast<uint16_t>(start + 2);
    push(static_cast<uint8_t>(returnAddress >> 8));
    push(static_cast<uint8_t>(returnAddress));
    push(composeStatus(true));
    r.interruptDisable = 0x04;
    r.pc = pageWord(0xFFFE);
  } else if constexpr (op == Op::pha) {
    machine.cycleCount += cycles;
    r.pc = next;
    push(r.a);
  } else if constexpr (op == Op::php) {
    machine.cycleCount += cycles;
    r.pc = next;
    push(composeStatus(true));
  } else if constexpr (op == Op::pla) {
    machine.cycleCount += cycles;
    r.pc = next;
    r.a = pull();
    setNegativeZero(r.a);
  } else if constexpr (op == Op::plp) {
    machine.cycleCount += cycles;
    r.pc = next;
    decomposeStatus(pull());
  } else {
    machine.cycleCount += cycles;
    r.pc = next;
    impliedOperation<op>();
  }
  return r.pc;
}

using Handler = unsigned (*)(uint16_t start, const uint8_t* code);

// The undefined opcodes share one handler.
template <class Log, int opcode>
constexpr Handler handlerFor() {
  if constexpr (opcodeTable[opcode].op == Op::undefined)
    return &executeUndefined<Log>;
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
