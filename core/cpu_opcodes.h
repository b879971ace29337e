// The 6502's 256 opcodes as the NMOS 2A03 decodes them: the operation and
// addressing mode of each, whether it is one of the 151 documented ones, and
// what it costs in the instruction timing of the published tables. Shared by
// every CPU model, the disassembler and the debugger.
#pragma once

#include <array>
#include <cstdint>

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
  // reads
  lda, ldx, ldy, adc, sbc, and_, ora, eor, cmp, cpx, cpy, bit,
  lax, las, anc, alr, arr, ane, lxa, axs, nop,
  // writes
  sta, stx, sty, sax, sha, shx, shy, tas,
  // read-modify-write
  asl, lsr, rol, ror, inc, dec, slo, rla, sre, rra, dcp, isc,
  // branches
  bcc, bcs, beq, bmi, bne, bpl, bvc, bvs,
  // control
  jmp, jsr, rts, rti, brk,
  // stack
  pha, php, pla, plp,
  // implied
  tax, tay, tsx, txa, txs, tya, inx, iny, dex, dey,
  clc, cld, cli, clv, sec, sed, sei,
  // stops the CPU until a reset
  jam,
};
// clang-format on

enum class Access : uint8_t { none, read, write, readModifyWrite };

struct OpcodeInfo {
  Op op = Op::jam;
  Mode mode = Mode::implied;
  bool documented = false;
};

constexpr Access accessOf(Op op) {
  if (op <= Op::nop) return Access::read;
  if (op <= Op::tas) return Access::write;
  if (op <= Op::isc) return Access::readModifyWrite;
  return Access::none;
}

constexpr bool isBranch(Op op) { return op >= Op::bcc && op <= Op::bvs; }

// The stores whose value, and on a page crossing whose address, take the
// base address's high byte + 1 into account.
constexpr bool isUnstableStore(Op op) { return op >= Op::sha && op <= Op::tas; }

// Whether an instruction reaches memory at an effective address (the one-byte
// NOPs, the accumulator forms and the control instructions do not).
constexpr bool hasDataAccess(OpcodeInfo info) {
  return accessOf(info.op) != Access::none && info.mode != Mode::implied &&
         info.mode != Mode::accumulator;
}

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

namespace opcode_table_detail {

constexpr void put(std::array<OpcodeInfo, 256>& table, int opcode, Op op, Mode mode,
                   bool documented) {
  table[opcode] = OpcodeInfo{op, mode, documented};
}

// The modes of the columns of the opcode map that the ALU and the
// read-modify-write groups share: (zp,X), zp, #/-, abs, (zp),Y, zp,X, abs,Y, abs,X.
constexpr Mode groupMode(int column) {
  constexpr Mode modes[8] = {Mode::indirectX, Mode::zeroPage,  Mode::immediate, Mode::absolute,
                             Mode::indirectY, Mode::zeroPageX, Mode::absoluteY, Mode::absoluteX};
  return modes[column];
}

}  // namespace opcode_table_detail

