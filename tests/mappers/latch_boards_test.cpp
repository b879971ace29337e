// The one-register boards over the fake host: what each window shows after
// a few writes, what a soft reset keeps, and the register ranges they decode.
#include <gtest/gtest.h>

#include "tests/mappers/board_test_support.h"

namespace {

// The second argument is a count, not an end: range(40, 8) gives 40 to 47, the eight 1 KB banks of
// 8 KB CHR bank 5.
std::vector<int> range(int first, int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(first + i);
  return values;
}
// One -1 for each of the eight pattern pages, which is what chrRomBank() reports for a page that
// is not CHR ROM. This constant and the two below must stay above latchCases: objects at namespace
// scope are initialised in the order they are defined, and the table copies them.
const std::vector<int> noChrRom(8, -1);
const std::vector<int> vertical{0, 1, 0, 1};
const std::vector<int> horizontal{0, 0, 1, 1};

struct LatchCase {
  const char* name;
  int mapper;
  int prgKb;
  int chrKb;
  // Bit 0 asks for vertical mirroring, but only boards without a mirroring register of their own
  // keep it: Multicart113Horizontal sets it and still ends up horizontal after its write.
  uint8_t flags;
  Writes writes;
  // A 16 KB bank n appears here as 2n, 2n + 1 and a 32 KB bank n as 4n to 4n + 3.
  std::vector<int> prg;         // 8 KB banks at $8000, $A000, $C000, $E000
  // An 8 KB CHR bank n appears as 8n to 8n + 7, a 4 KB bank as 4n to 4n + 3.
  std::vector<int> chr;         // 1 KB CHR ROM banks of pages 0-7
  std::vector<int> nameTables;  // empty: not checked
};

// The expected banks follow from the register's bit fields and the ROM size. Multicart113 writes
// $DA: bits 3-5 give 32 KB bank 3 (12 to 15), bits 0-2 with bit 6 as the fourth bit give CHR bank
// 10 (80 to 87), and bit 7 selects vertical. UxromBankWrapsThroughSize asks for bank 9 of eight,
// so bank 1 shows (2, 3).
const LatchCase latchCases[] = {
    {"Nrom16kShowsTwice", 0, 16, 8, 1, {}, {0, 1, 0, 1}, range(0, 8), vertical},
    {"Nrom32k", 0, 32, 8, 0, {{0x8000, 5}}, {0, 1, 2, 3}, range(0, 8), horizontal},
    {"UxromSwitchesLow16k", 2, 128, 0, 1, {{0x8000, 3}}, {6, 7, 14, 15}, noChrRom, vertical},
    {"UxromBankWrapsThroughSize",
     2,
     128,
     0,
     0,
     {{0xC000, 9}},
     {2, 3, 14, 15},
     noChrRom,
     horizontal},
    {"Uxrom180SwitchesHigh16k", 180, 128, 0, 0, {{0x8000, 5}}, {0, 1, 10, 11}, noChrRom, {}},
    {"CnromSwitchesChr", 3, 32, 32, 0, {{0x8000, 2}}, {0, 1, 2, 3}, range(16, 8), {}},
    {"CnromLastWriteWins", 3, 32, 32, 0, {{0x8000, 2}, {0xFFFF, 1}}, {0, 1, 2, 3}, range(8, 8), {}},
    {"AxromHighScreen", 7, 128, 0, 1, {{0x8000, 0x13}}, {12, 13, 14, 15}, noChrRom, {1, 1, 1, 1}},
    {"AxromLowScreen",
     7,
     128,
     0,
     1,
     {{0x8000, 0x13}, {0x8000, 0x02}},
     {8, 9, 10, 11},
     noChrRom,
     {0, 0, 0, 0}},
    {"ColorDreams", 11, 128, 128, 0, {{0x8000, 0x52}}, {8, 9, 10, 11}, range(40, 8), horizontal},
    {"Gxrom", 66, 128, 32, 1, {{0x8000, 0x21}}, {8, 9, 10, 11}, range(8, 8), vertical},
    {"Jaleco87SwapsBits", 87, 32, 32, 0, {{0x6000, 1}}, {0, 1, 2, 3}, range(16, 8), {}},
    {"Jaleco87SwapsBitsBack", 87, 32, 32, 0, {{0x7FFF, 2}}, {0, 1, 2, 3}, range(8, 8), {}},
    {"Jaleco140", 140, 128, 128, 0, {{0x6000, 0x35}}, {12, 13, 14, 15}, range(40, 8), {}},
    {"Sunsoft1UpperHalfTopBitHigh",
     184,
     32,
     32,
     0,
     {{0x6000, 0x12}},
     {0, 1, 2, 3},
     {8, 9, 10, 11, 20, 21, 22, 23},
     {}},
    {"Nina0306", 79, 64, 64, 0, {{0x4100, 0x0D}}, {4, 5, 6, 7}, range(40, 8), {}},
    {"Nina0306MirrorOfRegister", 79, 64, 64, 0, {{0x5F55, 0x0A}}, {4, 5, 6, 7}, range(16, 8), {}},
    {"Nina0306IgnoresBit8Clear", 79, 64, 64, 0, {{0x4200, 0x0D}}, {0, 1, 2, 3}, range(0, 8), {}},
    {"Bnrom", 34, 128, 0, 0, {{0x8000, 2}}, {8, 9, 10, 11}, noChrRom, {}},
    {"Nina001",
     34,
     64,
     64,
     0,
     {{0x7FFD, 1}, {0x7FFE, 3}, {0x7FFF, 5}},
     {4, 5, 6, 7},
     {12, 13, 14, 15, 20, 21, 22, 23},
     {}},
    {"Camerica71PrgAtC000", 71, 128, 0, 1, {{0xC000, 3}}, {6, 7, 14, 15}, noChrRom, vertical},
    {"Camerica71Ignores8000", 71, 128, 0, 1, {{0x8000, 3}}, {0, 1, 14, 15}, noChrRom, vertical},
    {"Camerica71OneScreen",
     71,
     128,
     0,
     1,
     {{0x9000, 0x10}},
     {0, 1, 14, 15},
     noChrRom,
     {1, 1, 1, 1}},
    {"Un1rom", 94, 128, 0, 1, {{0x8000, 0x0C}}, {6, 7, 14, 15}, noChrRom, vertical},
    {"Bxrom241", 241, 128, 0, 0, {{0x8000, 2}}, {8, 9, 10, 11}, noChrRom, horizontal},
    {"Sachen146SameAsNina", 146, 64, 64, 0, {{0x4100, 0x0D}}, {4, 5, 6, 7}, range(40, 8), {}},
    {"Multicart113", 113, 256, 128, 0, {{0x4100, 0xDA}}, {12, 13, 14, 15}, range(80, 8), vertical},
    {"Multicart113Horizontal",
     113,
     256,
     128,
     1,
     {{0x5300, 0x01}},
     {0, 1, 2, 3},
     range(8, 8),
     horizontal},
    {"Bandai70", 70, 128, 128, 0, {{0x8000, 0x35}}, {6, 7, 14, 15}, range(40, 8), horizontal},
    {"Bandai152OneScreen",
     152,
     128,
     128,
     0,
     {{0x8000, 0xB5}},
     {6, 7, 14, 15},
     range(40, 8),
     {1, 1, 1, 1}},
    {"Sunsoft89", 89, 128, 128, 0, {{0x8000, 0xAD}}, {4, 5, 14, 15}, range(104, 8), {1, 1, 1, 1}},
    {"Sunsoft89LowScreen",
     89,
     128,
     128,
     1,
     {{0x8000, 0x05}},
     {0, 1, 14, 15},
     range(40, 8),
     {0, 0, 0, 0}},
    {"Sunsoft93", 93, 128, 0, 1, {{0x8000, 0x51}}, {10, 11, 14, 15}, noChrRom, vertical},
    {"MagicDragon107", 107, 128, 64, 0, {{0x8000, 0x27}}, {12, 13, 14, 15}, range(56, 8), {}},
    {"Hengedianzi177", 177, 256, 0, 1, {{0x8000, 0x25}}, {20, 21, 22, 23}, noChrRom, horizontal},
    {"Hengedianzi177Vertical",
     177,
     256,
     0,
     0,
     {{0x8000, 0x03}},
     {12, 13, 14, 15},
     noChrRom,
     vertical},
    // Golden Five: $8000-$BFFF takes the block only with bit 3 set.
    {"GoldenFiveBlockAndBank",
     104,
     1024,
     0,
     1,
     {{0x8000, 0x0A}, {0xC000, 3}, {0x9000, 0x05}},
     {70, 71, 94, 95},
     noChrRom,
     vertical},
    {"Camerica232BlockAndBank",
     232,
     256,
     0,
     0,
     {{0x8000, 0x10}, {0xC000, 1}},
     {18, 19, 22, 23},
     noChrRom,
     {}},
};

class LatchBoards : public ::testing::TestWithParam<LatchCase> {};

TEST_P(LatchBoards, WindowsShowTheSelectedBanks) {
  const LatchCase& c = GetParam();
  FakeCartridge cart(c.mapper, c.prgKb, c.chrKb, c.flags);
  ASSERT_TRUE(cart.created());
  writeAll(cart, c.writes);
  EXPECT_EQ(prgBanks(cart), c.prg);
  EXPECT_EQ(chrBanks(cart), c.chr);
  if (!c.nameTables.empty()) {
    EXPECT_EQ(nameTables(cart), c.nameTables);
  }

  // The reset button does not reach the cartridge; the mapping survives it.
  const std::vector<int> before = mappingOf(cart);
  // The mapping compared is the one after the case's writes, so a board that fell back to its
  // power-on banks here would fail.
  cart.softReset();
  EXPECT_EQ(mappingOf(cart), before);
}

// The case's name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Boards, LatchBoards, ::testing::ValuesIn(latchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST takes no parameter, so it runs once and not once per table row.
TEST(LatchBoards, Nina001RegistersAreWorkRamToo) {
  FakeCartridge cart(34, 64, 64);
  cart.write(0x7FFE, 3);
  cart.write(0x7000, 0x5A);
  EXPECT_EQ(cart.read(0x7FFE), 3);
  EXPECT_EQ(cart.read(0x7000), 0x5A);
}

TEST(LatchBoards, Cnrom185GatesChr) {
  FakeCartridge cart(185, 32, 8);
  // Power-on value 0: gated, the pattern pages read $FF.
  EXPECT_EQ(cart.chrRomBank(0), -1);
  // The first byte of the first page and the last byte of the last one are sampled. CHR ROM would
  // give 0 and 7 there, so $FF cannot come from a bank.
  EXPECT_EQ(cart.chrPages[0][0], 0xFF);
  EXPECT_EQ(cart.chrPages[7][1023], 0xFF);
  cart.write(0x8000, 0x21);
  EXPECT_EQ(chrBanks(cart), range(0, 8));
  // $13 gates although its low four bits equal those of $03, which opens the ROM below; looking at
  // the low bits alone would not tell them apart.
  cart.write(0x8000, 0x13);
  EXPECT_EQ(cart.chrRomBank(3), -1);
  EXPECT_EQ(cart.chrPages[3][5], 0xFF);
  cart.write(0x8000, 0x10);
  EXPECT_EQ(cart.chrRomBank(3), -1);
  cart.write(0x8000, 0x03);
  EXPECT_EQ(cart.chrRomBank(3), 3);
}

TEST(LatchBoards, CpromSwitchesTheUpperFourKilobytesOfSixteen) {
  FakeCartridge cart(13, 32, 0);
  cart.write(0x8000, 3);
  EXPECT_EQ(cart.chrRamPage(0), 0);
  EXPECT_EQ(cart.chrRamPage(4), 12);
  EXPECT_EQ(cart.chrRamPage(7), 15);
  // Only the low two bits count: 6 becomes 4 KB bank 2, whose first 1 KB page is 8.
  cart.write(0xC000, 0x06);
  EXPECT_EQ(cart.chrRamPage(4), 8);
}

TEST(LatchBoards, UnknownMapperHasNoInstance) {
  FakeCartridge cart(4000, 32, 8);
  EXPECT_FALSE(cart.created());
}

}  // namespace

