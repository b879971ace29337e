// The cartridge's registers at their dot in the exact machine: a CHR bank
// switched in the middle of a line changes the fetches after the write and
// none before, whether the board hears the PPU's bus (MMC3) or not (CNROM),
// and a read of a board's status sees the PPU as it is at the read.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "core/exact_frame.h"
#include "core/exact_machine.h"
#include "core/machine_observers.h"
#include "tests/exact/exact_fixture.h"

namespace {

constexpr int linesPerFrame = 262;
constexpr int dotsPerLine = 341;
constexpr int firstVblankLine = 241;  // an exact frame begins there

// Dots since the frame began, for the order of what happens in it.
int frameDot(int line, int dot) {
  return ((line - firstVblankLine + linesPerFrame) % linesPerFrame) * dotsPerLine + dot;
}

// A switch of the background's bank: the first dot that runs after it.
struct Switch {
  int at;
  int bank;  // 0 for A, 1 for B
};

struct Recorder {
  std::vector<Switch> switches;
};

// Where the access the observer is told of happened: the observer is told
// after the access's cycle, which was three dots (a cycle) before the next
// dot now.
int accessDot() {
  const FramePosition now = exactFramePosition();
  return frameDot(now.scanline, now.dot) - 3;
}

// The program's writes of $8001 (bank B) and $8003 (bank A).
bool noteSwitch(void* context, CpuAccess, uint16_t address, uint8_t) {
  static_cast<Recorder*>(context)->switches.push_back({accessDot(), address == 0x8001 ? 1 : 0});
  return false;
}

// The bank the fetch at frame dot `at` reads.
int bankAt(const std::vector<Switch>& switches, int bankBefore, int at) {
  int bank = bankBefore;
  for (const Switch& s : switches)
    if (s.at <= at) bank = s.bank;
  return bank;
}

// The dots of the pattern fetches (low plane, high plane) of screen column
// `column` on `line`: columns 0 and 1 are fetched at the end of the line
// before, the others 16 dots before they are shown.
std::pair<int, int> patternFetchDots(int line, int column) {
  if (column < 2) {
    const int before = line == 0 ? linesPerFrame - 1 : line - 1;
    const int group = 321 + 8 * column;
    return {frameDot(before, group + 4), frameDot(before, group + 6)};
  }
  const int group = 1 + 8 * (column - 2);
  return {frameDot(line, group + 4), frameDot(line, group + 6)};
}

class CartridgeTiming : public ExactMachineTest, public ::testing::WithParamInterface<int> {};

TEST_P(CartridgeTiming, AMidLineChrSwitchChangesTheFetchesAfterItsDot) {
  std::vector<uint8_t> image = readFileBytes(testRom("midline_chr.nes"));
  ASSERT_FALSE(image.empty());
  const int mapper = GetParam();
  image[6] = static_cast<uint8_t>((image[6] & 0x0F) | (mapper & 0x0F) << 4);
  ASSERT_EQ(loadImageFile("midline.nes", image), 0);

  Recorder recorder;
  const int observer =
      addCpuObserver(CpuObserver{accessWrite, 0x8001, 0x8003, noteSwitch, &recorder, false});
  int bankBefore = 0;
  std::vector<Switch> frameSwitches;
  std::vector<uint32_t> picture;
  runForFrames(8, [&](int frame) {
    if (frame == 7) {
      frameSwitches = recorder.switches;
      for (int y = 0; y < 240; ++y)
        for (int column = 0; column < 32; ++column) picture.push_back(pixel(column * 8 + 3, y));
    } else if (!recorder.switches.empty()) {
      bankBefore = recorder.switches.back().bank;
    }
    recorder.switches.clear();
  });
  removeCpuObserver(observer);
  ASSERT_GT(frameSwitches.size(), 300u);

  // Each column's colour: 1 where both fetches read bank A, 2 where both read
  // B, 3 or 0 where a switch fell between them. Equal colours must show equal
  // pixels and different ones different pixels.
  std::map<int, uint32_t> shownAs;
  std::map<uint32_t, int> colourOf;
  int switchedColumns = 0;
  for (int y = 0; y < 240; ++y) {
    for (int column = 0; column < 32; ++column) {
      const auto [low, high] = patternFetchDots(y, column);
      const bool lowFromA = bankAt(frameSwitches, bankBefore, low) == 0;
      const bool highFromB = bankAt(frameSwitches, bankBefore, high) == 1;
      const int colour = (lowFromA ? 1 : 0) | (highFromB ? 2 : 0);
      if (colour != 1) ++switchedColumns;
      const uint32_t shown = picture[y * 32 + column];
      ASSERT_EQ(shownAs.emplace(colour, shown).first->second, shown)
          << "line " << y << " column " << column;
      ASSERT_EQ(colourOf.emplace(shown, colour).first->second, colour)
          << "line " << y << " column " << column;
    }
  }
  // The switches reached the picture on most lines, and some fell between a
  // tile's two fetches.
  EXPECT_GT(switchedColumns, 1000);
  EXPECT_EQ(shownAs.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Boards, CartridgeTiming, ::testing::Values(3, 4),
                         [](const auto& info) { return info.param == 3 ? "cnrom" : "mmc3"; });

// Reads of the MMC5's $5204: the frame dot of each and its bit 6, which says
// the board saw the PPU begin a frame's lines.
struct StatusReads {
  std::vector<std::pair<int, bool>> reads;
};

bool noteStatus(void* context, CpuAccess, uint16_t, uint8_t value) {
  static_cast<StatusReads*>(context)->reads.push_back({accessDot(), (value & 0x40) != 0});
  return false;
}

TEST_F(ExactMachineTest, AnMmc5StatusReadSeesThePpuAsItIsAtTheRead) {
  ASSERT_EQ(loadImageFile("poll.nes", readFileBytes(testRom("mmc5_status_poll.nes"))), 0);
  StatusReads status;
  const int observer =
      addCpuObserver(CpuObserver{accessRead, 0x5204, 0x5204, noteStatus, &status, false});
  runForFrames(40);
  removeCpuObserver(observer);
  // The board finds the frame over at the pre-render line's first fetch, and
  // a new one begun at one dot of line 0: every read between sees the flag
  // down, every read from that dot on up.
  const int from = frameDot(linesPerFrame - 1, 8);
  const int to = frameDot(0, dotsPerLine - 1);
  int lastDown = -1;
  int firstUp = to + 1;
  int reads = 0;
  for (const auto& [at, up] : status.reads) {
    if (at < from || at > to) continue;
    ++reads;
    if (up)
      firstUp = std::min(firstUp, at);
    else
      lastDown = std::max(lastDown, at);
  }
  EXPECT_GT(reads, 1000);
  EXPECT_GT(lastDown, from);
  EXPECT_LT(firstUp, to);
  EXPECT_EQ(firstUp, lastDown + 1);
}

}  // namespace
