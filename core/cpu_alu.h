// What every 6502 instruction does to the registers and flags, documented
// and undocumented alike, as pure functions of the registers and the bytes
// the instruction read: no bus, no memory, no cycle counting. Every CPU model
// executes its instructions through these; how and when it reaches memory for
// the operands is the model's own.
//
// `Registers` is CpuRegisters or any set with the same fields (a, x, y, s,
// pc and the six flag holders) of wider unsigned types, such as the one an
// interpreter keeps in host registers: every value stored is already cut to
// its 8 (pc: 16) bits.
#pragma once

#include <cstdint>

#include "core/cpu_opcodes.h"
#include "core/machine_state.h"

// Forced inline: the interpreters keep the registers in host registers, which
// a call taking their address would send back to memory.
#define CPU6502_INLINE [[gnu::always_inline]] inline

namespace cpu6502 {

// The constants that the unstable ANE and LXA OR into A before their AND.
// They vary from chip to chip; ANE's is the one most often seen, LXA's the one
// the instruction test programs expect (so LXA loads the immediate byte).
inline constexpr uint8_t aneMagic = 0xEE;
inline constexpr uint8_t lxaMagic = 0xFF;

// ---- the flags and P ----

template <class Registers>
CPU6502_INLINE void setNegativeZero(Registers& r, uint8_t value) {
  r.negative = value;
  r.notZero = value;
}

// P as pushed: bit 5 always set, bit 4 (B) as asked.
template <class Registers>
CPU6502_INLINE uint8_t statusOf(const Registers& r, bool breakBit) {
  return static_cast<uint8_t>((r.negative & 0x80) | (r.overflow ? 0x40 : 0) | 0x20 |
                              (breakBit ? 0x10 : 0) | r.decimal | r.interruptDisable |
                              (r.notZero == 0 ? 0x02 : 0) | r.carry);
}

// P as pulled: bits 4 and 5 are dropped.
template <class Registers>
CPU6502_INLINE void setStatus(Registers& r, uint8_t status) {
  r.negative = status & 0x80;
  r.overflow = status & 0x40;
  r.decimal = status & 0x08;
  r.interruptDisable = status & 0x04;
  r.notZero = (status & 0x02) ? 0 : 1;
  r.carry = status & 0x01;
}

// ---- arithmetic (binary only: the 2A03 has no decimal mode) ----

template <class Registers>
CPU6502_INLINE void addWithCarry(Registers& r, uint8_t m) {
  const unsigned sum = r.a + m + r.carry;
  r.carry = sum > 0xFF;
  r.overflow = ~(r.a ^ m) & (r.a ^ sum) & 0x80;
  r.a = static_cast<uint8_t>(sum);
  setNegativeZero(r, r.a);
}

// A - M - (1 - C) is A + ~M + C, carry and overflow included.
template <class Registers>
CPU6502_INLINE void subtractWithBorrow(Registers& r, uint8_t m) {
  addWithCarry(r, static_cast<uint8_t>(~m));
}

template <class Registers>
CPU6502_INLINE void compare(Registers& r, uint8_t reg, uint8_t m) {
  r.carry = reg >= m;
  setNegativeZero(r, static_cast<uint8_t>(reg - m));
}

// ---- shifts, rotates, increments: the byte written back ----

template <Op op, class Registers>
CPU6502_INLINE uint8_t shiftOrStep(Registers& r, uint8_t value) {
  uint8_t result;
  if constexpr (op == Op::asl || op == Op::slo) {
    r.carry = value >> 7;
    result = static_cast<uint8_t>(value << 1);
  } else if constexpr (op == Op::lsr || op == Op::sre) {
    r.carry = value & 1;
    result = static_cast<uint8_t>(value >> 1);
  } else if constexpr (op == Op::rol || op == Op::rla) {
    result = static_cast<uint8_t>(value << 1 | r.carry);
    r.carry = value >> 7;
  } else if constexpr (op == Op::ror || op == Op::rra) {
    result = static_cast<uint8_t>(value >> 1 | r.carry << 7);
    r.carry = value & 1;
  } else if constexpr (op == Op::inc || op == Op::isc) {
    result = static_cast<uint8_t>(value + 1);
  } else {
    static_assert(op == Op::dec || op == Op::dcp);
    result = static_cast<uint8_t>(value - 1);
  }
  return result;
}

// A read-modify-write instruction (the accumulator forms included): the
// registers after it and the byte it writes back. The undocumented ones
// follow the shift or step with the ALU operation on the result.
template <Op op, class Registers>
CPU6502_INLINE uint8_t modifyOperation(Registers& r, uint8_t value) {
  static_assert(accessOf(op) == Access::readModifyWrite);
  const uint8_t result = shiftOrStep<op>(r, value);
  if constexpr (op == Op::slo) {
    r.a |= result;
    setNegativeZero(r, r.a);
  } else if constexpr (op == Op::rla) {
    r.a &= result;
    setNegativeZero(r, r.a);
  } else if constexpr (op == Op::sre) {
    r.a ^= result;
    setNegativeZero(r, r.a);
  } else if constexpr (op == Op::rra) {
    addWithCarry(r, result);
  } else if constexpr (op == Op::dcp) {
    compare(r, r.a, result);
  } else if constexpr (op == Op::isc) {
    subtractWithBorrow(r, result);
  } else {
    setNegativeZero(r, result);
  }
  return result;
}

// ---- reads: the registers after an instruction that read m ----

template <Op op, class Registers>
CPU6502_INLINE void readOperation(Registers& r, uint8_t m) {
  static_assert(accessOf(op) == Access::read);
  if constexpr (op == Op::lda) {
    r.a = m;
    setNegativeZero(r, m);
  } else if constexpr (op == Op::ldx) {
    r.x = m;
    setNegativeZero(r, m);
  } else if constexpr (op == Op::ldy) {
    r.y = m;
    setNegativeZero(r, m);
  } else if constexpr (op == Op::lax) {
    r.a = r.x = m;
    setNegativeZero(r, m);
  } else if constexpr (op == Op::las) {
    r.a = r.x = r.s = static_cast<uint8_t>(m & r.s);
    setNegativeZero(r, r.a);
  } else if constexpr (op == Op::and_) {
    r.a &= m;
    setNegativeZero(r, r.a);
  } else if constexpr (op == Op::ora) {
    r.a |= m;
    setNegativeZero(r, r.a);
  } else if constexpr (op == Op::eor) {
    r.a ^= m;
    setNegativeZero(r, r.a);
  } else if constexpr (op == Op::adc) {
    addWithCarry(r, m);
  } else if constexpr (op == Op::sbc) {
    subtractWithBorrow(r, m);
  } else if constexpr (op == Op::cmp) {
    compare(r, r.a, m);
  } else if constexpr (op == Op::cpx) {
    compare(r, r.x, m);
  } else if constexpr (op == Op::cpy) {
    compare(r, r.y, m);
  } else if constexpr (op == Op::bit) {
    r.negative = m;
    r.overflow = m & 0x40;
    r.notZero = r.a & m;
  } else if constexpr (op == Op::anc) {
    r.a &= m;
    setNegativeZero(r, r.a);
    r.carry = r.a >> 7;
  } else if constexpr (op == Op::alr) {
    const uint8_t anded = r.a & m;
    r.carry = anded & 1;
    r.a = static_cast<uint8_t>(anded >> 1);
    setNegativeZero(r, r.a);
  } else if constexpr (op == Op::arr) {
    r.a = static_cast<uint8_t>((r.a & m) >> 1 | r.carry << 7);
    setNegativeZero(r, r.a);
    r.carry = (r.a >> 6) & 1;
    r.overflow = (r.a ^ r.a << 1) & 0x40;
  } else if constexpr (op == Op::ane) {
    r.a = static_cast<uint8_t>((r.a | aneMagic) & r.x & m);
    setNegativeZero(r, r.a);
  } else if constexpr (op == Op::lxa) {
    r.a = r.x = static_cast<uint8_t>((r.a | lxaMagic) & m);
    setNegativeZero(r, r.a);
  } else if constexpr (op == Op::axs) {
    const uint8_t anded = r.a & r.x;
    r.carry = anded >= m;
    r.x = static_cast<uint8_t>(anded - m);
    setNegativeZero(r, r.x);
  } else {
    static_assert(op == Op::nop);
  }
}

// ---- writes ----

// The byte a plain store writes.
template <Op op, class Registers>
CPU6502_INLINE uint8_t storeValue(const Registers& r) {
  if constexpr (op == Op::sta) return r.a;
  if constexpr (op == Op::stx) return r.x;
  if constexpr (op == Op::sty) return r.y;
  if constexpr (op == Op::sax) return static_cast<uint8_t>(r.a & r.x);
}

struct UnstableStore {
  uint16_t address;
  uint8_t value;
};

// SHA, SHX, SHY and TAS store their register ANDed with the base address's
// high byte + 1; when the index carries into the high byte, the stored value
// replaces the high byte of the address. TAS first sets S to A AND X.
template <Op op, class Registers>
CPU6502_INLINE UnstableStore unstableStore(Registers& r, uint16_t base, uint8_t index) {
  static_assert(isUnstableStore(op));
  uint8_t source;
  if constexpr (op == Op::sha) {
    source = r.a & r.x;
  } else if constexpr (op == Op::shx) {
    source = r.x;
  } else if constexpr (op == Op::shy) {
    source = r.y;
  } else {
    r.s = r.a & r.x;
    source = r.s;
  }
  const uint8_t value = static_cast<uint8_t>(source & ((base >> 8) + 1));
  const uint16_t sum = static_cast<uint16_t>(base + index);
  const bool crossed = ((sum ^ base) & 0xFF00) != 0;
  return UnstableStore{crossed ? static_cast<uint16_t>(value << 8 | (sum & 0xFF)) : sum, value};
}

// ---- branches and one-byte instructions ----

template <Op op, class Registers>
CPU6502_INLINE bool branchTaken(const Registers& r) {
  static_assert(isBranch(op));
  if constexpr (op == Op::bcc) return r.carry == 0;
  if constexpr (op == Op::bcs) return r.carry != 0;
  if constexpr (op == Op::bne) return r.notZero != 0;
  if constexpr (op == Op::beq) return r.notZero == 0;
  if constexpr (op == Op::bpl) return (r.negative & 0x80) == 0;
  if constexpr (op == Op::bmi) return (r.negative & 0x80) != 0;
  if constexpr (op == Op::bvc) return r.overflow == 0;
  if constexpr (op == Op::bvs) return r.overflow != 0;
}

// Transfers, increments of X and Y and the flag instructions.
template <Op op, class Registers>
CPU6502_INLINE void impliedOperation(Registers& r) {
  if constexpr (op == Op::tax) {
    r.x = r.a;
    setNegativeZero(r, r.x);
  } else if constexpr (op == Op::tay) {
    r.y = r.a;
    setNegativeZero(r, r.y);
  } else if constexpr (op == Op::tsx) {
    r.x = r.s;
    setNegativeZero(r, r.x);
  } else if constexpr (op == Op::txa) {
    r.a = r.x;
    setNegativeZero(r, r.a);
  } else if constexpr (op == Op::txs) {
    r.s = r.x;
  } else if constexpr (op == Op::tya) {
    r.a = r.y;
    setNegativeZero(r, r.a);
  } else if constexpr (op == Op::inx) {
    r.x = static_cast<uint8_t>(r.x + 1);
    setNegativeZero(r, r.x);
  } else if constexpr (op == Op::iny) {
    r.y = static_cast<uint8_t>(r.y + 1);
    setNegativeZero(r, r.y);
  } else if constexpr (op == Op::dex) {
    r.x = static_cast<uint8_t>(r.x - 1);
    setNegativeZero(r, r.x);
  } else if constexpr (op == Op::dey) {
    r.y = static_cast<uint8_t>(r.y - 1);
    setNegativeZero(r, r.y);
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

}  // namespace cpu6502
