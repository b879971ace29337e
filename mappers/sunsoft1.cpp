// 184 Sunsoft-1. One register at $6000-$7FFF: bits 0-2 4 KB CHR bank at
// $0000, bits 4-6 4 KB CHR bank at $1000, whose top bit the board ties high
// (so that half always shows banks 4-7). PRG fixed, no work RAM, mirroring as
// the header says.
#include "mappers/latch_board.h"

namespace {

void apply(uint8_t latch) {
  host::mapPrg16k(8, 0);
  host::mapPrg16k(12, board::prg16kCount() - 1);
  board::mapChr4k(0, latch & 0x07);
  board::mapChr4k(4, ((latch >> 4) & 0x07) | 0x04);
}

constexpr LatchBoardConfig sunsoft1{184, 6, 7, false, true, apply};

}  // namespace

extern const MapperDefinition sunsoft1Board = LatchBoard<sunsoft1>::definition();
