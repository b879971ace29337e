// Our own 6502 programs, one per board, on the whole machine: each switches
// banks and checks through the CPU and the PPU what every window shows, then
// draws its results. Also the MMC3 split screen, the MMC2 latch switching in
// the middle of a line, a state round trip and battery RAM files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "app/main_window.h"
#include "cart/mapper_plugin.h"
#include "core/bus.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "ppu/ppu_state.h"
#include "tests/support/machine_fixture.h"

namespace {

// Where the programs leave their results in internal RAM.
constexpr int checkCount = 0x300;
constexpr int firstResult = 0x301;
constexpr int failureCount = 0x320;
constexpr int doneFlag = 0x321;
constexpr int mmc3IrqCounts = 0x330;

class MapperMachine : public MachineTest {
 protected:
  void boot(const std::string& image) {
    ASSERT_EQ(startUp(), 0);
    ASSERT_EQ(loadImageFile(image, readFileBytes(testRom(image))), 0);
    ASSERT_TRUE(machine.imageLoaded);
  }
  // The colours other than the backdrop's (black) inside a rectangle of the picture.
  std::set<uint32_t> coloursIn(int x0, int y0, int x1, int y1) const {
    std::set<uint32_t> colours;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) colours.insert(pixel(x, y));
    colours.erase(pixel(0, 0));
    return colours;
  }
  static const uint8_t* ram() { return memoryAreas.internalRam; }
};

struct Program {
  const char* image;
  int checks;
};

const Program programs[] = {
    {"mapper_mmc1.nes", 9},         {"mapper_uxrom.nes", 3},    {"mapper_cnrom.nes", 2},
    {"mapper_mmc3.nes", 8},         {"mapper_axrom.nes", 3},    {"mapper_mmc2.nes", 3},
    {"mapper_color_dreams.nes", 3}, {"mapper_action53.nes", 7},
};

class BoardPrograms : public MapperMachine, public ::testing::WithParamInterface<Program> {};

TEST_P(BoardPrograms, EveryCheckPassesAndTheResultsShow) {
  const Program& program = GetParam();
  boot(program.image);
  runForFrames(40);
  ASSERT_EQ(ram()[doneFlag], 0xA5) << "the program did not finish";
  EXPECT_EQ(machine.badOpcodeAddress, -1);
  ASSERT_EQ(ram()[checkCount], program.checks);
  for (int i = 0; i < program.checks; ++i)
    EXPECT_EQ(ram()[firstResult + i], 0) << "check " << i << " failed";
  EXPECT_EQ(ram()[failureCount], 0);
  ASSERT_GE(host.framePixels().size(), static_cast<size_t>(host.framePitch()) * 240);
  EXPECT_FALSE(coloursIn(16, 16, 120, 23).empty()) << "no title";
  EXPECT_FALSE(coloursIn(184, 32, 215, 39).empty()) << "no result of the first check";
}

INSTANTIATE_TEST_SUITE_P(Mappers, BoardPrograms, ::testing::ValuesIn(programs),
                         [](const auto& info) {
                           std::string name = info.param.image;
                           name = name.substr(7, name.size() - 11);
                           name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                           return name;
                         });

// The program's NMI reloads the counter each frame and its IRQ handler
// acknowledges and counts: latch 31 gives 7 requests (lines 31, 63 ... 223),
// latch 0 one per clocking line (241), latches 239 and 240 one, disabled none.
TEST_F(MapperMachine, Mmc3IrqsPerFrame) {
  boot("mapper_mmc3.nes");
  runForFrames(40);
  ASSERT_EQ(ram()[doneFlag], 0xA5);
  const std::vector<int> counts(ram() + mmc3IrqCounts, ram() + mmc3IrqCounts + 5);
  EXPECT_EQ(counts, (std::vector<int>{7, 241, 1, 1, 0}));
}

// The finished MMC3 screen: the IRQ after line 78 switches the background's
// font to red, the one after line 158 to green.
TEST_F(MapperMachine, Mmc3SplitScreenShowsThreeBands) {
  boot("mapper_mmc3.nes");
  runForFrames(40);
  const std::set<uint32_t> top = coloursIn(0, 0, 255, 78);
  const std::set<uint32_t> middle = coloursIn(0, 80, 255, 158);
  const std::set<uint32_t> bottom = coloursIn(0, 160, 255, 239);
  ASSERT_EQ(top.size(), 1u);
  ASSERT_EQ(middle.size(), 1u);
  ASSERT_EQ(bottom.size(), 1u);
  EXPECT_NE(*top.begin(), *middle.begin());
  EXPECT_NE(*middle.begin(), *bottom.begin());
  EXPECT_NE(*top.begin(), *bottom.begin());
}

