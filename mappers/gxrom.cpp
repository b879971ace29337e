// 66 GxROM (GNROM, MHROM). One register at $8000-$FFFF: bits 4-5 32 KB PRG
// bank, bits 0-1 8 KB CHR bank. Mirroring as the header says.
#include "mappers/latch_board.h"

namespace {

void apply(uint8_t latch) {
  host::mapPrg32k(8, (latch >> 4) & 0x03);
  board::mapChr8k(latch & 0x03);
}

constexpr LatchBoardConfig gxrom{66, 8, 15, true, true, apply};

}  // namespace

extern const MapperDefinition gxromBoard = LatchBoard<gxrom>::definition();
