// The frame loop: the CPU budgets between the line steps, the mapper's line
// hook, vertical blank and the interrupts, the cycle rebase, stopping and
// restarting, and the frame-rate pacing on the headless virtual clock.
#include "core/frame_scheduler.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "cart/mapper_plugin.h"
#include "core/machine_state.h"
#include "ppu/ppu_state.h"
#include "ppu/video_output.h"
#include "tests/support/machine_fixture.h"

namespace {

struct HookCall {
  int line;
  uint8_t mask;
  uint32_t target;
  uint32_t count;
  uint8_t vblank;
  uint16_t pc;
  uint32_t clock;
};

std::vector<HookCall>* hookCalls = nullptr;

uintptr_t recordingHook(uintptr_t line, uintptr_t mask) {
  hookCalls->push_back(HookCall{static_cast<int>(line), static_cast<uint8_t>(mask),
                                machine.cycleTarget, machine.cycleCount, ppu.vblankFlag,
                                machine.cpu.pc, headless().virtualTime()});
  return 0;
}

std::vector<uint32_t>* cartridgeWrites = nullptr;

void recordingWrite(uintptr_t, uintptr_t, uintptr_t) {
  cartridgeWrites->push_back(machine.cycleCount);
}

// Where the hook falls in an NTSC frame, from the lengths of its lines: the
// pre-render line, 240 visible lines in groups of 114, 113, 114 cycles with
// the line drawn after 86, 85, 86; line 240 with vertical blank after 107 and
// the NMI 7 later; 20 more lines of 113, 114, 114.
std::vector<std::pair<int, uint32_t>> ntscHookPositions() {
  std::vector<std::pair<int, uint32_t>> positions;
  uint32_t t = 86;
  positions.emplace_back(0, t);
  t += 28;
  const uint32_t drawnAfter[3] = {86, 85, 86};
  for (int line = 0; line < 240; ++line) {
    t += drawnAfter[line % 3];
    positions.emplace_back(line + 1, t);
    t += 28;
  }
  t += 107 + 7;
  positions.emplace_back(240, t);
  for (int line = 241; line <= 260; ++line) {
    t += (line - 241) % 3 == 0 ? 113 : 114;
    positions.emplace_back(line, t);
  }
  return positions;
}

// The same for PAL: 16 lines of 107, 106, 107, 106 ... plus one cycle.
std::vector<std::pair<int, uint32_t>> palHookPositions() {
  std::vector<std::pair<int, uint32_t>> positions;
  uint32_t t = 80;
  positions.emplace_back(0, t);
  t += 27;
  for (int line = 0; line < 240; ++line) {
    t += line % 2 == 0 ? 80 : 79;
    positions.emplace_back(line + 1, t);
    t += 27;
    if (line % 16 == 15) t += 1;
  }
  t += 100 + 7;
  positions.emplace_back(241, t);
  for (int line = 242; line <= 311; ++line) {
    t += line % 2 == 0 ? 106 : 107;
    positions.emplace_back(line, t);
  }
  return positions;
}

constexpr uint16_t nmiHandler = 0x8100;
constexpr uint16_t irqHandler = 0x8200;

class FrameSchedulerTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    hookCalls = &calls;
    cartridgeWrites = &writes;
    ASSERT_EQ(startUp(), 0);
  }

  void TearDown() override {
    if (savedInstance) mapperPlugin.instance = savedInstance;
    hookCalls = nullptr;
    cartridgeWrites = nullptr;
    MachineTest::TearDown();
  }

  // Loads an NROM image with `code` at $8000, an NMI handler that only
  // returns and an IRQ handler that spins, and puts the recording hook in
  // the mapper instance's table.
  void load(const std::vector<uint8_t>& code) {
    ImageBuilder image(2, 1);
    image.code(0x8000, code)
        .code(nmiHandler, {0x40})
        .code(irqHandler, {0x4C, irqHandler & 0xFF, irqHandler >> 8})
        .vectors(nmiHandler, 0x8000, irqHandler);
    ASSERT_EQ(loadImageFile("scheduled.nes", image.bytes()), 0);
    ASSERT_NE(mapperPlugin.instance, nullptr);
    for (int i = 0; i < instanceWordCount; ++i) instance[i] = mapperPlugin.instance[i];
    instance[instanceScanlineHook] = reinterpret_cast<uintptr_t>(&recordingHook);
    savedInstance = mapperPlugin.instance;
    mapperPlugin.instance = instance;
  }

  // Runs `frames` frames as the Run command does; `atPump` runs in frame n's
  // message pump (n from 1).
  void run(int frames, std::function<void(int)> atPump = {}) {
    framesRun = runForFrames(frames, atPump);
  }

  // The hook calls of frame `frame` (from 0), found by the line 0 calls.
  std::vector<HookCall> frameCalls(int frame) const {
    std::vector<HookCall> result;
    int current = -1;
    for (const HookCall& call : calls) {
      if (call.line == 0) ++current;
      if (current == frame) result.push_back(call);
    }
    return result;
  }

  static std::vector<uint8_t> spin() { return {0x4C, 0x00, 0x80}; }
  static std::vector<uint8_t> spinWithNmi() {
    return {0xA9, 0x80, 0x8D, 0x00, 0x20, 0x4C, 0x05, 0x80};  // LDA #$80 STA $2000 JMP *
  }

  std::vector<HookCall> calls;
  std::vector<uint32_t> writes;
  uintptr_t instance[instanceWordCount] = {};
  uintptr_t* savedInstance = nullptr;
  int framesRun = 0;
};

