// Homebrew boards over the fake host: UNROM 512's banks and its flash, which
// the game programs and erases through the flash's command sequences and
// which is the battery file; GTROM's register; Magic Floor's pattern memory.
#include <gtest/gtest.h>

#include "tests/mappers/board_test_support.h"

namespace {

// A flash command at flash address `address` (the 16 KB bank at $8000 chosen
// first through the register at $C000).
void flashWrite(FakeCartridge& cart, uint32_t address, uint8_t value) {
  cart.write(0xC000, static_cast<uint8_t>(address >> 14));
  cart.write(static_cast<uint16_t>(0x8000 | (address & 0x3FFF)), value);
}

TEST(Unrom512, BanksChrRamAndOneScreen) {
  FakeCartridge cart(30, 512, 0, 0x08);  // one-screen wiring
  cart.write(0x8000, 0x80 | 0x40 | 5);
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{10, 11, 62, 63}));
  EXPECT_EQ(cart.chrRamPage(0), 16) << "the third 8 KB of its 32 KB";
  EXPECT_EQ(nameTables(cart), (std::vector<int>{1, 1, 1, 1}));
}

TEST(Unrom512, TheFlashIsProgrammedAndErasedAndIsTheBatteryFile) {
  FakeCartridge cart(30, 512, 0, 0x02);
  ASSERT_NE(cart.batteryMemory, nullptr);
  EXPECT_EQ(cart.batteryMemoryBytes, 512u * 1024);
  EXPECT_EQ(cart.batteryMemory, cart.prg.data());
  const uint32_t target = 3 * 16384 + 0x123;
  flashWrite(cart, 0x5555, 0xAA);
  flashWrite(cart, 0x2AAA, 0x55);
  flashWrite(cart, 0x5555, 0xA0);
  ASSERT_EQ(cart.prg[target], 6);  // its 8 KB bank's number
  flashWrite(cart, target, 0x03);
  EXPECT_EQ(cart.prg[target], 6 & 0x03) << "programming only clears bits";
  // Sector erase: $80, then $AA, $55 and $30 at the sector.
  for (auto [address, value] : std::vector<std::pair<uint32_t, uint8_t>>{
           {0x5555, 0xAA}, {0x2AAA, 0x55}, {0x5555, 0x80}, {0x5555, 0xAA}, {0x2AAA, 0x55}})
    flashWrite(cart, address, value);
  flashWrite(cart, target, 0x30);
  EXPECT_EQ(cart.prg[target & ~0xFFFu], 0xFF);
  EXPECT_EQ(cart.prg[(target & ~0xFFFu) + 4095], 0xFF);
  EXPECT_EQ(cart.prg[(target & ~0xFFFu) + 4096], 6) << "the next sector keeps its bytes";
  // A write without the sequence is a bank switch, not a flash write.
  cart.write(0x8000, 0x77);
  EXPECT_EQ(cart.prg[0], 0);
}

TEST(Gtrom, OneRegisterForPrgChrAndNameTables) {
  FakeCartridge cart(111, 512, 0);
  cart.write(0x5000, 0x30 | 3);
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{12, 13, 14, 15}));
  EXPECT_EQ(cart.chrRamPage(0), 8);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{4, 5, 6, 7}));
  cart.write(0x7000, 0x01);  // the register shows at $7000 too
  EXPECT_EQ(prgBanks(cart)[0], 4);
}

TEST(MagicFloor, NameTableRamIsThePatternMemory) {
  FakeCartridge vertical(218, 32, 0, 0x01);  // PPU A10 picks the page
  EXPECT_EQ(vertical.chrRamPage(0), 0);
  EXPECT_EQ(vertical.chrRamPage(1), 1);
  EXPECT_EQ(vertical.chrRamPage(2), 0);
  ASSERT_NE(vertical.nameTablePages[1], nullptr);
  EXPECT_EQ(vertical.nameTablePages[1], vertical.chrRam + 1024);
}

}  // namespace
