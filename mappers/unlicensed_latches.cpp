// Unlicensed boards with one data register:
//   38   Bit Corp: $7000-$7FFF bits 0-1 32 KB PRG, bits 2-3 8 KB CHR
//   133  Sachen 3009: $4100-$5FFF (A8 set) bit 2 32 KB PRG, bits 0-1 8 KB CHR
//   144  Color Dreams (Death Race): as 11, but bit 0 only from the ROM's own byte
//   145  Sachen SA-72007: $4100-$5FFF (A8 set) bit 7 8 KB CHR
//   147  Sachen TC-U01-1.5M: $4102-$5FFF (A8 and A1 set) bits 2 and 7 32 KB
//        PRG, bits 3-6 8 KB CHR
//   148  Sachen SA-0037: $8000-$FFFF bit 3 32 KB PRG, bits 0-2 8 KB CHR
//   149  Sachen SA-0036: $8000-$FFFF bit 7 8 KB CHR
//   107  Magic Dragon: $8000-$FFFF bits 1-7 32 KB PRG, bits 0-7 8 KB CHR
//   177  Hengedianzi: $8000-$FFFF bits 0-4 32 KB PRG, bit 5 horizontal (else
//        vertical); CHR RAM, work RAM
//   203  $8000-$FFFF bits 2-7 16 KB PRG at both halves, bits 0-1 8 KB CHR
//   240  $4020-$5FFF bits 4-7 32 KB PRG, bits 0-3 8 KB CHR; work RAM
// The mirroring is the header's but for 177's.
#include "mappers/latch_board.h"

namespace {

void apply38(uint8_t v) {
  host::mapPrg32k(8, v & 3);
  board::mapChr8k((v >> 2) & 3);
}
void apply133(uint8_t v) {
  host::mapPrg32k(8, (v >> 2) & 1);
  board::mapChr8k(v & 3);
}
// The ROM's byte under the write takes part in it (bus conflict) for bit 0.
void apply144(uint8_t v) {
  host::mapPrg32k(8, v & 3);
  board::mapChr8k(v >> 4);
}
void apply145(uint8_t v) {
  host::mapPrg32k(8, 0);
  board::mapChr8k(v >> 7);
}
void apply147(uint8_t v) {
  host::mapPrg32k(8, ((v >> 2) & 1) | ((v >> 6) & 2));
  board::mapChr8k((v >> 3) & 0x0F);
}
void apply148(uint8_t v) {
  host::mapPrg32k(8, (v >> 3) & 1);
  board::mapChr8k(v & 7);
}
void apply149(uint8_t v) {
  host::mapPrg32k(8, 0);
  board::mapChr8k(v >> 7);
}
void apply107(uint8_t v) {
  host::mapPrg32k(8, v >> 1);
  board::mapChr8k(v);
}
void apply177(uint8_t v) {
  host::mapPrg32k(8, v & 0x1F);
  board::mapChr8k(0);
  board::mirrorVerticalIf(!(v & 0x20));
}
void apply203(uint8_t v) {
  board::mapPrg16Pair(v >> 2, true);
  board::mapChr8k(v & 3);
}
void apply240(uint8_t v) {
  host::mapPrg32k(8, v >> 4);
  board::mapChr8k(v & 0x0F);
}

constexpr LatchBoardConfig bitCorp38{38, 7, 7, false, true, apply38};
constexpr LatchBoardConfig sachen133{133, 4, 5, false, true, apply133, 0x4100, 0x4100};
constexpr LatchBoardConfig colorDreams144{144, 8, 15, false, true, apply144, 0, 0, 0x01};
constexpr LatchBoardConfig sachen145{145, 4, 5, false, true, apply145, 0x4100, 0x4100};
constexpr LatchBoardConfig sachen147{147, 4, 5, false, true, apply147, 0x4102, 0x4102};
constexpr LatchBoardConfig sachen148{148, 8, 15, false, true, apply148};
constexpr LatchBoardConfig sachen149{149, 8, 15, false, true, apply149};
constexpr LatchBoardConfig magicDragon107{107, 8, 15, false, true, apply107};
constexpr LatchBoardConfig hengedianzi177{177, 8, 15, true, false, apply177};
constexpr LatchBoardConfig multicart203{203, 8, 15, false, true, apply203};
constexpr LatchBoardConfig board240{240, 4, 5, true, true, apply240};

}  // namespace

extern const MapperDefinition bitCorp38Board = LatchBoard<bitCorp38>::definition();
extern const MapperDefinition sachen133Board = LatchBoard<sachen133>::definition();
extern const MapperDefinition colorDreams144Board = LatchBoard<colorDreams144>::definition();
extern const MapperDefinition sachen145Board = LatchBoard<sachen145>::definition();
extern const MapperDefinition sachen147Board = LatchBoard<sachen147>::definition();
extern const MapperDefinition sachen148Board = LatchBoard<sachen148>::definition();
extern const MapperDefinition sachen149Board = LatchBoard<sachen149>::definition();
extern const MapperDefinition magicDragon107Board = LatchBoard<magicDragon107>::definition();
extern const MapperDefinition hengedianzi177Board = LatchBoard<hengedianzi177>::definition();
extern const MapperDefinition multicart203Board = LatchBoard<multicart203>::definition();
extern const MapperDefinition board240Board = LatchBoard<board240>::definition();

// 143 Sachen TC-A001-72: NROM whose $4100-$5FFF reads answer the game's
// protection check with the address's low six bits inverted, bit 6 set.
namespace {

uintptr_t readProtection(uintptr_t page, uintptr_t offset) {
  const uint16_t address = board::address(page, offset);
  if (!(address & 0x100)) return address >> 8;
  return (~address & 0x3F) | 0x40;
}

void reset143(uintptr_t*, uintptr_t) {
  host::mapPrg32k(8, 0);
  board::mapChr8k(0);
  host::mirrorFromHeader();
  host::setReadHandler(4, readProtection);
  host::setReadHandler(5, readProtection);
}

}  // namespace

extern const MapperDefinition sachen143Board{.number = 143, .reset = reset143};
