// Multicarts and small boards with two registers or a mode:
//   15  K-1029 (100-in-1): $8000-$FFFF, the address's bits 0-1 the mode, the
//       data bits 0-5 a 16 KB bank, bit 6 horizontal, bit 7 the 8 KB half:
//       0 32 KB (bank, bank + 1); 1 bank and bank OR 7; 2 one 8 KB half four
//       times; 3 the 16 KB bank twice. Work RAM.
//   41  Caltron 6-in-1: $6000-$67FF the address: bits 0-2 32 KB PRG, bit 2
//       opens the inner CHR register, bits 3-4 CHR bits 2-3, bit 5
//       horizontal; $8000-$FFFF data bits 0-1 CHR bits 0-1 while open
//   46  Rumble Station: $6000-$7FFF bits 0-3 PRG bits 1-4, bits 4-7 CHR
//       bits 3-6; $8000-$FFFF bit 0 PRG bit 0, bits 4-6 CHR bits 0-2 (32 KB
//       and 8 KB banks)
//   104 Golden Five (Camerica): $8000-$BFFF with bit 3 set bits 0-2 the 256 KB
//       block, $C000-$FFFF bits 0-3 the 16 KB bank at $8000 within it; $C000
//       shows the block's last bank. CHR RAM
//   226 $8000 (even) bits 0-4 and 7 PRG bits 0-5, bit 5 16 KB mode, bit 6
//       vertical; $8001 (odd) bit 0 PRG bit 6 (16 KB banks, 32 KB without
//       the mode); CHR RAM
//   246 Feng Shen Bang: $6000-$6003 8 KB PRG banks at $8000-$E000, $6004-$6007
//       2 KB CHR banks; 2 KB of work RAM at $6800
#include "mappers/board_state.h"
#include "mappers/latch_board.h"

namespace {

// ---- 15 ----
struct K1029 {
  uint8_t mode = 0;
  uint8_t data = 0;
} k1029;

void apply15() {
  const uintptr_t bank = k1029.data & 0x3F;
  const uintptr_t half = k1029.data >> 7;
  switch (k1029.mode & 3) {
    case 0:
      host::mapPrg16k(8, bank);
      host::mapPrg16k(12, bank | 1);
      break;
    case 1:
      host::mapPrg16k(8, bank);
      host::mapPrg16k(12, bank | 7);
      break;
    case 2:
      for (uintptr_t slot = 8; slot < 16; slot += 2) host::mapPrg8k(slot, bank * 2 + half);
      break;
    default:
      host::mapPrg16k(8, bank);
      host::mapPrg16k(12, bank);
      break;
  }
  board::mapChr8k(0);
  board::mirrorVerticalIf(!(k1029.data & 0x40));
  host::mapWram8k(6, 0);
}

void write15(uintptr_t, uintptr_t offset, uintptr_t value) {
  k1029.mode = offset & 3;
  k1029.data = static_cast<uint8_t>(value);
  apply15();
}

void describe15(StateIo& io) { io(k1029.mode)(k1029.data); }
using State15 = DescribedState<describe15, apply15>;

void reset15(uintptr_t*, uintptr_t) {
  k1029 = K1029{};
  board::setWriteHandlers(8, 15, write15);
  apply15();
}

// ---- 104 ----
struct GoldenFive {
  uint8_t block = 0;
  uint8_t bank = 0;
} goldenFive;

void apply104() {
  host::mapPrg16k(8, goldenFive.block << 4 | goldenFive.bank);
  host::mapPrg16k(12, goldenFive.block << 4 | 0x0F);
  board::mapChr8k(0);
  host::mirrorFromHeader();
}

void write104(uintptr_t page, uintptr_t, uintptr_t value) {
  if (page >= 0xC)
    goldenFive.bank = value & 0x0F;
  else if (value & 0x08)
    goldenFive.block = value & 0x07;
  apply104();
}

void describe104(StateIo& io) { io(goldenFive.block)(goldenFive.bank); }
using State104 = DescribedState<describe104, apply104>;

void reset104(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) goldenFive = GoldenFive{};
  board::setWriteHandlers(8, 15, write104);
  apply104();
}

// ---- 41 ----
struct Caltron {
  uint8_t outer = 0;  // the address bits 0-5
  uint8_t inner = 0;
} caltron;

void apply41() {
  host::mapPrg32k(8, caltron.outer & 7);
  board::mapChr8k((caltron.outer >> 1 & 0x0C) | (caltron.inner & 3));
  board::mirrorVerticalIf(!(caltron.outer & 0x20));
}

