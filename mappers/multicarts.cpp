// Multicarts whose register is the address of the write (and its data):
//   58   A0-A2 PRG, A3-A5 8 KB CHR, A6 16 KB mode, A7 horizontal
//   61   A0-A3 and A5 16 KB PRG, A4 16 KB mode, A7 horizontal; 8 KB CHR A8-A11
//   62   A8-A13 and A6 PRG, A5 16 KB mode, A7 horizontal; CHR A0-A4 and data bits 0-1
//   200  A0-A2 16 KB PRG (mirrored) and 8 KB CHR, A3 vertical
//   201  A0-A7 32 KB PRG and 8 KB CHR
//   202  A1-A3 16 KB PRG and 8 KB CHR, A0 horizontal; A0 and A3 both set: 32 KB
//   212  A0-A2 8 KB CHR; A14 clear: 16 KB PRG A0-A2 mirrored, set: 32 KB A1-A2; A3 horizontal
//   225  A6-A11 and A14 PRG, A12 16 KB mode, A13 horizontal; CHR A0-A5 and A14
//   227  A2-A6 and A8 PRG, A0 32 KB, A7 normal/last-bank mode, A9 last bank, A1 horizontal
//   228  Action 52: A6-A10 PRG page, A11-A12 chip (3 reads as 2), A5 16 KB mode,
//        A13 horizontal; CHR A0-A3 and data bits 0-1
//   229  A0-A4 16 KB PRG mirrored (0: the first 32 KB) and 8 KB CHR, A5 horizontal
//   231  A1-A4 and A5 PRG ($8000 even, $C000 with A5), A7 horizontal
//   242  A3-A6 32 KB PRG, A1 horizontal
#include "mappers/latch_board.h"

