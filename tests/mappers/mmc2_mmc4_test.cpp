// MMC2 and MMC4 over the fake host: PRG layouts and the CHR latches that the
// pattern fetches of tiles $FD and $FE switch, one fetch late.
#include <gtest/gtest.h>

#include "tests/mappers/board_test_support.h"

namespace {

// $B000/$C000: 4 KB banks for $0000 with latch 0 at $FD/$FE; $D000/$E000 for $1000.
void setChr(FakeCartridge& cart, uint8_t fd0, uint8_t fe0, uint8_t fd1, uint8_t fe1) {
  cart.write(0xB000, fd0);
  cart.write(0xC000, fe0);
  cart.write(0xD000, fd1);
  cart.write(0xE000, fe1);
}

TEST(Mmc2, PrgLayout) {
  FakeCartridge cart(9, 128, 128);
  cart.write(0xA000, 3);
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{3, 13, 14, 15}));
  cart.write(0xAFFF, 0x12);  // four bits
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{2, 13, 14, 15}));
}

TEST(Mmc4, PrgLayoutAndWorkRam) {
  FakeCartridge cart(10, 256, 128);
  cart.write(0xA000, 3);
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{6, 7, 30, 31}));
  cart.write(0x6000, 0x77);
  EXPECT_EQ(cart.read(0x6000), 0x77);
}

TEST(Mmc2, MirroringRegister) {
  FakeCartridge cart(9, 128, 128);
  cart.write(0xF000, 1);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 0, 1, 1}));
  cart.write(0xF000, 0);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 1, 0, 1}));
}

// Power-on latches hold $FE.
TEST(Mmc2, LatchesStartAtFe) {
  FakeCartridge cart(9, 128, 128);
  setChr(cart, 1, 2, 3, 4);
  EXPECT_EQ(cart.chrRomBank(0), 8);
  EXPECT_EQ(cart.chrRomBank(4), 16);
}

// A line of background tiles from the table at $1000 with tile $FD in the
// middle: that tile itself still comes from the old bank, the ones after it
// from the $FD bank; tile $FE switches back the same way.
TEST(Mmc2, LatchSwitchesMidLineOneFetchLate) {
  FakeCartridge cart(9, 128, 128);
  setChr(cart, 1, 2, 3, 4);
  std::vector<int> banks;
  const uint8_t tiles[] = {0x10, 0x11, 0xFD, 0x12, 0x13, 0xFE, 0x14, 0x15};
  for (int column = 0; column < 8; ++column) {
    cart.fetch(1, tiles[column], column);
    banks.push_back(cart.chrRomBank(4) / 4);  // 4 KB bank read for this tile
  }
  EXPECT_EQ(banks, (std::vector<int>{4, 4, 4, 3, 3, 3, 4, 4}));
  EXPECT_EQ(cart.chrRomBank(0), 8) << "the other table's latch is untouched";
}

TEST(Mmc2, SpriteFetchesSwitchTheirTable) {
  FakeCartridge cart(9, 128, 128);
  setChr(cart, 1, 2, 3, 4);
  cart.fetch(0, 0xFD, -1);
  cart.fetch(0, 0x00, -1);
  EXPECT_EQ(cart.chrRomBank(0), 4);
  EXPECT_EQ(cart.chrRomBank(4), 16);
}

TEST(Mmc2, BankWritesFollowTheCurrentLatch) {
  FakeCartridge cart(9, 128, 128);
  setChr(cart, 1, 2, 3, 4);
  cart.write(0xE000, 7);  // latch 1 holds $FE: shows at once
  EXPECT_EQ(cart.chrRomBank(4), 28);
  cart.write(0xD000, 9);  // the $FD bank waits for its latch
  EXPECT_EQ(cart.chrRomBank(4), 28);
}

TEST(Mmc4, StateRoundTripKeepsLatchesAndPendingChange) {
  FakeCartridge cart(10, 128, 128);
  setChr(cart, 1, 2, 3, 4);
  cart.write(0xA000, 2);
  cart.write(0xF000, 1);
  cart.fetch(0, 0xFD, 5);
  cart.fetch(0, 0x20, 6);  // latch 0 now $FD
  cart.fetch(1, 0xFD, 7);  // latch 1 changes at the next fetch
  const std::vector<uint8_t> state = cart.saveState();
  const std::vector<int> mapping = mappingOf(cart);

  FakeCartridge fresh(10, 128, 128);
  fresh.loadState(state);
  EXPECT_EQ(mappingOf(fresh), mapping);
  EXPECT_EQ(fresh.chrRomBank(0), 4);
  fresh.fetch(1, 0x00, 8);
  EXPECT_EQ(fresh.chrRomBank(4), 12);
}

// A state loaded and saved again gives the same bytes, before any latch
// change was pending as well as while one is.
TEST(Mmc2, StateSavesTheSameAfterLoading) {
  for (int fetches : {0, 1}) {
    FakeCartridge cart(9, 128, 128);
    setChr(cart, 1, 2, 3, 4);
    if (fetches) cart.fetch(1, 0xFD, 7);
    const std::vector<uint8_t> state = cart.saveState();
    FakeCartridge fresh(9, 128, 128);
    fresh.loadState(state);
    EXPECT_EQ(fresh.saveState(), state) << fetches;
  }
}

}  // namespace

// The latches by the PPU's addresses, as $2007 accesses and the exact
// model's fetches give them: the second plane of tile $FD or $FE switches
// the latch for the access after it; the MMC2's latch 0 only on row 0.
TEST(Mmc2Mmc4Addresses, SecondPlaneReadsSwitchTheLatchForTheNextAccess) {
  for (int mapper : {9, 10}) {
    SCOPED_TRACE(mapper);
    FakeCartridge cart(mapper, 128, 128);
    ASSERT_TRUE(cart.extension && cart.extension->ppuAddress);
    EXPECT_EQ(cart.extension->fetchReports & fetchDataAccesses, uint32_t{fetchDataAccesses});
    cart.write(0xB000, 3);  // table 0, $FD
    cart.write(0xC000, 5);  // table 0, $FE
    cart.write(0xD000, 7);  // table 1, $FD
    cart.write(0xE000, 9);  // table 1, $FE
    EXPECT_EQ(cart.chrRomBank(0), 5 * 4);
    cart.extension->ppuAddress(0x0FD8);
    EXPECT_EQ(cart.chrRomBank(0), 5 * 4) << "the read that sets the latch sees the old bank";
    cart.extension->ppuAddress(0x0000);
    EXPECT_EQ(cart.chrRomBank(0), 3 * 4);
    cart.extension->ppuAddress(0x0FE9);  // row 1: only the MMC4 takes it
    cart.extension->ppuAddress(0x0000);
    EXPECT_EQ(cart.chrRomBank(0), (mapper == 10 ? 5 : 3) * 4);
    cart.extension->ppuAddress(0x1FDD);  // latch 1 takes any row
    cart.extension->ppuAddress(0x2000);
    EXPECT_EQ(cart.chrRomBank(4), 7 * 4);
  }
}
