// The boards of the table that no program or check image drives, over the
// fake host: what every bank register, the mirroring and the work RAM
// switches make of the windows, by each board's documented register layout,
// and a state that brings the same mapping back in a fresh instance.
#include <gtest/gtest.h>

#include "tests/mappers/board_test_support.h"

namespace {

std::vector<int> range(int first, int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(first + i);
  return values;
}
// The 8 KB banks at $8000-$FFFF of two 16 KB windows: first and the next, second and the next.
std::vector<int> pairs(int first, int second) { return {first, first + 1, second, second + 1}; }
const std::vector<int> vertical{0, 1, 0, 1};
const std::vector<int> horizontal{0, 0, 1, 1};
const std::vector<int> screenLow{0, 0, 0, 0};
const std::vector<int> screenHigh{1, 1, 1, 1};

ImageFacts factsFor(int submapper) {
  ImageFacts facts{};
  if (submapper >= 0) {
    facts.nes2 = 1;
    facts.submapper = static_cast<uint32_t>(submapper);
  }
  return facts;
}

// The ROM byte under a write to `address` as the board maps it now becomes
// $FF, so that a board with bus conflicts takes the written value whole.
void romAnswersFf(FakeCartridge& cart, uint16_t address) {
  cart.prg[static_cast<size_t>(cart.prgBankAt(address)) * 8192 + (address & 0x1FFF)] = 0xFF;
}

struct RowCase {
  const char* name;
  int mapper;
  int submapper;  // -1: an iNES 1 header
  int prgKb;
  int chrKb;
  uint8_t flags;
  Writes writes;
  std::vector<int> prg;         // 8 KB banks at $8000, $A000, $C000, $E000
  std::vector<int> chr;         // 1 KB CHR ROM banks of pages 0-7; empty: not checked
  std::vector<int> nameTables;  // empty: not checked
  uint16_t conflictFreeAt = 0;  // where the ROM reads $FF for the writes (bus conflicts)
};

const RowCase rowCases[] = {
    // 15 K-1029: the address's low bits the mode, the data the 16 KB bank.
    {"k1029Mode0Nrom256", 15, -1, 512, 0, 0, {{0x8000, 0x04}}, {8, 9, 10, 11}, {}, vertical},
    {"k1029Mode1Unrom", 15, -1, 512, 0, 0, {{0x8001, 0x4A}}, {20, 21, 30, 31}, {}, horizontal},
    {"k1029Mode2Nrom64", 15, -1, 512, 0, 0, {{0x8002, 0x85}}, {11, 11, 11, 11}, {}, vertical},
    {"k1029Mode3Nrom128", 15, -1, 512, 0, 0, {{0xFFFF, 0x06}}, {12, 13, 12, 13}, {}, vertical},
    // 41 Caltron: the outer register is the address at $6000-$67FF; the inner
    // CHR bits take writes only while the outer one opens them (A2).
    {"caltronOpen",
     41,
     -1,
     256,
     128,
     0,
     {{0x602D, 0}, {0x8000, 2}},
     range(20, 4),
     range(48, 8),
     horizontal},
    {"caltronClosed",
     41,
     -1,
     256,
     128,
     0,
     {{0x6003, 0}, {0x8000, 3}},
     range(12, 4),
     range(0, 8),
     vertical},
    {"caltronPast67FF", 41, -1, 256, 128, 0, {{0x6805, 0}}, range(0, 4), range(0, 8), vertical},
    // 46 Rumble Station: outer at $6000, inner at $8000.
    {"rumbleStation",
     46,
     -1,
     512,
     256,
     0,
     {{0x6000, 0x35}, {0x8000, 0x51}},
     range(44, 4),
     range(232, 8),
     {}},
    // 246 Feng Shen Bang: four 8 KB PRG and four 2 KB CHR registers at $6000.
    {"fengShenBang",
     246,
     -1,
     256,
     128,
     0,
     {{0x6000, 3}, {0x6001, 4}, {0x6002, 5}, {0x6003, 6}, {0x6004, 0x10}, {0x6007, 0x13}},
     {3, 4, 5, 6},
     {32, 33, 2, 3, 4, 5, 38, 39},
     {}},
    // NES 2.0 submapper 2 of UxROM, CNROM and AxROM: bus conflicts; 1: none.
    {"uxromConflicts", 2, 2, 128, 0, 1, {{0x8000, 3}}, pairs(0, 14), {}, vertical},
    {"uxromConflictsWithFf", 2, 2, 128, 0, 1, {{0xFFF0, 3}}, pairs(6, 14), {}, vertical, 0xFFF0},
    {"uxromWithoutConflicts", 2, 1, 128, 0, 1, {{0x8000, 3}}, pairs(6, 14), {}, vertical},
    {"cnromConflicts", 3, 2, 32, 32, 0, {{0x8000, 2}}, range(0, 4), range(0, 8), {}},
    {"cnromConflictsWithFf", 3, 2, 32, 32, 0, {{0xFFF0, 2}}, range(0, 4), range(16, 8), {}, 0xFFF0},
    {"axromConflicts", 7, 2, 128, 0, 0, {{0x8000, 0x13}}, range(0, 4), {}, screenLow},
    {"axromWithoutConflicts", 7, 1, 128, 0, 0, {{0x8000, 0x13}}, range(12, 4), {}, screenHigh},
    // 34 by its NES 2.0 submapper: 1 NINA-001, 2 BNROM, whatever the CHR.
    {"nina001BySubmapper", 34, 1, 64, 8, 0, {{0x7FFD, 1}, {0x8000, 0}}, range(4, 4), {}, {}},
    {"bnromBySubmapper", 34, 2, 128, 16, 0, {{0x8000, 2}, {0x7FFD, 1}}, range(8, 4), {}, {}},
    // MMC1 PRG bank 1 by the serial port in mode 3; SEROM (submapper 5) does not hear it.
    {"mmc1SwitchesItsPrg",
     1,
     -1,
     32,
     0,
     0,
     {{0xE000, 1}, {0xE000, 0}, {0xE000, 0}, {0xE000, 0}, {0xE000, 0}},
     pairs(2, 2),
     {},
     {}},
    {"seromKeepsItsPrg",
     1,
     5,
     32,
     0,
     0,
     {{0xE000, 1}, {0xE000, 0}, {0xE000, 0}, {0xE000, 0}, {0xE000, 0}},
     range(0, 4),
     {},
     {}},
    // One register boards.
    {"bitCorp", 38, -1, 128, 32, 0, {{0x7000, 0x0E}}, range(8, 4), range(24, 8), {}},
    {"bitCorpIgnores6000", 38, -1, 128, 32, 0, {{0x6FFF, 0x0F}}, range(0, 4), range(0, 8), {}},
    {"sachen3009", 133, -1, 64, 32, 0, {{0x4100, 0x06}}, range(4, 4), range(16, 8), {}},
    {"sachen3009NeedsA8", 133, -1, 64, 32, 0, {{0x4200, 0x07}}, range(0, 4), range(0, 8), {}},
    // 144: bit 0 of the register only where the ROM under the write has it.
    {"deathRaceConflictClearsBit0",
     144,
     -1,
     128,
     128,
     0,
     {{0x8000, 0x53}},
     range(8, 4),
     range(40, 8),
     {}},
    {"deathRaceRomBit0Set", 144, -1, 128, 128, 0, {{0xA000, 0x53}}, range(12, 4), range(40, 8), {}},
    {"sachen72007", 145, -1, 32, 16, 0, {{0x4100, 0x80}}, range(0, 4), range(8, 8), {}},
    {"sachenTcu01", 147, -1, 128, 128, 0, {{0x4102, 0xAC}}, range(12, 4), range(40, 8), {}},
    {"sachenTcu01NeedsA1", 147, -1, 128, 128, 0, {{0x4100, 0xAC}}, range(0, 4), range(0, 8), {}},
    {"sachen0037", 148, -1, 64, 64, 0, {{0x8000, 0x0D}}, range(4, 4), range(40, 8), {}},
    {"sachen0036", 149, -1, 32, 16, 0, {{0xC000, 0x80}}, range(0, 4), range(8, 8), {}},
    {"multicart203", 203, -1, 256, 32, 0, {{0x8000, 0x1B}}, {12, 13, 12, 13}, range(24, 8), {}},
    {"board240", 240, -1, 512, 128, 0, {{0x5FFF, 0xA7}}, range(40, 4), range(56, 8), {}},
    // The address-latch multicarts.
    {"multicart58Nrom256", 58, -1, 128, 64, 0, {{0x801D, 0}}, range(8, 4), range(24, 8), vertical},
    {"multicart58Nrom128",
     58,
     -1,
     128,
     64,
     0,
     {{0x80C6, 0}},
     pairs(12, 12),
     range(0, 8),
     horizontal},
    {"multicart61Nrom128",
     61,
     -1,
     512,
     128,
     0,
     {{0x8A35, 0}},
     pairs(22, 22),
     range(80, 8),
     vertical},
    {"multicart61Nrom256",
     61,
     -1,
     512,
     128,
     0,
     {{0x8085, 0}},
     range(20, 4),
     range(0, 8),
     horizontal},
    {"multicart62Nrom128",
     62,
     -1,
     1024,
     128,
     0,
     {{0x85A3, 2}},
     pairs(10, 10),
     range(112, 8),
     horizontal},
    {"multicart62Nrom256", 62, -1, 1024, 128, 0, {{0x8400, 0}}, range(8, 4), range(0, 8), vertical},
    {"multicart200", 200, -1, 128, 64, 0, {{0x8005, 0}}, pairs(10, 10), range(40, 8), {}},
    {"multicart201", 201, -1, 256, 64, 0, {{0x8003, 0}}, range(12, 4), range(24, 8), {}},
    {"multicart202Nrom128",
     202,
     -1,
     128,
     64,
     0,
     {{0x8004, 0}},
     pairs(4, 4),
     range(16, 8),
     vertical},
    {"multicart202Nrom256",
     202,
     -1,
     128,
     64,
     0,
     {{0x8009, 0}},
     range(8, 4),
     range(32, 8),
     horizontal},
    {"multicart212Nrom128",
     212,
     -1,
     128,
     64,
     0,
     {{0x8005, 0}},
     pairs(10, 10),
     range(40, 8),
     vertical},
    {"multicart212Nrom256",
     212,
     -1,
     128,
     64,
     0,
     {{0xC00E, 0}},
     range(12, 4),
     range(48, 8),
     horizontal},
    {"multicart227Nrom128", 227, -1, 256, 0, 0, {{0x8096, 0}}, pairs(10, 10), {}, horizontal},
    {"multicart227Unrom", 227, -1, 256, 0, 0, {{0x822C, 0}}, pairs(22, 30), {}, vertical},
    {"action52ThirdChip",
     228,
     -1,
     2048,
     128,
     0,
     {{0x9862, 1}},
     pairs(130, 130),
     range(72, 8),
     vertical},
    {"multicart229", 229, -1, 512, 256, 0, {{0x8025, 0}}, pairs(10, 10), range(40, 8), horizontal},
    {"multicart229BankZeroIs32k",
     229,
     -1,
     512,
     256,
     0,
     {{0x8025, 0}, {0x8000, 0}},
     range(0, 4),
     range(0, 8),
     vertical},
    {"multicart231", 231, -1, 512, 0, 0, {{0x80AA, 0}}, pairs(20, 22), {}, horizontal},
    {"multicart242", 242, -1, 512, 0, 0, {{0x802A, 0}}, range(20, 4), {}, horizontal},
    // Jaleco: the strobed banks of 72 and 92 take the ROM's bits too.
    {"jf17Prg", 72, -1, 128, 128, 0, {{0xFFF0, 0x85}}, pairs(10, 14), range(0, 8), {}, 0xFFF0},
    {"jf17Chr", 72, -1, 128, 128, 0, {{0xFFF0, 0x43}}, pairs(0, 14), range(24, 8), {}, 0xFFF0},
    {"jf17RomClearsTheStrobe",
     72,
     -1,
     128,
     128,
     0,
     {{0x8000, 0xC5}},
     pairs(0, 14),
     range(0, 8),
     {}},
    {"jf19Prg", 92, -1, 128, 128, 0, {{0xFFF0, 0x85}}, pairs(0, 10), range(0, 8), {}, 0xFFF0},
    {"jf19Chr", 92, -1, 128, 128, 0, {{0xFFF0, 0x45}}, pairs(0, 0), range(40, 8), {}, 0xFFF0},
    {"jf13", 86, -1, 128, 64, 0, {{0x6000, 0x62}}, range(8, 4), range(48, 8), {}},
    {"jf13IgnoresItsSoundRegister",
     86,
     -1,
     128,
     64,
     0,
     {{0x7000, 0x31}},
     range(0, 4),
     range(0, 8),
     {}},
    // Irem.
    {"irem77",
     77,
     -1,
     128,
     32,
     0,
     {{0x8000, 0x53}},
     range(12, 4),
     {10, 11, -1, -1, -1, -1, -1, -1},
     {0, 1, 2, 3}},
    {"irem78", 78, -1, 128, 128, 0, {{0xFFF0, 0x5B}}, pairs(6, 14), range(40, 8), vertical, 0xFFF0},
    {"irem78Horizontal",
     78,
     -1,
     128,
     128,
     0,
     {{0xFFF0, 0x53}},
     pairs(6, 14),
     range(40, 8),
     horizontal,
     0xFFF0},
    {"irem78OneScreen",
     78,
     1,
     128,
     128,
     0,
     {{0xFFF0, 0x5B}},
     pairs(6, 14),
     range(40, 8),
     screenHigh,
     0xFFF0},
    {"irem78Conflict", 78, -1, 128, 128, 0, {{0x8000, 0x5B}}, pairs(0, 14), range(0, 8), {}},
    {"tamS1Vertical", 97, -1, 256, 0, 0, {{0x8000, 0x85}}, pairs(30, 10), {}, vertical},
    {"tamS1Horizontal", 97, -1, 256, 0, 0, {{0x8000, 0x45}}, pairs(30, 10), {}, horizontal},
    {"tamS1ScreenLow", 97, -1, 256, 0, 0, {{0x8000, 0x05}}, pairs(30, 10), {}, screenLow},
    {"tamS1ScreenHigh", 97, -1, 256, 0, 0, {{0x8000, 0xC5}}, pairs(30, 10), {}, screenHigh},
    // 31: eight 4 KB windows from $5FF8-$5FFF; the last bank at $F000 at power-on.
    {"nsfLike",
     31,
     -1,
     256,
     0,
     0,
     {{0x5FF8, 5}, {0x5FFC, 8}, {0x5FFE, 0x3F}},
     {2, 0, 4, 31},
     {},
     {}},
    // Taito TC0690: TC0190's banks, the mirroring at $E000.
    {"tc0690",
     48,
     -1,
     128,
     256,
     0,
     {{0x8000, 0x45},
      {0x8001, 7},
      {0x8002, 0x12},
      {0x8003, 0x13},
      {0xA000, 0x40},
      {0xA001, 0x41},
      {0xA002, 0x42},
      {0xA003, 0x43},
      {0xE000, 0x40}},
     {5, 7, 14, 15},
     {0x24, 0x25, 0x26, 0x27, 0x40, 0x41, 0x42, 0x43},
     horizontal},
    {"tc0690MirroringNotAt8000",
     48,
     -1,
     128,
     256,
     0,
     {{0x8000, 0x45}},
     {5, 1, 14, 15},
     {},
     vertical},
    // Taito X1-017: 2 KB banks from bits 1-7, PRG from bits 2-7, the halves swapped by $7EF6 bit 1.
    {"x1017",
     82,
     -1,
     128,
     256,
     0,
     {{0x7EF0, 0x12},
      {0x7EF1, 0x16},
      {0x7EF2, 0x30},
      {0x7EF3, 0x31},
      {0x7EF4, 0x32},
      {0x7EF5, 0x33},
      {0x7EFA, 0x14},
      {0x7EFB, 0x18},
      {0x7EFC, 0x1C}},
     {5, 6, 7, 15},
     {18, 19, 22, 23, 0x30, 0x31, 0x32, 0x33},
     horizontal},
    {"x1017Swapped",
     82,
     -1,
     128,
     256,
     0,
     {{0x7EF0, 0x12}, {0x7EF2, 0x30}, {0x7EF6, 0x03}, {0x7EFB, 0x04}, {0x7EFC, 0x08}},
     {0, 1, 2, 15},
     {0x30, 0, 0, 0, 18, 19, 0, 1},
     vertical},
    // 207: X1-005 whose name tables follow bit 7 of the 2 KB banks; $7EF6 does nothing.
    {"x1005NameTables",
     207,
     -1,
     128,
     128,
     0,
     {{0x7EF0, 0x84}, {0x7EF1, 0x06}, {0x7EF6, 0x01}},
     {0, 1, 2, 15},
     {4, 5, 6, 7, 0, 0, 0, 0},
     {1, 1, 0, 0}},
    // Sunsoft-4.
    {"sunsoft4",
     68,
     -1,
     128,
     256,
     0,
     {{0x8000, 0x10},
      {0x9000, 0x11},
      {0xA000, 0x12},
      {0xB000, 0x13},
      {0xF000, 0x13},
      {0xE000, 0x01}},
     pairs(6, 14),
     range(32, 8),
     horizontal},
    {"sunsoft4ScreenHigh", 68, -1, 128, 256, 0, {{0xE000, 0x03}}, pairs(0, 14), {}, screenHigh},
    // VRC1.
    {"vrc1",
     75,
     -1,
     128,
     128,
     0,
     {{0x8000, 3}, {0xA000, 4}, {0xC000, 5}, {0xE000, 0x0A}, {0xF000, 0x0B}, {0x9000, 0x07}},
     {3, 4, 5, 15},
     {104, 105, 106, 107, 108, 109, 110, 111},
     horizontal},
    {"vrc1Vertical",
     75,
     -1,
     128,
     128,
     0,
     {{0xE000, 0x0A}, {0x9000, 0x00}},
     {0, 0, 0, 15},
     {40, 41, 42, 43, 0, 1, 2, 3},
     vertical},
    // Namco 108 relatives (register select at $8000, data at $8001).
    {"namco3446",
     76,
     -1,
     128,
     128,
     0,
     {{0x8000, 2},
      {0x8001, 5},
      {0x8000, 3},
      {0x8001, 6},
      {0x8000, 4},
      {0x8001, 7},
      {0x8000, 5},
      {0x8001, 8},
      {0x8000, 6},
      {0x8001, 3},
      {0x8000, 7},
      {0x8001, 4}},
     {3, 4, 14, 15},
     range(10, 8),
     {}},
    {"namco3425",
     95,
     -1,
     128,
     32,
     0,
     {{0x8000, 0},
      {0x8001, 0x22},
      {0x8000, 1},
      {0x8001, 0x04},
      {0x8000, 2},
      {0x8001, 8},
      {0x8000, 3},
      {0x8001, 9},
      {0x8000, 4},
      {0x8001, 10},
      {0x8000, 5},
      {0x8001, 11}},
     {0, 1, 14, 15},
     {2, 3, 4, 5, 8, 9, 10, 11},
     {1, 1, 0, 0}},
    // 154: Namco 118's CHR halves; bit 6 of every write the one screen.
    {"namco129ScreenLow",
     154,
     -1,
     128,
     128,
     0,
     {{0x8000, 0},
      {0x8001, 4},
      {0x8000, 1},
      {0x8001, 2},
      {0x8000, 2},
      {0x8001, 0x10},
      {0x8000, 3},
      {0x8001, 0x11},
      {0x8000, 4},
      {0x8001, 0x12},
      {0x8000, 5},
      {0x8001, 0x13},
      {0x8000, 0x47},
      {0x8001, 0x08}},
     {0, 8, 14, 15},
     {4, 5, 2, 3, 80, 81, 82, 83},
     screenLow},
    {"namco129ScreenHigh",
     154,
     -1,
     128,
     128,
     0,
     {{0x8000, 0},
      {0x8001, 4},
      {0x8000, 1},
      {0x8001, 2},
      {0x8000, 2},
      {0x8001, 0x10},
      {0x8000, 3},
      {0x8001, 0x11},
      {0x8000, 4},
      {0x8001, 0x12},
      {0x8000, 5},
      {0x8001, 0x13},
      {0x8000, 7},
      {0x8001, 8},
      {0x8000, 6},
      {0x8001, 0x47}},
     {7, 8, 14, 15},
     {4, 5, 2, 3, 80, 81, 82, 83},
     screenHigh},
    // Namco 175 (210 and submapper 1) and 340 (submapper 2).
    {"namco175",
     210,
     1,
     128,
     128,
     1,
     {{0x8000, 0x10},
      {0x8800, 0x11},
      {0x9000, 0x12},
      {0x9800, 0x13},
      {0xA000, 0x14},
      {0xA800, 0x15},
      {0xB000, 0x16},
      {0xB800, 0x17},
      {0xE000, 3},
      {0xE800, 4},
      {0xF000, 5},
      {0xE000, 0xC3}},
     {3, 4, 5, 15},
     range(0x10, 8),
     vertical},
    {"namco175WithoutSubmapper",
     210,
     -1,
     128,
     128,
     0,
     {{0xE800, 9}, {0xE000, 0xC3}},
     {3, 9, 2, 15},
     {},
     horizontal},
    {"namco340Vertical", 210, 2, 128, 128, 0, {{0xE000, 0x43}}, {3, 1, 2, 15}, {}, vertical},
    {"namco340Horizontal", 210, 2, 128, 128, 1, {{0xE000, 0x83}}, {3, 1, 2, 15}, {}, horizontal},
    {"namco340ScreenLow", 210, 2, 128, 128, 0, {{0xE000, 0x03}}, {3, 1, 2, 15}, {}, screenLow},
    {"namco340ScreenHigh", 210, 2, 128, 128, 0, {{0xE000, 0xC3}}, {3, 1, 2, 15}, {}, screenHigh},
    // Sachen 8259A and 8259C: a 2 KB register moved up by one or two bits.
    {"sachen8259a",
     141,
     -1,
     128,
     256,
     0,
     {{0x4100, 0},
      {0x4101, 3},
      {0x4100, 4},
      {0x4101, 1},
      {0x4100, 5},
      {0x4101, 2},
      {0x4100, 7},
      {0x4101, 2}},
     range(8, 4),
     {44, 45, 34, 35, 32, 33, 34, 35},
     horizontal},
    {"sachen8259aOneRegister",
     141,
     -1,
     128,
     256,
     0,
     {{0x4100, 0}, {0x4101, 3}, {0x4100, 7}, {0x4101, 5}},
     range(0, 4),
     {12, 13, 14, 15, 12, 13, 14, 15},
     {0, 1, 1, 1}},
    {"sachen8259c",
     139,
     -1,
     128,
     256,
     0,
     {{0x4100, 0}, {0x4101, 3}, {0x4100, 4}, {0x4101, 1}, {0x4100, 7}, {0x4101, 6}},
     range(0, 4),
     {88, 89, 66, 67, 68, 69, 70, 71},
     screenLow},
    // SA-015 and SA-020A: one 8 KB bank from three registers, in each chip's order.
    {"sachen015",
     150,
     -1,
     128,
     128,
     0,
     {{0x4100, 2},
      {0x4101, 1},
      {0x4100, 4},
      {0x4101, 1},
      {0x4100, 6},
      {0x4101, 2},
      {0x4100, 5},
      {0x4101, 3}},
     range(12, 4),
     range(112, 8),
     {}},
    {"sachen020a",
     243,
     -1,
     128,
     128,
     0,
     {{0x4100, 2},
      {0x4101, 1},
      {0x4100, 4},
      {0x4101, 1},
      {0x4100, 6},
      {0x4101, 2},
      {0x4100, 5},
      {0x4101, 3}},
     range(12, 4),
     range(104, 8),
     {}},
    // Bandai Datach: the LZ93D50's registers at $8000.
    {"datach", 157, -1, 256, 0, 0, {{0x8008, 3}, {0x8009, 1}}, pairs(6, 30), {}, horizontal},
};

// The mapping of a board as the host shows it, but for work RAM (the host's
// part of a state).
std::vector<int> banksOf(const FakeCartridge& cart) {
  std::vector<int> all = mappingOf(cart);
  all.pop_back();
  return all;
}

class BoardRows : public ::testing::TestWithParam<RowCase> {};

TEST_P(BoardRows, RegistersMapTheirBanksAndAStateBringsThemBack) {
  const RowCase& c = GetParam();
  FakeCartridge cart(c.mapper, c.prgKb, c.chrKb, c.flags, factsFor(c.submapper));
  ASSERT_TRUE(cart.created());
  if (c.conflictFreeAt) romAnswersFf(cart, c.conflictFreeAt);
  writeAll(cart, c.writes);
  EXPECT_EQ(prgBanks(cart), c.prg);
  if (!c.chr.empty()) {
    EXPECT_EQ(chrBanks(cart), c.chr);
  }
  if (!c.nameTables.empty()) {
    EXPECT_EQ(nameTables(cart), c.nameTables);
  }

  const bool large = cart.extension && cart.extension->stateSize;
  const std::vector<uint8_t> state = large ? cart.saveBoardState() : cart.saveState();
  FakeCartridge fresh(c.mapper, c.prgKb, c.chrKb, c.flags, factsFor(c.submapper));
  if (large)
    ASSERT_TRUE(fresh.loadBoardState(state));
  else
    fresh.loadState(state);
  EXPECT_EQ(banksOf(fresh), banksOf(cart));
}

INSTANTIATE_TEST_SUITE_P(Boards, BoardRows, ::testing::ValuesIn(rowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the VRC2 and VRC4 wirings: the same registers through other address lines ----

struct VrcWiringCase {
  const char* name;
  int mapper;
  int submapper;
  uint16_t line0;  // the address line of the chip's register input 0
  uint16_t line1;  // and of input 1
  bool vrc4;
};

const VrcWiringCase vrcWirings[] = {
    {"vrc4a", 21, 1, 0x02, 0x04, true},  {"vrc4c", 21, 2, 0x40, 0x80, true},
    {"vrc4f", 23, 1, 0x01, 0x02, true},  {"vrc4e", 23, 2, 0x04, 0x08, true},
    {"vrc2b", 23, 3, 0x01, 0x02, false}, {"vrc4bOrD", 25, -1, 0x02, 0x01, true},
    {"vrc4b", 25, 1, 0x02, 0x01, true},  {"vrc4d", 25, 2, 0x08, 0x04, true},
    {"vrc2c", 25, 3, 0x02, 0x01, false},
};

class VrcWirings : public ::testing::TestWithParam<VrcWiringCase> {};

TEST_P(VrcWirings, EveryRegisterAnswersAtItsLines) {
  const VrcWiringCase& c = GetParam();
  FakeCartridge cart(c.mapper, 256, 256, 0, factsFor(c.submapper));
  ASSERT_TRUE(cart.created());
  const auto at = [&](uint16_t base, unsigned input) {
    return static_cast<uint16_t>(base | ((input & 1) ? c.line0 : 0) | ((input & 2) ? c.line1 : 0));
  };
  cart.write(0x8000, 5);
  cart.write(0xA000, 7);
  // Each 1 KB CHR bank: its low nibble at input 0 or 2, its high bits at 1 or 3.
  for (unsigned bank = 0; bank < 8; ++bank) {
    const uint16_t base = static_cast<uint16_t>(0xB000 + (bank / 2) * 0x1000);
    const unsigned first = (bank & 1) * 2;
    cart.write(at(base, first), static_cast<uint8_t>(bank + 1));
    cart.write(at(base, first + 1), 0x02);
  }
  EXPECT_EQ(chrBanks(cart), (std::vector<int>{0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28}));
  cart.write(0x9000, 1);
  EXPECT_EQ(nameTables(cart), horizontal);
  if (c.vrc4) {
    EXPECT_EQ(prgBanks(cart), (std::vector<int>{5, 7, 30, 31}));
    cart.write(at(0x9000, 2), 0x02);  // PRG mode 1: the second-last bank at $8000
    EXPECT_EQ(prgBanks(cart), (std::vector<int>{30, 7, 5, 31}));
    cart.write(0x9000, 3);
    EXPECT_EQ(nameTables(cart), screenHigh);
    ASSERT_TRUE(cart.extension && cart.extension->cpuClock) << "the VRC4 counts cycles";
  } else {
    cart.write(at(0x9000, 2), 0x02);  // the VRC2's mirroring answers all four
    EXPECT_EQ(nameTables(cart), vertical);
    EXPECT_EQ(prgBanks(cart), (std::vector<int>{5, 7, 30, 31})) << "no PRG mode";
    EXPECT_FALSE(cart.extension && cart.extension->cpuClock) << "no IRQ on the VRC2";
  }
  cart.write(0x6000, 0x5A);
  EXPECT_EQ(cart.read(0x6000), 0x5A) << "work RAM";

  const std::vector<uint8_t> state = cart.saveState();
  FakeCartridge fresh(c.mapper, 256, 256, 0, factsFor(c.submapper));
  fresh.loadState(state);
  EXPECT_EQ(banksOf(fresh), banksOf(cart));
}

INSTANTIATE_TEST_SUITE_P(Boards, VrcWirings, ::testing::ValuesIn(vrcWirings),
                         [](const auto& info) { return std::string(info.param.name); });

// The VRC6b (26) and the VRC7 wirings (85 submappers 1, 2): the VRC6a's and
// the VRC7's registers where their boards put the address lines.
TEST(Vrc6b, ItsRegistersHaveTheTwoLowLinesSwapped) {
  FakeCartridge cart(26, 128, 256);
  ASSERT_TRUE(cart.created());
  writeAll(cart, {{0x8000, 3},
                  {0xC000, 9},
                  {0xD000, 0x20},
                  {0xD002, 0x21},
                  {0xD001, 0x22},
                  {0xD003, 0x23},
                  {0xE000, 0x24},
                  {0xE002, 0x25},
                  {0xE001, 0x26},
                  {0xE003, 0x27},
                  {0xB003, 0x84}});
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{6, 7, 9, 15}));
  EXPECT_EQ(chrBanks(cart), range(0x20, 8));
  EXPECT_EQ(nameTables(cart), horizontal);
}

struct Vrc7Wiring {
  int submapper;
  uint16_t line;     // the second register line
  uint16_t notLine;  // the other board's line, which this one does not hear
};

TEST(Vrc7, EachWiringHearsItsOwnSecondLine) {
  for (const Vrc7Wiring& w : {Vrc7Wiring{1, 0x08, 0x10}, Vrc7Wiring{2, 0x10, 0x08}}) {
    SCOPED_TRACE(w.submapper);
    FakeCartridge cart(85, 128, 256, 0, factsFor(w.submapper));
    ASSERT_TRUE(cart.created());
    cart.write(0x8000, 3);
    cart.write(static_cast<uint16_t>(0x8000 | w.line), 4);
    cart.write(0x9000, 5);
    for (unsigned slot = 0; slot < 8; ++slot)
      cart.write(static_cast<uint16_t>(0xA000 + (slot / 2) * 0x1000 + ((slot & 1) ? w.line : 0)),
                 static_cast<uint8_t>(0x10 + slot));
    cart.write(0xE000, 0x01);
    EXPECT_EQ(prgBanks(cart), (std::vector<int>{3, 4, 5, 15}));
    EXPECT_EQ(chrBanks(cart), range(0x10, 8));
    EXPECT_EQ(nameTables(cart), horizontal);
    cart.write(static_cast<uint16_t>(0x8000 | w.notLine), 7);
    EXPECT_EQ(prgBanks(cart), (std::vector<int>{7, 4, 5, 15})) << "the other line is no line";
  }
}

// ---- work RAM switched on and off by a register ----

struct WorkRamCase {
  const char* name;
  int mapper;
  int submapper;
  Writes on;
  Writes off;
  uint16_t address;
};

const WorkRamCase workRamCases[] = {
    {"vrc6b", 26, -1, {{0xB003, 0x80}}, {{0xB003, 0x00}}, 0x6000},
    {"vrc7b", 85, 1, {{0xE000, 0x80}}, {{0xE000, 0x00}}, 0x7FFF},
    {"vrc7a", 85, 2, {{0xE000, 0x80}}, {{0xE000, 0x00}}, 0x6123},
    {"sunsoft4", 68, -1, {{0xF000, 0x10}}, {{0xF000, 0x00}}, 0x6000},
    {"namco175", 210, 1, {{0xC000, 0x01}}, {{0xC000, 0x00}}, 0x6000},
    {"namco175WithoutSubmapper", 210, -1, {{0xC000, 0x01}}, {{0xC7FF, 0x00}}, 0x7000},
    // SS88006: $9002 bit 0 enables, bit 1 makes writable.
    {"ss88006", 18, -1, {{0x9002, 0x03}}, {{0x9002, 0x01}}, 0x6ABC},
    // X1-005: the 128 bytes at $7F00 (twice) while $7EF8 holds $A3.
    {"x1005", 80, -1, {{0x7EF8, 0xA3}}, {{0x7EF8, 0xA2}}, 0x7F10},
    // X1-017: each part of its 5 KB has its own key.
    {"x1017First2k", 82, -1, {{0x7EF7, 0xCA}}, {{0x7EF7, 0xCB}}, 0x67FF},
    {"x1017Second2k", 82, -1, {{0x7EF8, 0x69}}, {{0x7EF8, 0x00}}, 0x6800},
    {"x1017Last1k", 82, -1, {{0x7EF9, 0x84}}, {{0x7EF9, 0x00}}, 0x7000},
};

class SwitchedWorkRam : public ::testing::TestWithParam<WorkRamCase> {};

TEST_P(SwitchedWorkRam, TakesWritesOnlyWhileSwitchedOn) {
  const WorkRamCase& c = GetParam();
  FakeCartridge cart(c.mapper, 128, 128, 0, factsFor(c.submapper));
  ASSERT_TRUE(cart.created());
  const size_t at = c.address - 0x6000u;
  writeAll(cart, c.off);
  cart.write(c.address, 0x5A);
  EXPECT_EQ(cart.workRam[at], 0) << "written while off";
  writeAll(cart, c.on);
  cart.write(c.address, 0xA5);
  EXPECT_EQ(cart.workRam[at], 0xA5);
  EXPECT_EQ(cart.readBus(c.address), 0xA5);
  writeAll(cart, c.off);
  cart.write(c.address, 0x11);
  EXPECT_EQ(cart.workRam[at], 0xA5) << "kept while off";
}

INSTANTIATE_TEST_SUITE_P(Boards, SwitchedWorkRam, ::testing::ValuesIn(workRamCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The X1-017's key for one part leaves the others shut.
TEST(X1017, OneKeyOpensOnlyItsPart) {
  FakeCartridge cart(82, 128, 128);
  cart.write(0x7EF8, 0x69);
  cart.write(0x6000, 1);
  cart.write(0x6800, 2);
  cart.write(0x7000, 3);
  EXPECT_EQ(cart.workRam[0x0000], 0);
  EXPECT_EQ(cart.workRam[0x0800], 2);
  EXPECT_EQ(cart.workRam[0x1000], 0);
}

// The Namco 340 has no work RAM.
TEST(Namco340, HasNoWorkRam) {
  FakeCartridge cart(210, 128, 128, 0, factsFor(2));
  cart.write(0xC000, 1);
  cart.write(0x6000, 0x5A);
  EXPECT_EQ(cart.workRam[0], 0);
  EXPECT_EQ(cart.read(0x6000), 0x60);
}

// ---- the rest by what sets them apart ----

// The MMC3 clones with CHR RAM in place of some CHR ROM banks.
struct ChrRamCase {
  int mapper;
  uint8_t ramBanks[2];  // two banks that show CHR RAM pages ramPages
  int ramPages[2];
  uint8_t romBanks[2];  // and two that show CHR ROM
};

TEST(Mmc3ChrRamClones, TheirBanksShowRamOrRom) {
  const ChrRamCase cases[] = {
      {74, {8, 9}, {0, 1}, {10, 7}},    {191, {0x81, 0x80}, {1, 0}, {0x01, 0x7F}},
      {192, {8, 11}, {0, 3}, {12, 7}},  {194, {1, 0}, {1, 0}, {2, 3}},
      {195, {3, 0}, {3, 0}, {4, 0x15}},
  };
  for (const ChrRamCase& c : cases) {
    SCOPED_TRACE(c.mapper);
    FakeCartridge cart(c.mapper, 128, 256);
    ASSERT_TRUE(cart.created());
    const uint8_t banks[4] = {c.ramBanks[0], c.ramBanks[1], c.romBanks[0], c.romBanks[1]};
    for (uint8_t r = 2; r < 6; ++r) {
      cart.write(0x8000, r);
      cart.write(0x8001, banks[r - 2]);
    }
    EXPECT_EQ(cart.chrRamPage(4), c.ramPages[0]);
    EXPECT_EQ(cart.chrRamPage(5), c.ramPages[1]);
    EXPECT_TRUE(cart.chrWritable(4));
    EXPECT_EQ(cart.chrRomBank(6), c.romBanks[0]);
    EXPECT_EQ(cart.chrRomBank(7), c.romBanks[1]);
    EXPECT_FALSE(cart.chrWritable(7));
    // And the MMC3 around it: PRG, mirroring and the counter.
    cart.write(0x8000, 6);
    cart.write(0x8001, 5);
    cart.write(0xA000, 1);
    EXPECT_EQ(prgBanks(cart), (std::vector<int>{5, 1, 14, 15}));
    EXPECT_EQ(nameTables(cart), horizontal);
    cart.write(0xC000, 3);
    cart.write(0xC001, 0);
    cart.write(0xE001, 0);
    const std::vector<int> lines = cart.frameOfHooks();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), 3);
  }
}

// The Sachen TC-A001-72's protection answers $4100-$5FFF reads.
TEST(SachenTca00172, AnswersTheProtectionReads) {
  FakeCartridge cart(143, 32, 8);
  ASSERT_TRUE(cart.created());
  EXPECT_EQ(cart.readBus(0x4100), 0x7F);
  EXPECT_EQ(cart.readBus(0x4155), 0x6A);
  EXPECT_EQ(cart.readBus(0x5FFF), 0x40);
  EXPECT_EQ(prgBanks(cart), range(0, 4));
}

// Taito TC0690's line counter: a request after the latch's lines, taken back
// by $C003, none while disabled.
TEST(Tc0690, LineCounterRequestsAndIsAcknowledged) {
  FakeCartridge cart(48, 128, 128);
  cart.write(0xC000, 20);
  cart.write(0xC001, 0);
  std::vector<int> lines = cart.frameOfHooks();
  EXPECT_TRUE(lines.empty()) << "not enabled";
  cart.write(0xC001, 0);
  cart.write(0xC002, 0);
  lines = cart.frameOfHooks();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front(), 20) << "counted as the MMC3 counts";
  cart.write(0xC003, 0);
  EXPECT_FALSE(cart.irqLine);
}

