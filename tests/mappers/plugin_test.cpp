// What every board shares: battery RAM around power-on and shutdown, and a
// state that restores the mapping when loaded into a fresh instance.
#include <gtest/gtest.h>

#include "tests/mappers/board_test_support.h"

namespace {

// Runs the same four tests over each row of one board table, driving a FakeCartridge built from
// the row's mapper number and sizes. A mapping is compared as the vector mappingOf returns, so the
// tests need nothing of a board's registers beyond the row's writes. The first test carries a
// mapping through saved bytes into a second cartridge, and the second loads bytes that no board
// saved. The other two count battery loads and saves, with the battery chosen by the last
// constructor argument.
struct BoardImage {
  int mapper;
  int prgKb;
  int chrKb;
  Writes writes;  // a few register writes that move the mapping off its power-on state
};

// The writes of a row run in order, and some depend on the one before. Mapper 1 takes a value one
// bit at a time, lowest first: 1, 1, 0, 1, 1 gives 0x1B, then 1, 0, 1, 0, 0 gives 5. Mapper 4
// picks a register through 0x8000 and fills it through 0x8001.
const BoardImage boardImages[] = {
    {0, 32, 8, {}},
    {1,
     256,
     128,
     {{0x8000, 1},
      {0x8000, 1},
      {0x8000, 0},
      {0x8000, 1},
      {0x8000, 1},
      {0xE000, 1},
      {0xE000, 0},
      {0xE000, 1},
      {0xE000, 0},
      {0xE000, 0}}},
    {2, 128, 0, {{0x8000, 5}}},
    {3, 32, 32, {{0x8000, 3}}},
    {4, 256, 256, {{0x8000, 0xC6}, {0x8001, 9}, {0x8000, 2}, {0x8001, 0x33}, {0xA000, 1}}},
    {7, 256, 0, {{0x8000, 0x15}}},
    {118, 128, 128, {{0x8000, 0}, {0x8001, 0x80}, {0x8000, 6}, {0x8001, 3}}},
    {119, 128, 64, {{0x8000, 2}, {0x8001, 0x41}, {0x8000, 7}, {0x8001, 4}}},
    {206, 128, 64, {{0x8000, 6}, {0x8001, 5}, {0x8000, 2}, {0x8001, 0x21}}},
    {9, 128, 128, {{0xA000, 5}, {0xC000, 9}, {0xE000, 11}, {0xF000, 1}}},
    {10, 128, 128, {{0xA000, 5}, {0xC000, 9}, {0xE000, 11}, {0xF000, 1}}},
    {11, 128, 128, {{0x8000, 0x73}}},
    {28, 512, 0, {{0x5000, 0x80}, {0x8000, 0x2F}, {0x5000, 0x01}, {0x8000, 5}}},
    {34, 128, 0, {{0x8000, 3}}},
    {34, 64, 64, {{0x7FFD, 1}, {0x7FFE, 9}, {0x7FFF, 14}}},
    {66, 128, 32, {{0x8000, 0x32}}},
    {71, 128, 0, {{0xC000, 5}, {0x9000, 0x10}}},
    {79, 64, 64, {{0x4100, 0x0E}}},
    {87, 32, 32, {{0x6000, 2}}},
    {140, 128, 128, {{0x6000, 0x2B}}},
    {180, 128, 0, {{0x8000, 6}}},
    {184, 32, 32, {{0x6000, 0x25}}},
    {185, 32, 8, {{0x8000, 0x01}}},
    {232, 256, 0, {{0x8000, 0x18}, {0xC000, 2}}},
    {13, 32, 0, {{0x8000, 2}}},
    {70, 128, 128, {{0x8000, 0x35}}},
    {89, 128, 128, {{0x8000, 0xAD}}},
    {93, 128, 0, {{0x8000, 0x51}}},
    {94, 128, 0, {{0x8000, 0x0C}}},
    {113, 256, 128, {{0x4100, 0xDA}}},
    {146, 64, 64, {{0x4100, 0x0D}}},
    {152, 128, 128, {{0x8000, 0xB5}}},
    {241, 128, 0, {{0x8000, 2}}},
};

// Test names must be unique, and mapper 34 has two rows: the index makes them Mapper34_13 and
// Mapper34_14.
std::string boardName(const ::testing::TestParamInfo<BoardImage>& info) {
  return "Mapper" + std::to_string(info.param.mapper) + "_" + std::to_string(info.index);
}

class EveryBoard : public ::testing::TestWithParam<BoardImage> {};

TEST_P(EveryBoard, StateRestoresTheMappingInAFreshInstance) {
  const BoardImage& b = GetParam();
  FakeCartridge cart(b.mapper, b.prgKb, b.chrKb, 1);
  ASSERT_TRUE(cart.created());
  const std::vector<int> powerOn = mappingOf(cart);
  writeAll(cart, b.writes);
  const std::vector<int> mapping = mappingOf(cart);
  // If the writes left the mapping as it was, the last comparison would pass even with a loadState
  // that did nothing. Mapper 0 has no writes, so it is excused.
  if (!b.writes.empty()) {
    EXPECT_NE(mapping, powerOn) << "the writes should change the mapping";
  }
  const std::vector<uint8_t> state = cart.saveState();
  EXPECT_EQ(cart.saveState(), state) << "saving changes nothing";

  FakeCartridge fresh(b.mapper, b.prgKb, b.chrKb, 1);
  fresh.loadState(state);
  EXPECT_EQ(mappingOf(fresh), mapping);
}

// The fake host also fails the test on any mapping past the ends of its tables.
TEST_P(EveryBoard, HostileStateBytesStayWithinTheImage) {
  const BoardImage& b = GetParam();
  for (uint8_t fill : {0xFF, 0xA5}) {
    FakeCartridge cart(b.mapper, b.prgKb, b.chrKb);
    cart.loadState(std::vector<uint8_t>(MAPPER_STATE_BYTES, fill));
    // Slots 8 to 15 are the 4 KB steps from 0x8000 to 0xF000, while banks count in 8 KB: a 32 KB
    // image has banks 0 to 3.
    for (int slot = 8; slot < 16; ++slot) EXPECT_LT(cart.prgBankAt(slot * 4096), b.prgKb / 8);
    for (int page = 0; page < 8; ++page)
      EXPECT_TRUE(cart.chrRomBank(page) >= 0 || cart.chrRamPage(page) >= 0) << page;
  }
}

TEST_P(EveryBoard, BatteryRamLoadedAtPowerOnAndSavedAtShutdown) {
  const BoardImage& b = GetParam();
  FakeCartridge cart(b.mapper, b.prgKb, b.chrKb, 0x02);
  EXPECT_EQ(cart.sramSize, 8192u);
  EXPECT_EQ(cart.batteryLoads, 1);
  // Only the one save that shutdown adds is checked, whatever the count was before it.
  const int savesBefore = cart.batterySaves;
  cart.shutdown();
  EXPECT_EQ(cart.batterySaves, savesBefore + 1);
  cart.softReset();
  EXPECT_EQ(cart.batteryLoads, 1) << "a soft reset keeps the RAM as it is";
}

TEST_P(EveryBoard, NoBatteryNoBatteryRam) {
  const BoardImage& b = GetParam();
  // Another flag bit is set here, so the test also shows that it alone brings no battery RAM.
  FakeCartridge cart(b.mapper, b.prgKb, b.chrKb, 0x01);
  cart.shutdown();
  EXPECT_EQ(cart.sramSize, 0u);
  EXPECT_EQ(cart.batteryLoads, 0);
  EXPECT_EQ(cart.batterySaves, 0);
}

INSTANTIATE_TEST_SUITE_P(Boards, EveryBoard, ::testing::ValuesIn(boardImages), boardName);

}  // namespace
