// Bandai's discrete boards, one register at $8000-$FFFF, the last 16 KB fixed
// at $C000:
//   70  bits 4-7 16 KB PRG bank at $8000, bits 0-3 8 KB CHR bank; mirroring
//       as the header says
//   152 bits 4-6 16 KB PRG bank at $8000, bits 0-3 8 KB CHR bank, bit 7 the
//       one-screen page
#include "mappers/latch_board.h"

namespace {

void apply70(uint8_t latch) {
  host::mapPrg16k(8, latch >> 4);
  host::mapPrg16k(12, board::prg16kCount() - 1);
  board::mapChr8k(latch & 0x0F);
}

void apply152(uint8_t latch) {
  host::mapPrg16k(8, (latch >> 4) & 0x07);
  host::mapPrg16k(12, board::prg16kCount() - 1);
  board::mapChr8k(latch & 0x0F);
  if (latch & 0x80)
    host::mirrorSingleHigh();
  else
    host::mirrorSingleLow();
}

constexpr LatchBoardConfig bandai70{70, 8, 15, true, true, apply70};
constexpr LatchBoardConfig bandai152{152, 8, 15, true, false, apply152};

}  // namespace

extern const MapperDefinition bandai70Board = LatchBoard<bandai70>::definition();
extern const MapperDefinition bandai152Board = LatchBoard<bandai152>::definition();
