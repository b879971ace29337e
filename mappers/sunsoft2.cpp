// Sunsoft-2, one register at $8000-$FFFF, the last 16 KB fixed at $C000:
//   89 (on the Sunsoft-3 board) bits 4-6 16 KB PRG bank at $8000; bit 7 and
//      bits 0-2 the 8 KB CHR bank (bit 7 its bit 3); bit 3 the one-screen page
//   93 (on the Sunsoft-3R board) bits 4-6 16 KB PRG bank at $8000; CHR RAM
//      (bit 0, its enable, is not modelled); mirroring as the header says
#include "mappers/latch_board.h"

namespace {

void apply89(uint8_t latch) {
  host::mapPrg16k(8, (latch >> 4) & 0x07);
  host::mapPrg16k(12, board::prg16kCount() - 1);
  board::mapChr8k(((latch >> 4) & 0x08) | (latch & 0x07));
  if (latch & 0x08)
    host::mirrorSingleHigh();
  else
    host::mirrorSingleLow();
}

void apply93(uint8_t latch) {
  host::mapPrg16k(8, (latch >> 4) & 0x07);
  host::mapPrg16k(12, board::prg16kCount() - 1);
  board::mapChr8k(0);
}

constexpr LatchBoardConfig sunsoft89{89, 8, 15, true, false, apply89};
constexpr LatchBoardConfig sunsoft93{93, 8, 15, true, true, apply93};

}  // namespace

extern const MapperDefinition sunsoft89Board = LatchBoard<sunsoft89>::definition();
extern const MapperDefinition sunsoft93Board = LatchBoard<sunsoft93>::definition();
