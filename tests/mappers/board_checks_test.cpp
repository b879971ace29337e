// The board check images (tests/roms/board_*.s, one program driven by a
// table of steps per board) on the whole machine: every register write
// reaches the board through the bus, what the CPU and the PPU then see is
// what the board's registers say, and a counting board's IRQ comes after the
// cycles (or lines) its counter was set to, give or take two loop turns.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "tests/support/machine_fixture.h"

namespace {

constexpr int checkCount = 0x300;
constexpr int firstResult = 0x301;
constexpr int failureCount = 0x320;
constexpr int doneFlag = 0x321;

using Check = std::tuple<const char*, bool>;  // the board, the exact model

class BoardCheck : public MachineTest, public ::testing::WithParamInterface<Check> {};

TEST_P(BoardCheck, EveryStepSeesWhatTheBoardMaps) {
  const auto [board, exact] = GetParam();
  const std::string image = std::string("board_") + board + ".nes";
  ASSERT_EQ(startUp(), 0);
  machine.exactTiming = exact;
  ASSERT_EQ(loadImageFile(image, readFileBytes(testRom(image))), 0) << image;
  runForFrames(3);
  const uint8_t* ram = memoryAreas.internalRam;
  ASSERT_EQ(ram[doneFlag], 0xA5) << "the program did not finish";
  ASSERT_GT(ram[checkCount], 3);
  for (int i = 0; i < ram[checkCount]; ++i)
    EXPECT_EQ(ram[firstResult + i], 0) << "check " << i << " saw " << int{ram[firstResult + i]};
  EXPECT_EQ(ram[failureCount], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Boards, BoardCheck,
    ::testing::Combine(::testing::Values("bandai", "biomiracle", "fme7", "h3001", "irem", "mmc5",
                                         "multicart225", "n163", "n32", "namco118", "ntdec2722",
                                         "rambo1", "sachen8259", "sachen8259d", "ss88006",
                                         "sunsoft3", "taito", "vrc2a", "vrc3", "vrc4", "vrc6",
                                         "vrc7", "x1005"),
                       ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param)) + (std::get<1>(info.param) ? "Exact" : "");
    });

}  // namespace

namespace {

// MMC5 extended attributes drawn (tests/roms/mmc5_exram.s): ExRAM gives the
// tiles of column c the palette c AND 3, in both timing models.
class Mmc5Picture : public MachineTest, public ::testing::WithParamInterface<bool> {};

TEST_P(Mmc5Picture, ExtendedAttributesColourEachColumn) {
  ASSERT_EQ(startUp(), 0);
  machine.exactTiming = GetParam();
  ASSERT_EQ(loadImageFile("mmc5_exram.nes", readFileBytes(testRom("mmc5_exram.nes"))), 0);
  runForFrames(10);
  std::vector<uint32_t> columns;
  for (int c = 0; c < 8; ++c) columns.push_back(pixel(c * 8 + 4, 120));
  EXPECT_NE(columns[0], columns[1]);
  EXPECT_NE(columns[1], columns[2]);
  EXPECT_NE(columns[2], columns[3]);
  EXPECT_NE(columns[0], columns[2]);
  EXPECT_EQ(columns[4], columns[0]);
  EXPECT_EQ(columns[7], columns[3]);
  EXPECT_EQ(pixel(0 * 8 + 4, 8), columns[0]) << "every row the same";
}

// The vertical split (tests/roms/mmc5_split.s): left of column 8 ExRAM's own
// name table, scrolled 16 lines: its row 15 (another tile) from line 104.
TEST_P(Mmc5Picture, TheVerticalSplitShowsExramsOwnTiles) {
  ASSERT_EQ(startUp(), 0);
  machine.exactTiming = GetParam();
  ASSERT_EQ(loadImageFile("mmc5_split.nes", readFileBytes(testRom("mmc5_split.nes"))), 0);
  runForFrames(10);
  const uint32_t main = pixel(100, 50), upper = pixel(20, 50), lower = pixel(20, 110);
  EXPECT_NE(main, upper);
  EXPECT_NE(upper, lower);
  EXPECT_NE(main, lower);
  EXPECT_EQ(pixel(63, 103), upper);
  EXPECT_EQ(pixel(63, 104), lower);
  EXPECT_EQ(pixel(64, 104), main) << "column 8 is the main screen's again";
  EXPECT_EQ(pixel(20, 230), upper) << "the split's scroll wraps at 240 lines";
}

INSTANTIATE_TEST_SUITE_P(Models, Mmc5Picture, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Exact" : "Classic"; });

}  // namespace
