// 79 NINA-03 / NINA-06 (AVE). One register in $4100-$5FFF wherever address
// bits 15-13 are 010 and bit 8 is 1 ($4100-$41FF, $4300-$43FF, ... $5F00-$5FFF):
// bit 3 32 KB PRG bank, bits 0-2 8 KB CHR bank. No work RAM; mirroring as the
// header says.
#include "mappers/latch_board.h"

namespace {

void apply(uint8_t latch) {
  host::mapPrg32k(8, (latch >> 3) & 1);
  board::mapChr8k(latch & 0x07);
}

constexpr LatchBoardConfig nina0306{79, 4, 5, false, true, apply, 0xE100, 0x4100};

}  // namespace

extern const MapperDefinition nina0306Board = LatchBoard<nina0306>::definition();