void expectPositions(const std::vector<HookCall>& frame,
                     const std::vector<std::pair<int, uint32_t>>& expected) {
  ASSERT_EQ(frame.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(frame[i].line, expected[i].first) << "call " << i;
    EXPECT_EQ(frame[i].target, expected[i].second) << "line " << expected[i].first;
  }
}

TEST_F(FrameSchedulerTest, NtscBudgetsAndHookLines) {
  load(spin());
  run(3);
  const auto expected = ntscHookPositions();
  ASSERT_EQ(expected.size(), 262u);
  EXPECT_EQ(expected[240].first, 240);  // line 240 twice
  EXPECT_EQ(expected[241].first, 240);
  EXPECT_EQ(expected.back().second, 29781u - 0u);
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    expectPositions(frameCalls(frame), expected);
  }
}

TEST_F(FrameSchedulerTest, PalBudgetsAndHookLines) {
  load(spin());
  runCommand(40030);
  run(3);
  const auto expected = palHookPositions();
  ASSERT_EQ(expected.size(), 312u);
  EXPECT_EQ(expected.back().second + 5, 33249u);
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    expectPositions(frameCalls(frame), expected);
  }
}

TEST_F(FrameSchedulerTest, CountersAreRebasedSoTheOvershootCarriesOver) {
  load(spin());
  run(4);
  for (int frame = 0; frame < 4; ++frame) {
    const auto calls = frameCalls(frame);
    ASSERT_FALSE(calls.empty());
    // JMP takes 3 cycles: the count runs at most 2 past the budget.
    EXPECT_GE(calls[0].count, calls[0].target) << frame;
    EXPECT_LE(calls[0].count, calls[0].target + 2) << frame;
    EXPECT_GE(calls.back().count, 29781u);
    EXPECT_LE(calls.back().count, 29783u);
  }
  EXPECT_EQ(machine.cycleTarget, 0u);
  EXPECT_LE(machine.cycleCount, 2u);
}

TEST_F(FrameSchedulerTest, VerticalBlankAndNmiAtTheStartOfLine240) {
  load(spinWithNmi());
  run(3);
  for (int frame = 1; frame < 3; ++frame) {
    const auto calls = frameCalls(frame);
    ASSERT_EQ(calls.size(), 262u);
    const HookCall& beforeBlank = calls[240];  // first call with 240: end of line 239
    const HookCall& atNmi = calls[241];        // second call: right after the NMI entry
    EXPECT_EQ(beforeBlank.vblank, 0);
    EXPECT_NE(beforeBlank.pc, nmiHandler);
    EXPECT_EQ(atNmi.vblank, 0x80);
    EXPECT_EQ(atNmi.target, 27508u);
    EXPECT_EQ(atNmi.pc, nmiHandler);
    EXPECT_GE(atNmi.count, 27508u + 7);  // the entry's 7 cycles
    EXPECT_EQ(calls.back().vblank, 0x80);
  }
}