constexpr std::array<OpcodeInfo, 256> buildOpcodeTable() {
  using opcode_table_detail::groupMode;
  std::array<OpcodeInfo, 256> table{};
  auto put = [&table](int opcode, Op op, Mode mode, bool documented = true) {
    opcode_table_detail::put(table, opcode, op, mode, documented);
  };
  using M = Mode;

  // Column 1 of each row group (opcodes xxx000 01 .. xxx111 01): the ALU.
  const Op alu[8] = {Op::ora, Op::and_, Op::eor, Op::adc, Op::sta, Op::lda, Op::cmp, Op::sbc};
  // Column 3 (xxx 11): the undocumented read-modify-write and load/store group.
  const Op combined[8] = {Op::slo, Op::rla, Op::sre, Op::rra, Op::sax, Op::lax, Op::dcp, Op::isc};
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      const int opcode = row << 5 | column << 2;
      if (!(alu[row] == Op::sta && column == 2)) put(opcode | 1, alu[row], groupMode(column));
      if (column != 2) put(opcode | 3, combined[row], groupMode(column), false);
    }
  }
  // SAX and LAX index zp and abs with Y where the others use X; SAX has no
  // (zp),Y and abs,Y, LAX's abs,Y form sits where the others' abs,X does.
  put(0x97, Op::sax, M::zeroPageY, false);
  put(0x93, Op::sha, M::indirectY, false);
  put(0x9B, Op::tas, M::absoluteY, false);
  put(0x9F, Op::sha, M::absoluteY, false);
  put(0xB7, Op::lax, M::zeroPageY, false);
  put(0xBB, Op::las, M::absoluteY, false);
  put(0xBF, Op::lax, M::absoluteY, false);

  // The immediate column of the undocumented group.
  put(0x0B, Op::anc, M::immediate, false);
  put(0x2B, Op::anc, M::immediate, false);
  put(0x4B, Op::alr, M::immediate, false);
  put(0x6B, Op::arr, M::immediate, false);
  put(0x8B, Op::ane, M::immediate, false);
  put(0xAB, Op::lxa, M::immediate, false);
  put(0xCB, Op::axs, M::immediate, false);
  put(0xEB, Op::sbc, M::immediate, false);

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
  put(0x9C, Op::shy, M::absoluteX, false);
  put(0x9E, Op::shx, M::absoluteY, false);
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

  // The undocumented NOPs, with the reads of their modes.
  for (int opcode : {0x1A, 0x3A, 0x5A, 0x7A, 0xDA, 0xFA}) put(opcode, Op::nop, M::implied, false);
  for (int opcode : {0x80, 0x82, 0x89, 0xC2, 0xE2}) put(opcode, Op::nop, M::immediate, false);
  for (int opcode : {0x04, 0x44, 0x64}) put(opcode, Op::nop, M::zeroPage, false);
  for (int opcode : {0x14, 0x34, 0x54, 0x74, 0xD4, 0xF4}) put(opcode, Op::nop, M::zeroPageX, false);
  put(0x0C, Op::nop, M::absolute, false);
  for (int opcode : {0x1C, 0x3C, 0x5C, 0x7C, 0xDC, 0xFC}) put(opcode, Op::nop, M::absoluteX, false);

  // What is left, $02 $12 ... $F2 but for $82 and $C2 $E2, jams the CPU:
  // the table's default entry.
  return table;
}

inline constexpr std::array<OpcodeInfo, 256> opcodeTable = buildOpcodeTable();

namespace opcode_table_detail {

constexpr int count(bool documented, Op op) {
  int n = 0;
  for (const OpcodeInfo& info : opcodeTable) n += info.documented == documented && info.op == op;
  return n;
}

constexpr int documentedCount() {
  int n = 0;
  for (const OpcodeInfo& info : opcodeTable) n += info.documented;
  return n;
}

}  // namespace opcode_table_detail

static_assert(opcode_table_detail::documentedCount() == 151);
static_assert(opcode_table_detail::count(false, Op::jam) == 12);
static_assert(opcode_table_detail::count(false, Op::nop) == 27);

// Cycles an instruction costs before any page-crossing or branch cycle.
constexpr uint32_t baseCycles(OpcodeInfo info) {
  switch (accessOf(info.op)) {
    case Access::read:
      switch (info.mode) {
        case Mode::implied:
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
        case Mode::zeroPageX:
        case Mode::absolute:
          return 6;
        case Mode::absoluteX:
        case Mode::absoluteY:
          return 7;
        default:
          return 8;  // (zp,X) (zp),Y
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
      return 2;  // implied, branches not taken
  }
}

// Whether the effective address leaving the base address's page costs one
// more cycle: reads in the indexed absolute modes and (zp),Y.
constexpr bool pageCrossingCosts(OpcodeInfo info) {
  return accessOf(info.op) == Access::read &&
         (info.mode == Mode::absoluteX || info.mode == Mode::absoluteY ||
          info.mode == Mode::indirectY);
}

}  // namespace cpu6502
