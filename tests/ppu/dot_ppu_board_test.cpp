// What the board hears from the dot PPU: every address on the PPU bus, with
// the tick it was put there, or the plug-in's scanline hook at dot 260 of
// each line; and the next-event tick that lets the CPU catch them in time.
#include <gtest/gtest.h>

#include <vector>

#include "cart/board_lines.h"
#include "cart/mapper_plugin.h"
#include "dot_ppu_fixture.h"
#include "ppu/dot_ppu.h"
#include "ppu/ppu_state.h"

namespace {

struct Heard {
  uint64_t tick;
  uint16_t address;
};
std::vector<Heard> heard;
void hear(uint16_t address) { heard.push_back({dotPpuBusTick(), address}); }

struct HookCall {
  uint64_t tick;
  uintptr_t line;
};
std::vector<HookCall> hookCalls;
uint64_t hookTick = 0;
uintptr_t lineHook(uintptr_t line, uintptr_t) {
  hookCalls.push_back({hookTick, line});
  return 0;
}

class DotPpuBoard : public DotPpuTest {
 protected:
  void SetUp() override {
    DotPpuTest::SetUp();
    heard.clear();
    hookCalls.clear();
  }
  uint64_t tickOf(int line, int dot) const { return lineStart + uint64_t(line * 341 + dot) * 4; }
  // The first address with A12 set heard on `line` (between its dot 0 and the next line's).
  const Heard* firstA12(int line) const {
    for (const Heard& h : heard)
      if (h.tick >= tickOf(line, 0) && h.tick < tickOf(line + 1, 0) && (h.address & 0x1000))
        return &h;
    return nullptr;
  }
  uint64_t lineStart = 0;  // tick of line 0 dot 0 of the frame looked at
};

TEST_F(DotPpuBoard, SpriteFetchesFromTheUpperTableRaiseA12AtDot261AndTheCpuIsToldBeforehand) {
  boardLines.ppuAddress = hear;
  passResetPeriod();
  lineStart = dotPpuTickOfNextDot();
  write(0x2000, 0x08);  // sprites at $1000, background at $0000
  write(0x2001, 0x18);
  runUntilDone(10, 100);
  EXPECT_EQ(dotPpuNextEvent(), tickOf(10, 261));
  runUntilDone(11, 0);
  const Heard* rise = firstA12(10);
  ASSERT_NE(rise, nullptr);
  EXPECT_EQ(rise->tick, tickOf(10, 261));
  // An empty slot: tile $FF, and the attributes $FF flip its row.
  EXPECT_EQ(rise->address, 0x1FF0 | (7 - ((10 - 0xFF) & 7)));
  // Every fetch of the line is heard: 34 tiles of four, eight sprite slots
  // of four, two more name fetches.
  size_t count = 0;
  for (const Heard& h : heard) count += h.tick >= tickOf(10, 0) && h.tick < tickOf(11, 0);
  EXPECT_EQ(count, 34u * 4 + 8 * 4 + 2);
}

TEST_F(DotPpuBoard, BackgroundFromTheUpperTableRaisesA12InEveryTileGroup) {
  boardLines.ppuAddress = hear;
  passResetPeriod();
  lineStart = dotPpuTickOfNextDot();
  write(0x2000, 0x10);
  write(0x2001, 0x08);
  runUntilDone(20, 0);
  // The line's first name fetch comes first: a board may count lines by it.
  EXPECT_EQ(dotPpuNextEvent(), tickOf(20, 1));
  runUntilDone(20, 1);
  EXPECT_EQ(dotPpuNextEvent(), tickOf(20, 5));
  runUntilDone(20, 5);
  EXPECT_EQ(dotPpuNextEvent(), tickOf(20, 13));
  runUntilDone(20, 320);
  EXPECT_EQ(dotPpuNextEvent(), tickOf(20, 325));
  runUntilDone(20, 335);
  EXPECT_EQ(dotPpuNextEvent(), tickOf(21, 1));
}

TEST_F(DotPpuBoard, AddressWritesWhileIdlePutVOnTheBus) {
  boardLines.ppuAddress = hear;
  passResetPeriod();
  runUntilDone(245, 0);
  write(0x2006, 0x10);
  write(0x2006, 0x00);
  runUntilDone(245, 10);
  ASSERT_FALSE(heard.empty());
  EXPECT_EQ(heard.back().address, 0x1000);
  write(0x2006, 0x00);
  write(0x2006, 0x00);
  runUntilDone(245, 20);
  EXPECT_EQ(heard.back().address, 0x0000);
  read(0x2007);
  EXPECT_EQ(heard.back().address, 0x0001);
}

TEST_F(DotPpuBoard, APlugInWithoutTheExtensionGetsItsScanlineHookAtDot260OfEveryLine) {
  passResetPeriod();
  instance[instanceScanlineHook] = reinterpret_cast<uintptr_t>(&lineHook);
  mapperPlugin.instance = instance;
  lineStart = dotPpuTickOfNextDot();
  // The CPU's view: run to each next event and see the hook come there.
  for (int events = 0; events < 300 && hookCalls.size() < 262; ++events) {
    hookTick = dotPpuNextEvent();
    dotPpuRunTo(hookTick);
  }
  ASSERT_EQ(hookCalls.size(), 262u);
  std::vector<uintptr_t> lines;
  for (size_t i = 0; i < hookCalls.size(); ++i) {
    int line = static_cast<int>(i);
    EXPECT_EQ(hookCalls[i].tick, tickOf(line, 260)) << line;
    lines.push_back(hookCalls[i].line);
  }
  std::vector<uintptr_t> expected;
  for (uintptr_t l = 1; l <= 240; ++l) expected.push_back(l);
  for (uintptr_t l = 240; l <= 260; ++l) expected.push_back(l);
  expected.push_back(0);
  EXPECT_EQ(lines, expected);
  mapperPlugin.instance = nullptr;
}

}  // namespace