// "WHITE " $FD "RED " $FE "WHITE" on row 22 with the background at $1000: the
// renderer's fetch of $FD switches latch 1 to the red bank for the tiles after
// it, $FE back to white.
TEST_F(MapperMachine, Mmc2LatchSwitchesMidLine) {
  boot("mapper_mmc2.nes");
  runForFrames(40);
  ASSERT_EQ(ram()[doneFlag], 0xA5);
  const int y0 = 22 * 8, y1 = y0 + 7;
  const std::set<uint32_t> before = coloursIn(2 * 8, y0, 7 * 8 - 1, y1);
  const std::set<uint32_t> between = coloursIn(9 * 8, y0, 12 * 8 - 1, y1);
  const std::set<uint32_t> after = coloursIn(14 * 8, y0, 19 * 8 - 1, y1);
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(between.size(), 1u);
  EXPECT_NE(*before.begin(), *between.begin());
  EXPECT_EQ(after, before);
}

struct Mapping {
  std::vector<uint8_t*> cpu;
  std::vector<uint8_t*> chr;
  std::vector<uint8_t*> nameTables;
  bool operator==(const Mapping&) const = default;
};

Mapping currentMapping() {
  return {{machine.readPages + 12, machine.readPages + 32},
          {ppu.chrPages, ppu.chrPages + 16},
          {ppu.nameTablePages, ppu.nameTablePages + 4}};
}

class StateRoundTrip : public MapperMachine, public ::testing::WithParamInterface<const char*> {};

TEST_P(StateRoundTrip, StateBytesRestoreTheMappingAfterAHardReset) {
  boot(GetParam());
  runForFrames(40);
  auto save = instanceEntry<MapperStateFn>(instanceSaveState);
  ASSERT_TRUE(save);
  uint8_t bytes[MAPPER_STATE_BYTES];
  save(bytes);
  const Mapping saved = currentMapping();
  hardReset();
  EXPECT_FALSE(currentMapping() == saved) << "the power-on mapping is another";
  auto load = instanceEntry<MapperStateFn>(instanceLoadState);
  ASSERT_TRUE(load);
  load(bytes);
  EXPECT_TRUE(currentMapping() == saved);
}

INSTANTIATE_TEST_SUITE_P(Mappers, StateRoundTrip,
                         ::testing::Values("mapper_mmc1.nes", "mapper_mmc3.nes",
                                           "mapper_action53.nes"));

// An MMC1 image with the battery bit: its work RAM comes from the save file at
// power-on and goes back to it when the machine shuts the board down.
TEST_F(MapperMachine, BatteryRamLoadedAtPowerOnAndSavedAtShutdown) {
  ASSERT_EQ(startUp(), 0);
  ImageBuilder image(8, 0, 1, 0x02);
  image.code(0xFFF0, {0x4C, 0xF0, 0xFF}).resetVector(0xFFF0);
  std::vector<uint8_t> saved(8192);
  for (size_t i = 0; i < saved.size(); ++i) saved[i] = static_cast<uint8_t>(i * 7);
  writeFile("save/battery.sav", saved);

  ASSERT_EQ(loadImageFile("battery.nes", image.bytes()), 0);
  EXPECT_EQ(busRead(0x6000), saved[0]);
  EXPECT_EQ(busRead(0x7FFF), saved[8191]);
  busWrite(0x99, 0x6001);
  hardReset();  // the old instance's shutdown saves, the new one's power-on loads
  EXPECT_EQ(busRead(0x6001), 0x99);
  const std::vector<uint8_t> file = readFileBytes(folder + "/save/battery.sav");
  ASSERT_EQ(file.size(), 8192u);
  EXPECT_EQ(file[1], 0x99);
  EXPECT_EQ(file[2], saved[2]);
}

// Loading another battery image while one runs: the first game's RAM never
// lands in the second's save file.
TEST_F(MapperMachine, LoadingAnotherImageKeepsItsSaveFile) {
  ASSERT_EQ(startUp(), 0);
  ImageBuilder first(8, 0, 1, 0x02);
  first.code(0xFFF0, {0x4C, 0xF0, 0xFF}).resetVector(0xFFF0);
  ImageBuilder second = first;
  second.code(0xE000, {0x55});  // another game
  const std::vector<uint8_t> secondSave(8192, 0x22);
  writeFile("save/second.sav", secondSave);

  ASSERT_EQ(loadImageFile("first.nes", first.bytes()), 0);
  busWrite(0x99, 0x6000);
  ASSERT_EQ(loadImageFile("second.nes", second.bytes()), 0);
  EXPECT_EQ(busRead(0x6000), 0x22);
  EXPECT_EQ(readFileBytes(folder + "/save/second.sav"), secondSave);
}

}  // namespace