namespace {

using board::mapPrg16Pair;
using board::mirrorVerticalIf;

void apply58(uint16_t a, uint8_t) {
  mapPrg16Pair(a & 7, a & 0x40);
  board::mapChr8k((a >> 3) & 7);
  mirrorVerticalIf(!(a & 0x80));
}

void apply61(uint16_t a, uint8_t) {
  const uintptr_t bank = (a & 0x0F) << 1 | ((a >> 5) & 1);
  if (a & 0x10)
    mapPrg16Pair(bank, true);
  else
    host::mapPrg32k(8, bank >> 1);
  board::mapChr8k((a >> 8) & 0x0F);
  mirrorVerticalIf(!(a & 0x80));
}

void apply62(uint16_t a, uint8_t d) {
  const uintptr_t bank = ((a >> 8) & 0x3F) | (a & 0x40);
  mapPrg16Pair(bank, a & 0x20);
  board::mapChr8k(((a & 0x1F) << 2) | (d & 3));
  mirrorVerticalIf(!(a & 0x80));
}

void apply200(uint16_t a, uint8_t) {
  mapPrg16Pair(a & 7, true);
  board::mapChr8k(a & 7);
  mirrorVerticalIf(a & 8);
}

void apply201(uint16_t a, uint8_t) {
  host::mapPrg32k(8, a & 0xFF);
  board::mapChr8k(a & 0xFF);
}

void apply202(uint16_t a, uint8_t) {
  const uintptr_t bank = (a >> 1) & 7;
  mapPrg16Pair(bank, (a & 9) != 9);
  board::mapChr8k(bank);
  mirrorVerticalIf(!(a & 1));
}

void apply212(uint16_t a, uint8_t) {
  if (a & 0x4000)
    host::mapPrg32k(8, (a >> 1) & 3);
  else
    mapPrg16Pair(a & 7, true);
  board::mapChr8k(a & 7);
  mirrorVerticalIf(!(a & 8));
}

void apply225(uint16_t a, uint8_t) {
  const uintptr_t high = (a >> 14) & 1;
  const uintptr_t bank = ((a >> 6) & 0x3F) | high << 6;
  mapPrg16Pair(bank, a & 0x1000);
  board::mapChr8k((a & 0x3F) | high << 6);
  mirrorVerticalIf(!(a & 0x2000));
}

void apply227(uint16_t a, uint8_t) {
  const uintptr_t bank = ((a >> 2) & 0x1F) | ((a >> 3) & 0x20);
  const bool whole = a & 0x01;
  if (a & 0x80) {
    mapPrg16Pair(bank, !whole);
  } else {
    host::mapPrg16k(8, whole ? bank & ~uintptr_t{1} : bank);
    host::mapPrg16k(12, (bank & 0x38) | ((a & 0x200) ? 7 : 0));
  }
  board::mapChr8k(0);
  mirrorVerticalIf(!(a & 0x02));
}

void apply228(uint16_t a, uint8_t d) {
  uintptr_t chip = (a >> 11) & 3;
  if (chip == 3) chip = 2;
  const uintptr_t bank = chip << 5 | ((a >> 6) & 0x1F);
  mapPrg16Pair(bank, a & 0x20);
  board::mapChr8k((a & 0x0F) << 2 | (d & 3));
  mirrorVerticalIf(!(a & 0x2000));
}

void apply229(uint16_t a, uint8_t) {
  const uintptr_t bank = a & 0x1F;
  if (bank == 0)
    host::mapPrg32k(8, 0);
  else
    mapPrg16Pair(bank, true);
  board::mapChr8k(bank);
  mirrorVerticalIf(!(a & 0x20));
}

void apply231(uint16_t a, uint8_t) {
  const uintptr_t bank = (a & 0x1E);
  host::mapPrg16k(8, bank);
  host::mapPrg16k(12, bank | ((a >> 5) & 1));
  board::mapChr8k(0);
  mirrorVerticalIf(!(a & 0x80));
}

void apply242(uint16_t a, uint8_t) {
  host::mapPrg32k(8, (a >> 3) & 0x0F);
  board::mapChr8k(0);
  mirrorVerticalIf(!(a & 0x02));
}

constexpr AddressLatchConfig multicart58{58, 8, 15, false, apply58};
constexpr AddressLatchConfig multicart61{61, 8, 15, false, apply61};
constexpr AddressLatchConfig multicart62{62, 8, 15, false, apply62};
constexpr AddressLatchConfig multicart200{200, 8, 15, false, apply200};
constexpr AddressLatchConfig multicart201{201, 8, 15, false, apply201};
constexpr AddressLatchConfig multicart202{202, 8, 15, false, apply202};
constexpr AddressLatchConfig multicart212{212, 8, 15, false, apply212};
constexpr AddressLatchConfig multicart225{225, 8, 15, false, apply225};
constexpr AddressLatchConfig multicart227{227, 8, 15, true, apply227};
constexpr AddressLatchConfig multicart228{228, 8, 15, false, apply228};
constexpr AddressLatchConfig multicart229{229, 8, 15, false, apply229};
constexpr AddressLatchConfig multicart231{231, 8, 15, false, apply231};
constexpr AddressLatchConfig multicart242{242, 8, 15, true, apply242};

}  // namespace

extern const MapperDefinition multicart58Board = AddressLatchBoard<multicart58>::definition();
extern const MapperDefinition multicart61Board = AddressLatchBoard<multicart61>::definition();
extern const MapperDefinition multicart62Board = AddressLatchBoard<multicart62>::definition();
extern const MapperDefinition multicart200Board = AddressLatchBoard<multicart200>::definition();
extern const MapperDefinition multicart201Board = AddressLatchBoard<multicart201>::definition();
extern const MapperDefinition multicart202Board = AddressLatchBoard<multicart202>::definition();
extern const MapperDefinition multicart212Board = AddressLatchBoard<multicart212>::definition();
extern const MapperDefinition multicart225Board = AddressLatchBoard<multicart225>::definition();
extern const MapperDefinition multicart227Board = AddressLatchBoard<multicart227>::definition();
extern const MapperDefinition multicart228Board = AddressLatchBoard<multicart228>::definition();
extern const MapperDefinition multicart229Board = AddressLatchBoard<multicart229>::definition();
extern const MapperDefinition multicart231Board = AddressLatchBoard<multicart231>::definition();
extern const MapperDefinition multicart242Board = AddressLatchBoard<multicart242>::definition();