// 31: the last 4 KB at $F000 from power-on, the other windows the first.
TEST(NsfLikeBoard, PowerOnShowsTheLastBankAtF000) {
  FakeCartridge cart(31, 256, 0);
  EXPECT_EQ(cart.read(0xF000), 31);
  EXPECT_EQ(cart.read(0xE000), 0);
  EXPECT_EQ(cart.read(0x9000), 0);
}

// 185 with an NES 2.0 submapper 4-7: only the named value of bits 0-1
// shows the CHR ROM.
TEST(Cnrom185, SubmapperNamesTheEnablingValue) {
  for (int submapper = 4; submapper <= 7; ++submapper) {
    FakeCartridge cart(185, 32, 8, 0, factsFor(submapper));
    for (uint8_t value = 0; value < 4; ++value) {
      cart.write(0x8000, static_cast<uint8_t>(0x20 | value));
      EXPECT_EQ(cart.chrRomBank(0) >= 0, value == submapper - 4) << submapper << " " << int{value};
    }
  }
}

// Bandai Datach: its EEPROM (a 24C02) is the battery file.
TEST(Datach, BatteryFileIsTheEeprom) {
  FakeCartridge cart(157, 256, 0, 0x02);
  EXPECT_EQ(cart.sramSize, 256u);
}

}  // namespace
