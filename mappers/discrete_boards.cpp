// Boards without a mapper chip of their own, built from a latch and a few gates:
//   0 NROM     16 or 32 KB PRG, 8 KB CHR, no register
//   2 UxROM    $8000-$FFFF: 16 KB PRG bank at $8000; the last bank fixed at $C000
//   180        $8000-$FFFF: 16 KB PRG bank at $C000; the first bank fixed at $8000
//   94 UN1ROM  $8000-$FFFF: bits 2-4 16 KB PRG bank at $8000; the last bank fixed at $C000
//   3 CNROM    $8000-$FFFF: 8 KB CHR bank
//   185        CNROM whose register also gates the CHR ROM (a copy-protection
//              check): the CHR reads as $FF unless the value has a bit among
//              0-3 set and is not $13; NES 2.0 submappers 4-7 name the one
//              value of bits 0-1 (0-3) that enables it
//   13 CPROM   $8000-$FFFF: bits 0-1 4 KB bank of its 16 KB CHR RAM at $1000; bank 0
//              fixed at $0000
//   7 AxROM    $8000-$FFFF: bits 0-3 32 KB PRG bank, bit 4 one-screen mirroring page
//   241        BxROM with work RAM: $8000-$FFFF 32 KB PRG bank
// All but AxROM keep the header's mirroring and 8 KB of work RAM at $6000.
// UxROM, CNROM and AxROM have bus conflicts when the NES 2.0 submapper is 2.
#include <cstring>

#include "mappers/latch_board.h"

namespace {

uintptr_t lastPrg16k() { return board::prg16kCount() - 1; }

void applyNrom(uint8_t) {
  host::mapPrg16k(8, 0);
  host::mapPrg16k(12, lastPrg16k());  // a 16 KB image shows twice
  board::mapChr8k(0);
}

void applyUxrom(uint8_t latch) {
  host::mapPrg16k(8, latch);
  host::mapPrg16k(12, lastPrg16k());
  board::mapChr8k(0);
}

void applyUxrom180(uint8_t latch) {
  host::mapPrg16k(8, 0);
  host::mapPrg16k(12, latch & 0x07);
  board::mapChr8k(0);
}

void applyUn1rom(uint8_t latch) { applyUxrom(static_cast<uint8_t>(latch >> 2 & 0x07)); }

void applyCnrom(uint8_t latch) {
  host::mapPrg32k(8, 0);
  board::mapChr8k(latch);
}

// While the CHR is gated off the pattern pages show the upper 8 KB of the
// host's CHR RAM (which a CHR-ROM board leaves unused) filled with $FF.
void applyCnrom185(uint8_t latch) {
  host::mapPrg32k(8, 0);
  const uintptr_t submapper = host::submapper();
  const bool chrEnabled = submapper >= 4 && submapper <= 7 ? (latch & 3) == submapper - 4
                                                           : (latch & 0x0F) != 0 && latch != 0x13;
  if (chrEnabled || board::chrIsRam()) {
    board::mapChr8k(0);
    return;
  }
  host::mapChrRam8k(0, 1);
  for (uintptr_t slot = 0; slot < 8; ++slot) std::memset(host::getPpuPage(slot), 0xFF, 1024);
}

void applyCprom(uint8_t latch) {
  host::mapPrg32k(8, 0);
  host::mapChrRam4k(0, 0);
  host::mapChrRam4k(4, latch & 0x03);
}

void applyBxrom(uint8_t latch) {
  host::mapPrg32k(8, latch);
  board::mapChr8k(0);
}

void applyAxrom(uint8_t latch) {
  host::mapPrg32k(8, latch & 0x0F);
  board::mapChr8k(0);
  if (latch & 0x10)
    host::mirrorSingleHigh();
  else
    host::mirrorSingleLow();
}

// NROM has no register: its page range is empty.
constexpr LatchBoardConfig nrom{0, 8, 7, true, true, applyNrom};
constexpr LatchBoardConfig uxrom{2, 8, 15, true, true, applyUxrom, 0, 0, 0, true};
constexpr LatchBoardConfig uxrom180{180, 8, 15, true, true, applyUxrom180};
constexpr LatchBoardConfig un1rom{94, 8, 15, true, true, applyUn1rom};
constexpr LatchBoardConfig cprom{13, 8, 15, true, true, applyCprom};
constexpr LatchBoardConfig bxrom241{241, 8, 15, true, true, applyBxrom};
constexpr LatchBoardConfig cnrom{3, 8, 15, true, true, applyCnrom, 0, 0, 0, true};
constexpr LatchBoardConfig cnrom185{185, 8, 15, true, true, applyCnrom185};
constexpr LatchBoardConfig axrom{7, 8, 15, false, false, applyAxrom, 0, 0, 0, true};

}  // namespace

extern const MapperDefinition nromBoard = LatchBoard<nrom>::definition();
extern const MapperDefinition uxromBoard = LatchBoard<uxrom>::definition();
extern const MapperDefinition uxrom180Board = LatchBoard<uxrom180>::definition();
extern const MapperDefinition un1romBoard = LatchBoard<un1rom>::definition();
extern const MapperDefinition cpromBoard = LatchBoard<cprom>::definition();
extern const MapperDefinition bxrom241Board = LatchBoard<bxrom241>::definition();
extern const MapperDefinition cnromBoard = LatchBoard<cnrom>::definition();
extern const MapperDefinition cnrom185Board = LatchBoard<cnrom185>::definition();
extern const MapperDefinition axromBoard = LatchBoard<axrom>::definition();
