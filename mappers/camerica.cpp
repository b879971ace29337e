// Camerica / Codemasters boards:
//   71  BF9093: $C000-$FFFF 16 KB PRG bank at $8000, the last bank fixed at
//       $C000; mirroring as the header says. BF9097 (Fire Hawk) adds
//       one-screen mirroring at $9000-$9FFF: bit 4 picks the page; from its
//       first write on the board mirrors one-screen.
//   232 BF9096 (Quattro multicarts): $8000-$BFFF bits 3-4 the 64 KB block,
//       $C000-$FFFF bits 0-1 16 KB PRG bank in it at $8000; the block's last
//       bank fixed at $C000. Mirroring as the header says.
#include <cstring>

#include "mappers/board.h"
#include "mappers/mapper_registry.h"

namespace {

constexpr uint8_t headerMirroring = 0, oneScreenLow = 1, oneScreenHigh = 2;

struct Bf9093 {
  uint8_t bank = 0;
  uint8_t mirroring = headerMirroring;
} bf9093;

struct Bf9096 {
  uint8_t block = 0;
  uint8_t bank = 0;
} bf9096;

void apply71() {
  host::mapPrg16k(8, bf9093.bank);
  host::mapPrg16k(12, board::prg16kCount() - 1);
  switch (bf9093.mirroring) {
    case oneScreenLow:
      host::mirrorSingleLow();
      break;
    case oneScreenHigh:
      host::mirrorSingleHigh();
      break;
    default:
      host::mirrorFromHeader();
      break;
  }
}

void apply232() {
  const uintptr_t block = bf9096.block * 4u;
  host::mapPrg16k(8, block | bf9096.bank);
  host::mapPrg16k(12, block | 3);
}

void write71(uintptr_t page, uintptr_t, uintptr_t value) {
  if (page >= 0xC) {
    bf9093.bank = value & 0x0F;
  } else if (page == 0x9) {
    bf9093.mirroring = (value & 0x10) ? oneScreenHigh : oneScreenLow;
  } else {
    return;
  }
  apply71();
}

void write232(uintptr_t page, uintptr_t, uintptr_t value) {
  if (page >= 0xC)
    bf9096.bank = value & 0x03;
  else
    bf9096.block = (value >> 3) & 0x03;
  apply232();
}

void resetCommon(MapperWriteHandler write) {
  host::mapWram8k(6, 0);
  host::mirrorFromHeader();
  board::mapChr8k(0);
  board::setWriteHandlers(8, 15, write);
}
void reset71(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) bf9093 = Bf9093{};
  resetCommon(write71);
  apply71();
}
void reset232(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) bf9096 = Bf9096{};
  resetCommon(write232);
  apply232();
}

// State bytes, 71: 0 PRG bank, 1 mirroring (0 header, 1 one-screen low, 2 high);
// 232: 0 bank in the block, 1 block.
void saveState71(uint8_t* bytes) {
  std::memset(bytes, 0, MAPPER_STATE_BYTES);
  bytes[0] = bf9093.bank;
  bytes[1] = bf9093.mirroring;
}
void loadState71(uint8_t* bytes) {
  bf9093.bank = bytes[0] & 0x0F;
  bf9093.mirroring = bytes[1] <= oneScreenHigh ? bytes[1] : headerMirroring;
  apply71();
}
void saveState232(uint8_t* bytes) {
  std::memset(bytes, 0, MAPPER_STATE_BYTES);
  bytes[0] = bf9096.bank;
  bytes[1] = bf9096.block;
}
void loadState232(uint8_t* bytes) {
  bf9096.bank = bytes[0] & 0x03;
  bf9096.block = bytes[1] & 0x03;
  apply232();
}

}  // namespace

extern const MapperDefinition camerica71Board{71,      reset71,     nullptr,    nullptr,
                                              nullptr, saveState71, loadState71};
extern const MapperDefinition camerica232Board{232,     reset232,     nullptr,     nullptr,
                                               nullptr, saveState232, loadState232};
