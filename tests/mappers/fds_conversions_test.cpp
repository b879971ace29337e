// The disk games put on cartridges (40, 42, 50): ROM at $6000, the banks
// their registers pick, and the IRQ counters' edges.
#include <gtest/gtest.h>

#include "tests/mappers/board_test_support.h"

namespace {

// The 8 KB banks at $6000, $8000, $A000, $C000, $E000.
std::vector<int> windows(const FakeCartridge& cart) {
  std::vector<int> banks{cart.read(0x6000)};
  for (int bank : prgBanks(cart)) banks.push_back(bank);
  return banks;
}

struct WindowCase {
  const char* name;
  int mapper;
  Writes writes;
  std::vector<int> banks;
};

const WindowCase windowCases[] = {
    {"ntdec2722PowerOn", 40, {}, {6, 4, 5, 0, 7}},
    {"ntdec2722BankAtC000", 40, {{0xE000, 0x0B}}, {6, 4, 5, 3, 7}},
    {"ntdec2722IgnoresC000", 40, {{0xC000, 0x03}}, {6, 4, 5, 0, 7}},
    // N-32's bank bits come as 3, 0, 2, 1: value 1 is bank 4, 6 bank 3.
    {"n32BitOrder", 50, {{0x4020, 0x01}}, {15, 8, 9, 4, 11}},
    {"n32BitOrderHigh", 50, {{0x4020, 0x0E}}, {15, 8, 9, 11, 11}},
    {"n32NeedsA5", 50, {{0x4000 + 0x100, 0x01}, {0x4000, 0x01}}, {15, 8, 9, 0, 11}},
    {"bioMiracle6000", 42, {{0xE000, 0x05}}, {5, 12, 13, 14, 15}},
    {"bioMiracleMirrorOfE000", 42, {{0xFFFC, 0x07}}, {7, 12, 13, 14, 15}},
};

TEST(FdsConversions, WindowsShowTheSelectedBanks) {
  for (const WindowCase& c : windowCases) {
    FakeCartridge cart(c.mapper, 128, 0);
    ASSERT_TRUE(cart.created()) << c.name;
    writeAll(cart, c.writes);
    EXPECT_EQ(windows(cart), c.banks) << c.name;
  }
}

TEST(FdsConversions, BioMiracleChrAndMirroring) {
  FakeCartridge cart(42, 128, 128, 1);
  cart.write(0x8000, 0x0D);
  EXPECT_EQ(cart.chrRomBank(0), 0x68);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 1, 0, 1}));
  cart.write(0xE001, 0x08);
  EXPECT_EQ(nameTables(cart), (std::vector<int>{0, 0, 1, 1}));
}

// Bio Miracle's line rises when bits 13 and 14 of the count are set, stays
// up for 8192 cycles, until the count wraps, and rises again 24576 cycles
// later; stopping the counter takes it down.
TEST(FdsConversions, BioMiracleLineFallsAtTheWrap) {
  FakeCartridge cart(42, 128, 0);
  cart.write(0xE002, 2);
  EXPECT_EQ(cart.clock(0x6000), 0x6000);
  cart.clock(0x2000 - 1);
  EXPECT_TRUE(cart.irqLine);
  cart.clock(1);
  EXPECT_FALSE(cart.irqLine);
  EXPECT_EQ(cart.clock(0x7000), 0x6000);
  cart.write(0xE002, 0);
  EXPECT_FALSE(cart.irqLine);
  EXPECT_EQ(cart.clock(0x8000), -1);
}

// 40 and 50 hold the line until stopped; started again, they count anew.
TEST(FdsConversions, TheFuseHoldsUntilStoppedAndCountsAnew) {
  FakeCartridge cart(40, 128, 0);
  cart.write(0xA000, 0);
  cart.clock(5000);
  EXPECT_TRUE(cart.irqLine);
  cart.clock(5000);
  EXPECT_TRUE(cart.irqLine);
  cart.write(0x8000, 0);
  cart.write(0xA000, 0);
  EXPECT_EQ(cart.clock(5000), 4096);
}

TEST(FdsConversions, StateKeepsTheCount) {
  FakeCartridge cart(50, 128, 0);
  writeAll(cart, {{0x4020, 0x05}, {0x4120, 1}});
  cart.clock(1000);
  const std::vector<uint8_t> state = cart.saveState();
  FakeCartridge fresh(50, 128, 0);
  fresh.loadState(state);
  EXPECT_EQ(windows(fresh), windows(cart));
  EXPECT_EQ(fresh.clock(5000), 3096);
}

}  // namespace
