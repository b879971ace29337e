// 11 Color Dreams. One register at $8000-$FFFF: bits 0-1 32 KB PRG bank,
// bits 4-7 8 KB CHR bank. Mirroring as the header says.
#include "mappers/latch_board.h"

namespace {

void apply(uint8_t latch) {
  host::mapPrg32k(8, latch & 0x03);
  board::mapChr8k(latch >> 4);
}

constexpr LatchBoardConfig colorDreams{11, 8, 15, true, true, apply};

}  // namespace

extern const MapperDefinition colorDreamsBoard = LatchBoard<colorDreams>::definition();
