// Sachen's boards with a register file at $4100 (select, address bits 0 and
// 8 and 14-15 decoded) and $4101 (data):
//   8259A (141), 8259B (138), 8259C (139): registers 0-3 2 KB CHR banks at
//       $0000-$1800, 4 their high bits, 5 32 KB PRG, 7 bit 0 every window
//       from register 0, bits 1-2 mirroring (vertical, horizontal, page 0
//       then three of page 1, one-screen low); the chips differ in how a
//       register makes a bank: 8259B takes it as it is, 8259A shifts it left
//       by one and fills in bit 0 of the window, 8259C by two and bits 0-1
//   137 8259D: registers 0-3 1 KB CHR banks at $0000-$0C00, their bit 4 from
//       register 4's bits 0-2 (for banks 1-3), bank 3's bit 3 from register
//       6; the last 4 KB of CHR ROM at $1000
//   150 SA-015 and 243 SA-020A: 8 KB CHR from bit 0 of register 2 (bit 3),
//       bit 0 of register 4 and bits 0-1 of register 6, in each chip's order;
//       5 32 KB PRG; 7 the mirroring as above
#include "mappers/board_state.h"
#include "mappers/latch_board.h"

namespace {

struct SachenWiring {
  unsigned chrShift;  // 8259: how far a 2 KB bank moves up
  bool eightKb;       // 150, 243: one 8 KB bank
  bool chr243;
  bool oneKb = false;  // 8259D
};
constexpr SachenWiring sachen8259a{1, false, false};
constexpr SachenWiring sachen8259b{0, false, false};
constexpr SachenWiring sachen8259c{2, false, false};
constexpr SachenWiring sachen8259d{0, false, false, true};
constexpr SachenWiring sachen150{0, true, false};
constexpr SachenWiring sachen243{0, true, true};
const SachenWiring* wiring = &sachen8259b;

struct Sachen {
  uint8_t select = 0;
  uint8_t registers[8] = {};
} sachen;

void applyMirroring() {
  switch ((sachen.registers[7] >> 1) & 3) {
    case 0:
      host::mirrorVertical();
      break;
    case 1:
      host::mirrorHorizontal();
      break;
    case 2:
      host::setNameTables(0, 1, 1, 1);
      break;
    default:
      host::mirrorSingleLow();
      break;
  }
}

void apply() {
  const uint8_t* r = sachen.registers;
  host::mapPrg32k(8, r[5] & 7);
  if (wiring->eightKb) {
    const uintptr_t bank = wiring->chr243 ? (r[4] & 1) | (r[6] & 3) << 1 | (r[2] & 1) << 3
                                          : (r[6] & 3) | (r[4] & 1) << 2 | (r[2] & 1) << 3;
    board::mapChr8k(bank);
  } else if (wiring->oneKb && !board::chrIsRam()) {
    host::mapChrRom1k(0, r[0] & 7);
    host::mapChrRom1k(1, (r[1] & 7) | (r[4] & 1) << 4);
    host::mapChrRom1k(2, (r[2] & 7) | (r[4] & 2) << 3);
    host::mapChrRom1k(3, (r[3] & 7) | (r[4] & 4) << 2 | (r[6] & 1) << 3);
    host::mapChrRom4k(4, host::chrSize() / 4096 - 1);
  } else if (!board::chrIsRam()) {
    const bool simple = r[7] & 1;
    for (unsigned n = 0; n < 4; ++n) {
      const uintptr_t value = (r[4] & 7) << 3 | (r[simple ? 0 : n] & 7);
      const uintptr_t low = n & ((1u << wiring->chrShift) - 1);
      const uintptr_t bank = value << wiring->chrShift | low;
      host::mapChrRom2k(2 * n, bank);
    }
  } else {
    board::mapChr8k(0);
  }
  applyMirroring();
}

void write(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint16_t address = board::address(page, offset);
  if ((address & 0xC101) == 0x4100) {
    sachen.select = value & 7;
  } else if ((address & 0xC101) == 0x4101) {
    sachen.registers[sachen.select] = static_cast<uint8_t>(value);
    apply();
  }
}

void describe(StateIo& io) { io(sachen.select)(sachen.registers); }
using State = DescribedState<describe, apply>;

template <const SachenWiring& board>
void reset(uintptr_t*, uintptr_t powerOn) {
  wiring = &board;
  if (powerOn) sachen = Sachen{};
  board::setWriteHandlers(4, 5, write);
  apply();
}

template <const SachenWiring& board>
constexpr MapperDefinition definitionFor(int number) {
  return {number, reset<board>, nullptr, nullptr, nullptr, State::save128, State::load128};
}

}  // namespace

extern const MapperDefinition sachen8259aBoard = definitionFor<sachen8259a>(141);
extern const MapperDefinition sachen8259bBoard = definitionFor<sachen8259b>(138);
extern const MapperDefinition sachen8259cBoard = definitionFor<sachen8259c>(139);
extern const MapperDefinition sachen8259dBoard = definitionFor<sachen8259d>(137);
extern const MapperDefinition sachen150Board = definitionFor<sachen150>(150);
extern const MapperDefinition sachen243Board = definitionFor<sachen243>(243);
