// 79 NINA-03 / NINA-06 (AVE), and 146, the same board under Sachen's number.
// One register in $4100-$5FFF wherever address bits 15-13 are 010 and bit 8 is
// 1 ($4100-$41FF, $4300-$43FF, ... $5F00-$5FFF): bit 3 32 KB PRG bank, bits 0-2
// 8 KB CHR bank. No work RAM; mirroring as the header says.
// 113, the multicart version (HES and others): the same addresses; bits 3-5 32 KB
// PRG bank, bit 6 and bits 0-2 the 8 KB CHR bank (bit 6 its bit 3), bit 7
// mirroring (clear horizontal, set vertical).
#include "mappers/latch_board.h"

namespace {

void apply(uint8_t latch) {
  host::mapPrg32k(8, (latch >> 3) & 1);
  board::mapChr8k(latch & 0x07);
}

void apply113(uint8_t latch) {
  host::mapPrg32k(8, (latch >> 3) & 0x07);
  board::mapChr8k(((latch >> 3) & 0x08) | (latch & 0x07));
  if (latch & 0x80)
    host::mirrorVertical();
  else
    host::mirrorHorizontal();
}

constexpr LatchBoardConfig nina0306{79, 4, 5, false, true, apply, 0xE100, 0x4100};
constexpr LatchBoardConfig sachen146{146, 4, 5, false, true, apply, 0xE100, 0x4100};
constexpr LatchBoardConfig multicart113{113, 4, 5, false, false, apply113, 0xE100, 0x4100};

}  // namespace

extern const MapperDefinition nina0306Board = LatchBoard<nina0306>::definition();
extern const MapperDefinition sachen146Board = LatchBoard<sachen146>::definition();
extern const MapperDefinition multicart113Board = LatchBoard<multicart113>::definition();
