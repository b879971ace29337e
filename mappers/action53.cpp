// 28 Action 53 (multicart of NROM, CNROM, UxROM, AxROM and BNROM games).
// $5000-$5FFF selects a register with bits 7 and 0 of the value; $8000-$FFFF
// writes the selected one:
//   $00 CHR: bits 0-1 8 KB CHR RAM bank
//   $01 inner PRG bank: bits 0-3
//   $80 mode: bits 0-1 mirroring (one-screen low, one-screen high, vertical,
//       horizontal); bits 2-3 PRG mode (0/1 32 KB, 2 $8000 fixed and $C000
//       switchable, 3 $8000 switchable and $C000 fixed); bits 4-5 game size
//       (32, 64, 128, 256 KB): how many low bits of the bank the inner
//       register gives, the outer register giving the rest
//   $81 outer PRG bank: a 32 KB bank number; the fixed half of the UxROM
//       modes shows the matching half of this bank
// In the one-screen modes a write to $00 or $01 also sets the screen from bit 4,
// as a game written for AxROM expects. The outer bank is $FF at power-on, so
// the last 32 KB (the menu) start. The board carries 32 KB of CHR RAM.
#include <cstring>

#include "mappers/board.h"
#include "mappers/mapper_registry.h"

namespace {

struct Action53 {
  uint8_t select = 0;
  uint8_t chr = 0;
  uint8_t inner = 0;
  uint8_t mode = 0;
  uint8_t outer = 0xFF;
} regs;

// The 16 KB bank seen at $8000 (half 0) or $C000 (half 1).
uintptr_t prgBank(unsigned half) {
  unsigned bankMode = (regs.mode >> 2) & 0x0F;
  if (((bankMode ^ half) & 0x03) == 0x02) bankMode = 0;  // the fixed half of a UxROM mode
  const unsigned current = (bankMode & 0x02) ? regs.inner : (regs.inner << 1) | half;
  const unsigned innerMask = (2u << ((bankMode >> 2) & 0x03)) - 1;
  const unsigned outer = regs.outer << 1;
  return (current & innerMask) | (outer & ~innerMask);
}

void apply() {
  host::mapPrg16k(8, prgBank(0));
  host::mapPrg16k(12, prgBank(1));
  if (board::chrIsRam())
    board::mapChrRam8kWithin(regs.chr);
  else
    host::mapChrRom8k(0, regs.chr);
  board::mirrorByMode(regs.mode);
}

void writeSelect(uintptr_t, uintptr_t, uintptr_t value) { regs.select = value & 0x81; }

void writeRegister(uintptr_t, uintptr_t, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  switch (regs.select) {
    case 0x00:
      regs.chr = byte & 0x03;
      break;
    case 0x01:
      regs.inner = byte & 0x0F;
      break;
    case 0x80:
      regs.mode = byte & 0x3F;
      break;
    case 0x81:
      regs.outer = byte;
      break;
  }
  if (regs.select <= 0x01 && !(regs.mode & 0x02))
    regs.mode = static_cast<uint8_t>((regs.mode & ~1) | ((byte >> 4) & 1));
  apply();
}

void reset(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) regs = Action53{};
  board::setWriteHandlers(5, 5, writeSelect);
  board::setWriteHandlers(8, 15, writeRegister);
  apply();
}

// State bytes: 0 selected register, 1 CHR bank, 2 inner bank, 3 mode, 4 outer bank.
void saveState(uint8_t* bytes) {
  std::memset(bytes, 0, MAPPER_STATE_BYTES);
  bytes[0] = regs.select;
  bytes[1] = regs.chr;
  bytes[2] = regs.inner;
  bytes[3] = regs.mode;
  bytes[4] = regs.outer;
}

void loadState(uint8_t* bytes) {
  regs.select = bytes[0] & 0x81;
  regs.chr = bytes[1] & 0x03;
  regs.inner = bytes[2] & 0x0F;
  regs.mode = bytes[3] & 0x3F;
  regs.outer = bytes[4];
  apply();
}

}  // namespace

extern const MapperDefinition action53Board{.number = 28,
                                            .reset = reset,
                                            .saveState = saveState,
                                            .loadState = loadState,
                                            .chrRamBytes = 32768};