TEST_F(FrameSchedulerTest, VerticalBlankFlagIsReadFromBudgetCycle27501) {
  // LDA $2002 / BPL back / STA $8000 / JMP to the LDA, NMI off.
  load({0xA9, 0x00, 0x8D, 0x00, 0x20, 0xAD, 0x02, 0x20, 0x10, 0xFB, 0x8D, 0x00, 0x80, 0x4C, 0x05,
        0x80});
  machine.writeHandlers[8] = recordingWrite;
  run(3);
  ASSERT_GE(writes.size(), 2u);
  for (uint32_t at : writes) {
    // Seen by the first read after the flag went up, written 6 to 14 cycles later.
    EXPECT_GE(at, 27501u + 6);
    EXPECT_LE(at, 27501u + 16);
  }
}

TEST_F(FrameSchedulerTest, PalVerticalBlankAndNmi) {
  load(spinWithNmi());
  runCommand(40030);
  run(2);
  const auto calls = frameCalls(1);
  ASSERT_EQ(calls.size(), 312u);
  EXPECT_EQ(calls[240].vblank, 0);  // line 240 is the last visible line's hook
  EXPECT_EQ(calls[241].line, 241);
  EXPECT_EQ(calls[241].target, 25789u);
  EXPECT_EQ(calls[241].vblank, 0x80);
  EXPECT_EQ(calls[241].pc, nmiHandler);
}

TEST_F(FrameSchedulerTest, ApuFrameInterruptArrivesAfterTheBlankLines) {
  // CLI, LDA #0, STA $4017 (four-step sequence with its interrupt), spin.
  load({0x58, 0xA9, 0x00, 0x8D, 0x17, 0x40, 0x4C, 0x06, 0x80});
  run(4);
  int frameWithIrq = -1;
  for (int frame = 0; frame < 4 && frameWithIrq < 0; ++frame) {
    const auto calls = frameCalls(frame);
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].pc < irqHandler || calls[i].pc > irqHandler + 2) continue;
      // The first call that finds the CPU in the handler is line 259's:
      // the interrupt came between hook 258 and hook 259.
      EXPECT_EQ(calls[i].line, 259) << "frame " << frame;
      EXPECT_GE(calls[i].target - 113, 29554u);
      frameWithIrq = frame;
      break;
    }
  }
  EXPECT_GE(frameWithIrq, 0) << "the frame interrupt never arrived";
}

TEST_F(FrameSchedulerTest, RenderingOffLeavesTheVideoAddressAlone) {
  load(spin());
  ppu.mask = 0;
  ppu.vramAddress = 0x1234;
  ppu.tempAddress = 0x0567;
  run(2);
  EXPECT_EQ(ppu.vramAddress, 0x1234);
}

TEST_F(FrameSchedulerTest, HookSeesTheMaskByte) {
  load({0xA9, 0x1E, 0x8D, 0x01, 0x20, 0x4C, 0x05, 0x80});  // LDA #$1E STA $2001 spin
  run(2);
  const auto calls = frameCalls(1);
  ASSERT_FALSE(calls.empty());
  for (const HookCall& call : calls) EXPECT_EQ(call.mask, 0x1E);
}

TEST_F(FrameSchedulerTest, StopEndsTheLoopAfterThatFramesPump) {
  load(spin());
  run(10, [](int frame) {
    if (frame == 4) headless().command(40004);
  });
  EXPECT_EQ(framesRun, 4);
  EXPECT_FALSE(machine.running);
  EXPECT_EQ(machine.statusFlags & inFrameLoop, 0);
  EXPECT_EQ(host.title(), "Orvandine");
  EXPECT_EQ(host.presentCount(), 4);
}