void writeOuter41(uintptr_t page, uintptr_t offset, uintptr_t) {
  if (page != 6 || offset >= 0x800) return;
  caltron.outer = static_cast<uint8_t>(offset & 0x3F);
  apply41();
}

void writeInner41(uintptr_t, uintptr_t, uintptr_t value) {
  if (!(caltron.outer & 4)) return;
  caltron.inner = static_cast<uint8_t>(value);
  apply41();
}

void describe41(StateIo& io) { io(caltron.outer)(caltron.inner); }
using State41 = DescribedState<describe41, apply41>;

void reset41(uintptr_t*, uintptr_t) {
  caltron = Caltron{};
  board::setWriteHandlers(6, 7, writeOuter41);
  board::setWriteHandlers(8, 15, writeInner41);
  apply41();
}

// ---- 46 ----
struct RumbleStation {
  uint8_t outer = 0;
  uint8_t inner = 0;
} rumble;

void apply46() {
  host::mapPrg32k(8, (rumble.outer & 0x0F) << 1 | (rumble.inner & 1));
  board::mapChr8k((rumble.outer >> 4) << 3 | ((rumble.inner >> 4) & 7));
  host::mirrorFromHeader();
}

void writeOuter46(uintptr_t, uintptr_t, uintptr_t value) {
  rumble.outer = static_cast<uint8_t>(value);
  apply46();
}
void writeInner46(uintptr_t, uintptr_t, uintptr_t value) {
  rumble.inner = static_cast<uint8_t>(value);
  apply46();
}

void describe46(StateIo& io) { io(rumble.outer)(rumble.inner); }
using State46 = DescribedState<describe46, apply46>;

void reset46(uintptr_t*, uintptr_t) {
  rumble = RumbleStation{};
  board::setWriteHandlers(6, 7, writeOuter46);
  board::setWriteHandlers(8, 15, writeInner46);
  apply46();
}

// ---- 226 ----
uint8_t registers226[2] = {};

void apply226() {
  const uint8_t* r = registers226;
  const uintptr_t bank = (r[0] & 0x1F) | (r[0] & 0x80) >> 2 | (r[1] & 1) << 6;
  board::mapPrg16Pair(bank, r[0] & 0x20);
  board::mapChr8k(0);
  board::mirrorVerticalIf(r[0] & 0x40);
}

void write226(uintptr_t, uintptr_t offset, uintptr_t value) {
  registers226[offset & 1] = static_cast<uint8_t>(value);
  apply226();
}

void describe226(StateIo& io) { io(registers226); }
using State226 = DescribedState<describe226, apply226>;

// The reset button restarts the menu.
void reset226(uintptr_t*, uintptr_t) {
  registers226[0] = registers226[1] = 0;
  board::setWriteHandlers(8, 15, write226);
  apply226();
}

// ---- 246 ----
uint8_t fengShen[8] = {0, 1, 2, 0xFF, 0, 1, 2, 3};

void apply246() {
  for (unsigned k = 0; k < 4; ++k) host::mapPrg8k(8 + 2 * k, fengShen[k]);
  for (unsigned k = 0; k < 4; ++k) host::mapChrRom2k(2 * k, fengShen[4 + k]);
  host::mirrorFromHeader();
}

void write246(uintptr_t page, uintptr_t offset, uintptr_t value) {
  if (page != 6) return;
  if (offset < 8) {
    fengShen[offset] = static_cast<uint8_t>(value);
    apply246();
  } else if (offset >= 0x800 && offset < 0x1000) {
    board::writeWorkRam(page, offset, value);
  }
}

void describe246(StateIo& io) { io(fengShen); }
using State246 = DescribedState<describe246, apply246>;

void reset246(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) {
    const uint8_t start[8] = {0, 1, 2, 0xFF, 0, 1, 2, 3};
    std::memcpy(fengShen, start, sizeof fengShen);
  }
  host::mapWram8k(6, 0);
  board::setWriteHandlers(6, 7, write246);
  apply246();
}

template <class State>
constexpr MapperDefinition withState(int number, MapperReset reset) {
  return {number, reset, nullptr, nullptr, nullptr, State::save128, State::load128};
}

}  // namespace

extern const MapperDefinition k1029Board = withState<State15>(15, reset15);
extern const MapperDefinition goldenFiveBoard = withState<State104>(104, reset104);
extern const MapperDefinition caltronBoard = withState<State41>(41, reset41);
extern const MapperDefinition rumbleStationBoard = withState<State46>(46, reset46);
extern const MapperDefinition fengShenBangBoard = withState<State246>(246, reset246);
extern const MapperDefinition multicart226Board = withState<State226>(226, reset226);
