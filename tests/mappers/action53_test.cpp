// Action 53 over the fake host: register select, the PRG modes and game
// sizes under the outer bank, CHR RAM banks and the one-screen bit.
#include <gtest/gtest.h>

#include "tests/mappers/board_test_support.h"

namespace {

void setRegister(FakeCartridge& cart, uint8_t select, uint8_t value) {
  cart.write(0x5000, select);
  cart.write(0x8000, value);
}

TEST(Action53, PowerOnShowsTheLastThirtyTwoKilobytes) {
  FakeCartridge cart(28, 1024, 0);
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{124, 125, 126, 127}));
}

struct ModeCase {
  const char* name;
  uint8_t mode;
  uint8_t outer;
  uint8_t inner;
  std::vector<int> banks;  // 8 KB banks at $8000, $A000, $C000, $E000
};

TEST(Action53, PrgModesAndGameSizes) {
  const ModeCase cases[] = {
      {"nrom 32k", 0x00, 5, 0x0F, {20, 21, 22, 23}},
      {"bnrom 64k", 0x10, 5, 0x00, {16, 17, 18, 19}},  // inner bit 0 replaces outer bit 0
      {"bnrom 128k", 0x20, 5, 0x02, {24, 25, 26, 27}},
      {"unrom 128k, $C000 fixed", 0x2C, 7, 0x03, {22, 23, 30, 31}},
      {"unrom 256k, $C000 fixed", 0x3C, 7, 0x09, {18, 19, 30, 31}},
      {"180-style, $8000 fixed", 0x28, 7, 0x05, {28, 29, 26, 27}},
  };
  for (const ModeCase& c : cases) {
    FakeCartridge cart(28, 1024, 0);
    setRegister(cart, 0x80, c.mode);
    setRegister(cart, 0x81, c.outer);
    setRegister(cart, 0x01, c.inner);
    EXPECT_EQ(prgBanks(cart), c.banks) << c.name;
  }
}

TEST(Action53, SelectTakesOnlyBitsSevenAndZero) {
  FakeCartridge cart(28, 1024, 0);
  setRegister(cart, 0xFF, 3);  // the outer bank register
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{12, 13, 14, 15}));
  cart.write(0xC123, 2);  // any $8000-$FFFF address writes it again
  EXPECT_EQ(prgBanks(cart), (std::vector<int>{8, 9, 10, 11}));
}

TEST(Action53, ChrBanksAndMirroring) {
  FakeCartridge cart(28, 256, 0);
  setRegister(cart, 0x80, 0x02);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 1, 0, 1}));
  setRegister(cart, 0x00, 0x11);  // mirroring is not one-screen: bit 4 ignored
  EXPECT_EQ(cart.chrRamPage(0), 8);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 1, 0, 1}));
  setRegister(cart, 0x80, 0x00);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 0, 0, 0}));
  setRegister(cart, 0x01, 0x10);  // one-screen: bit 4 picks the screen
  EXPECT_EQ(nameTables(cart), (std::vector<int>{1, 1, 1, 1}));
  setRegister(cart, 0x00, 0x02);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(cart.chrRamPage(0), 16) << "the fake host has all 32 KB of the board's CHR RAM";
}

TEST(Action53, StateRoundTrip) {
  FakeCartridge cart(28, 1024, 0);
  setRegister(cart, 0x80, 0x2F);
  setRegister(cart, 0x81, 9);
  setRegister(cart, 0x00, 1);
  setRegister(cart, 0x01, 6);
  cart.write(0x5000, 0x81);
  const std::vector<uint8_t> state = cart.saveState();
  const std::vector<int> mapping = mappingOf(cart);

  FakeCartridge fresh(28, 1024, 0);
  fresh.loadState(state);
  EXPECT_EQ(mappingOf(fresh), mapping);
  fresh.write(0x8000, 1);  // the selected register came along: outer bank 1
  EXPECT_EQ(fresh.prgBankAt(0xE000), 7);
}

}  // namespace