namespace {

// 226: the PRG bank from two registers, 16 KB or 32 KB, the mirroring.
TEST(Multicart226, TwoRegistersMakeTheBank) {
  // 2048 KB is 256 banks of 8 KB, the most that one byte per bank can number.
  FakeCartridge cart(226, 2048, 0);
  cart.write(0x8000, 0x80 | 0x40 | 0x20 | 0x03);  // bank 32 + 3, 16 KB mode, vertical
  cart.write(0x8001, 0x01);                       // + 64
  // 16 KB bank 64 + 32 + 3 = 99 is the 8 KB pair 198, 199, and in 16 KB mode it fills both halves.
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{198, 199, 198, 199}));
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 1, 0, 1}));
  cart.write(0x8000, 0x04);  // 32 KB mode: banks 4 and 5 (and bit 6 still 64)
  // 16 KB banks 68 and 69 give 136 to 139; the 64 was kept from the earlier write to $8001.
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{136, 137, 138, 139}));
}

// 250: the MMC3's register chosen by A10, its value the address's low byte.
TEST(Nitra, TheAddressCarriesTheValue) {
  FakeCartridge cart(250, 256, 256);
  cart.write(0x8006, 0x00);  // bank select 6
  // The data written is 0 both times, so the 5 can only have come from the address.
  cart.write(0x8405, 0x00);  // R6 = 5 (A10 set: the data register)
  EXPECT_EQ(prgBanks(cart)[0], 5);
}

}  // namespace
