// 34, two boards under one number, told apart by the NES 2.0 submapper (1
// NINA-001, 2 BNROM) or else by their CHR:
//   BNROM (CHR RAM or at most 8 KB CHR ROM): $8000-$FFFF 32 KB PRG bank.
//   NINA-001 (more than 8 KB CHR ROM), 8 KB work RAM at $6000 with its
//   registers on top of the last three bytes (writes reach the RAM as well):
//     $7FFD bit 0 32 KB PRG bank   $7FFE 4 KB CHR bank at $0000   $7FFF 4 KB CHR bank at $1000
// Mirroring as the header says.
#include <cstring>

#include "mappers/board.h"
#include "mappers/mapper_registry.h"

namespace {

struct Registers {
  uint8_t prg = 0;
  uint8_t chr[2] = {0, 1};
} regs;

bool nina001() {
  switch (host::submapper()) {
    case 1:
      return true;
    case 2:
      return false;
    default:
      return host::chrSize() > 8192;
  }
}

void apply() {
  host::mapPrg32k(8, regs.prg);
  if (nina001()) {
    board::mapChr4k(0, regs.chr[0]);
    board::mapChr4k(4, regs.chr[1]);
  } else {
    board::mapChr8k(0);
  }
}

void writeBnrom(uintptr_t, uintptr_t, uintptr_t value) {
  regs.prg = static_cast<uint8_t>(value);
  apply();
}

void writeNina001(uintptr_t page, uintptr_t offset, uintptr_t value) {
  board::writeWorkRam(page, offset, value);
  switch (board::address(page, offset)) {
    case 0x7FFD:
      regs.prg = value & 1;
      break;
    case 0x7FFE:
      regs.chr[0] = value & 0x0F;
      break;
    case 0x7FFF:
      regs.chr[1] = value & 0x0F;
      break;
    default:
      return;
  }
  apply();
}

void reset(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) regs = Registers{};
  host::mapWram8k(6, 0);
  host::mirrorFromHeader();
  if (nina001())
    board::setWriteHandlers(7, 7, writeNina001);
  else
    board::setWriteHandlers(8, 15, writeBnrom);
  apply();
}

// State bytes: 0 PRG bank, 1-2 the CHR banks at $0000 and $1000.
void saveState(uint8_t* bytes) {
  std::memset(bytes, 0, MAPPER_STATE_BYTES);
  bytes[0] = regs.prg;
  bytes[1] = regs.chr[0];
  bytes[2] = regs.chr[1];
}

void loadState(uint8_t* bytes) {
  regs.prg = bytes[0];
  regs.chr[0] = bytes[1] & 0x0F;
  regs.chr[1] = bytes[2] & 0x0F;
  apply();
}

}  // namespace

extern const MapperDefinition bnromNina001Board{34,      reset,     nullptr,  nullptr,
                                                nullptr, saveState, loadState};
