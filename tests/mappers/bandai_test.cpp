// Bandai's FCG and LZ93D50 boards over the fake host: their register ranges
// by wiring, and the serial EEPROM taken through whole transfers on its two
// lines, as a game's save routine does.
#include <gtest/gtest.h>

#include "tests/mappers/board_test_support.h"
#include "tests/support/eeprom_lines.h"

namespace {

// The game's side of the EEPROM's lines on the fake cartridge.
EepromLines linesOf(FakeCartridge& cart) {
  return EepromLines([&cart](uint16_t address, uint8_t value) { cart.write(address, value); },
                     [&cart](uint16_t address) { return cart.read(address); });
}

TEST(BandaiEeprom, A24c02KeepsWhatIsWrittenAndReadsItBack) {
  ImageFacts lz{};
  lz.submapper = 5;
  FakeCartridge cart(16, 256, 128, 0x02, lz);
  ASSERT_TRUE(cart.created());
  EXPECT_EQ(cart.sramSize, 256u) << "the battery file is the EEPROM";
  const std::vector<uint8_t>& chip = cart.boardRam["24c02 eeprom"];
  ASSERT_EQ(chip.size(), 256u) << "a memory block of its own";
  EXPECT_EQ(cart.batteryMemory, chip.data());
  EXPECT_EQ(cart.batteryMemoryBytes, 256u);
  EepromLines lines = linesOf(cart);
  lines.start();
  ASSERT_TRUE(lines.send(0xA0));
  ASSERT_TRUE(lines.send(0x10));
  ASSERT_TRUE(lines.send(0x5A));
  ASSERT_TRUE(lines.send(0xC3));
  lines.stop();
  EXPECT_EQ(chip[0x10], 0x5A);
  EXPECT_EQ(chip[0x11], 0xC3);

  lines.start();
  ASSERT_TRUE(lines.send(0xA0));
  ASSERT_TRUE(lines.send(0x10));
  lines.start();
  ASSERT_TRUE(lines.send(0xA1));
  EXPECT_EQ(lines.receive(true), 0x5A);
  EXPECT_EQ(lines.receive(false), 0xC3);
  lines.stop();
  // Another chip's address is not answered.
  lines.start();
  EXPECT_FALSE(lines.send(0x50));
  lines.stop();
}

TEST(BandaiEeprom, A24c01TakesItsAddressInTheFirstByte) {
  FakeCartridge cart(159, 256, 128, 0x02);
  EXPECT_EQ(cart.sramSize, 128u);
  const std::vector<uint8_t>& chip = cart.boardRam["24c01 eeprom"];
  ASSERT_EQ(chip.size(), 128u);
  EXPECT_EQ(cart.batteryMemory, chip.data());
  EepromLines lines = linesOf(cart);
  lines.start();
  ASSERT_TRUE(lines.send(0x21 << 1));
  ASSERT_TRUE(lines.send(0x99));
  lines.stop();
  EXPECT_EQ(chip[0x21], 0x99);
  lines.start();
  ASSERT_TRUE(lines.send(0x21 << 1 | 1));
  EXPECT_EQ(lines.receive(false), 0x99);
  lines.stop();
}

TEST(Bandai, RegisterRangesFollowTheWiring) {
  ImageFacts fcgFacts{};
  fcgFacts.submapper = 4;
  FakeCartridge fcg(16, 256, 128, 0, fcgFacts);
  fcg.write(0x8008, 3);  // not the FCG's range
  EXPECT_EQ(prgBanks(fcg)[0], 0);
  fcg.write(0x6008, 3);
  EXPECT_EQ(prgBanks(fcg), (std::vector<int>{6, 7, 30, 31}));
  fcg.write(0x6009, 1);
  EXPECT_EQ(nameTables(fcg), (std::vector<int>{0, 0, 1, 1}));
  fcg.write(0x6003, 0x21);
  EXPECT_EQ(fcg.chrRomBank(3), 0x21);

  FakeCartridge withRam(153, 512, 0, 0x02);
  withRam.write(0x8000, 1);  // PRG bit 18
  withRam.write(0x8008, 2);
  EXPECT_EQ(prgBanks(withRam), (std::vector<int>{36, 37, 62, 63}));
  withRam.write(0x6000, 0x11);  // disabled work RAM
  EXPECT_EQ(withRam.workRam[0], 0);
  withRam.write(0x800D, 0x20);
  withRam.write(0x6000, 0x11);
  EXPECT_EQ(withRam.workRam[0], 0x11);
}

}  // namespace
