// Jaleco's discrete boards, one register at $6000-$7FFF and no work RAM:
//   87  (JF-05..JF-10 and kin) 8 KB CHR bank with its two bits swapped: bit 0
//       of the value is the bank's bit 1, bit 1 its bit 0; PRG fixed
//   140 (JF-11, JF-14) bits 4-5 32 KB PRG bank, bits 0-3 8 KB CHR bank
//   86  (JF-13) bits 4-5 32 KB PRG bank, bits 0-1 and 6 8 KB CHR bank
// Mirroring as the header says. And at $8000-$FFFF, two banks each taken
// from bits 0-3 while the write's bit 7 (PRG) or bit 6 (CHR) is set:
//   72  (JF-17) 16 KB PRG at $8000, the last at $C000
//   92  (JF-19) 16 KB PRG at $C000, the first at $8000
#include "mappers/latch_board.h"

namespace {

void apply87(uint8_t latch) {
  host::mapPrg16k(8, 0);
  host::mapPrg16k(12, board::prg16kCount() - 1);
  board::mapChr8k(((latch & 1) << 1) | ((latch >> 1) & 1));
}

void apply140(uint8_t latch) {
  host::mapPrg32k(8, (latch >> 4) & 0x03);
  board::mapChr8k(latch & 0x0F);
}

void apply86(uint8_t latch) {
  host::mapPrg32k(8, (latch >> 4) & 0x03);
  board::mapChr8k((latch & 3) | ((latch >> 4) & 4));
}

// ---- 72, 92 ----
struct StrobedBanks {
  uint8_t prg = 0;
  uint8_t chr = 0;
};
StrobedBanks strobed;
bool prgAtC000 = false;

void applyStrobed() {
  host::mapPrg16k(8, prgAtC000 ? 0 : strobed.prg);
  host::mapPrg16k(12, prgAtC000 ? strobed.prg : board::prg16kCount() - 1);
  board::mapChr8k(strobed.chr);
}

void writeStrobed(uintptr_t page, uintptr_t offset, uintptr_t value) {
  // The ROM under the write takes part in it.
  const uint8_t byte = static_cast<uint8_t>(value) & host::getCpuPage(page)[offset & 0xFFF];
  if (byte & 0x80) strobed.prg = byte & 0x0F;
  if (byte & 0x40) strobed.chr = byte & 0x0F;
  applyStrobed();
}

template <bool atC000>
void resetStrobed(uintptr_t*, uintptr_t powerOn) {
  prgAtC000 = atC000;
  if (powerOn) strobed = StrobedBanks{};
  host::mirrorFromHeader();
  board::setWriteHandlers(8, 15, writeStrobed);
  applyStrobed();
}

void saveStrobed(uint8_t* bytes) {
  std::memset(bytes, 0, MAPPER_STATE_BYTES);
  bytes[0] = strobed.prg;
  bytes[1] = strobed.chr;
}
void loadStrobed(uint8_t* bytes) {
  strobed = StrobedBanks{bytes[0], bytes[1]};
  applyStrobed();
}

constexpr LatchBoardConfig jaleco86{86, 6, 6, false, true, apply86};
constexpr LatchBoardConfig jaleco87{87, 6, 7, false, true, apply87};
constexpr LatchBoardConfig jaleco140{140, 6, 7, false, true, apply140};

}  // namespace

extern const MapperDefinition jaleco87Board = LatchBoard<jaleco87>::definition();
extern const MapperDefinition jaleco140Board = LatchBoard<jaleco140>::definition();
extern const MapperDefinition jaleco86Board = LatchBoard<jaleco86>::definition();
extern const MapperDefinition jaleco72Board{72,      resetStrobed<false>, nullptr,    nullptr,
                                            nullptr, saveStrobed,         loadStrobed};
extern const MapperDefinition jaleco92Board{92,      resetStrobed<true>, nullptr,    nullptr,
                                            nullptr, saveStrobed,        loadStrobed};
