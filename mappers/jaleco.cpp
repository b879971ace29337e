// Jaleco's discrete boards, one register at $6000-$7FFF and no work RAM:
//   87  (JF-05..JF-10 and kin) 8 KB CHR bank with its two bits swapped: bit 0
//       of the value is the bank's bit 1, bit 1 its bit 0; PRG fixed
//   140 (JF-11, JF-14) bits 4-5 32 KB PRG bank, bits 0-3 8 KB CHR bank
// Mirroring as the header says.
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

constexpr LatchBoardConfig jaleco87{87, 6, 7, false, true, apply87};
constexpr LatchBoardConfig jaleco140{140, 6, 7, false, true, apply140};

}  // namespace

extern const MapperDefinition jaleco87Board = LatchBoard<jaleco87>::definition();
extern const MapperDefinition jaleco140Board = LatchBoard<jaleco140>::definition();