TEST_F(FrameSchedulerTest, SwitchToPalFinishesTheFrameAndRestartsInPal) {
  load(spin());
  run(4, [](int frame) {
    if (frame == 2) headless().command(40030);
  });
  ASSERT_EQ(framesRun, 4);
  EXPECT_EQ(frameCalls(0).size(), 262u);
  EXPECT_EQ(frameCalls(1).size(), 262u);
  EXPECT_EQ(frameCalls(2).size(), 312u);
  EXPECT_EQ(frameCalls(3).size(), 312u);
  EXPECT_EQ(tvSystem(), tvPal);
  EXPECT_EQ(machine.statusFlags & (inFrameLoop | restartRequest), 0);
}

TEST_F(FrameSchedulerTest, ANestedRunDoesNotStartASecondLoop) {
  load(spin());
  size_t callsBefore = 0, callsAfter = 0;
  run(3, [&](int frame) {
    if (frame != 1) return;
    callsBefore = calls.size();
    runCommand(40003);
    callsAfter = calls.size();
  });
  EXPECT_EQ(callsAfter, callsBefore);
  EXPECT_EQ(framesRun, 3);
  EXPECT_EQ(calls.size(), 3u * 262);
}

TEST_F(FrameSchedulerTest, WithoutAnImageNothingRuns) {
  machine.imageLoaded = false;
  machine.statusFlags |= restartRequest;
  host.setTitle("Orvandine 60 fps");
  runCommand(40003);
  EXPECT_FALSE(machine.running);
  EXPECT_EQ(machine.statusFlags & (inFrameLoop | restartRequest), 0);
  EXPECT_EQ(host.presentCount(), 0);
  EXPECT_EQ(host.title(), "Orvandine");
}

TEST_F(FrameSchedulerTest, WithoutAFrameLockTheLinesAreStillRun) {
  load(spinWithNmi());
  shutdownVideo();  // nothing to lock: the renderer must not write into the image
  run(2);
  EXPECT_EQ(framesRun, 2);
  EXPECT_EQ(calls.size(), 2u * 262);
  EXPECT_EQ(host.presentCount(), 0);
}

TEST_F(FrameSchedulerTest, StartWaitsForTheNextWholeSecond) {
  load(spin());
  host.advanceClock(1234 - host.virtualTime());
  run(1);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].clock, 2000u);
}

TEST_F(FrameSchedulerTest, FramesAreReleasedAtHalfAFrameBeforeTheirTime) {
  load(spin());
  run(5);
  // Frame n starts when frame n - 1 was released at (n - 1.5) * 16.67 ms.
  const uint32_t start = 2000;
  const uint32_t released[4] = {8, 25, 41, 58};
  for (int frame = 1; frame < 5; ++frame)
    EXPECT_EQ(frameCalls(frame)[0].clock, start + released[frame - 1]) << frame;
}

TEST_F(FrameSchedulerTest, TitleShowsTheFrameRateOncePerSecond) {
  struct Case {
    int mode;
    bool badOpcode;
    const char* title;
  };
  const Case cases[] = {
      {0, false, "Orvandine 60 fps"},
      {0, true, "Orvandine 60 fps - Bad Op Found"},
      {1, false, "Orvandine 50 fps"},
      {1, true, "Orvandine 50 fps"},
  };
  load(spin());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    runCommand(c.mode == 0 ? 40029 : 40030);
    machine.badOpcodeAddress = c.badOpcode ? 0x8000 : -1;
    std::vector<std::string> titles;
    std::string last;
    run(c.mode == 0 ? 185 : 155, [&](int) {
      if (host.title() != last) titles.push_back(last = host.title());
    });
    // Three whole seconds: the first title comes at the end of the first.
    EXPECT_EQ(titles, (std::vector<std::string>{"Orvandine", c.title}));
    EXPECT_EQ(host.title(), "Orvandine");
  }
}

TEST_F(FrameSchedulerTest, EverySecondHoldsSixtyFrames) {
  load(spin());
  run(600);
  const uint32_t start = frameCalls(0)[0].clock;
  EXPECT_EQ(start % 1000, 0u);
  // The sixtieth frame waits for the whole second and then for its own
  // release time read before that wait: 16 ms into the next second.
  for (int second = 1; second < 10; ++second)
    EXPECT_EQ(frameCalls(60 * second)[0].clock, start + 1000u * second + 16) << second;
}

}  // namespace
