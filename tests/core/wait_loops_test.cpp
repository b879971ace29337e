// Wait loops run to the end of a budget in one step: every loop, wait loop
// or not, must end each budget exactly where running it instruction by
// instruction ends it, with the same registers, cycle count and memory, also
// when what it polls or its own code changes between budgets.
#include <functional>
#include <string>

#include "core/breakpoints.h"
#include "core/bus.h"
#include "core/cpu.h"
#include "core/machine_interface.h"
#include "core/memory_areas.h"
#include "core/startup_sequence.h"
#include "ppu/ppu_state.h"
#include "tests/core/cpu_fixture.h"

namespace {

struct LoopCase {
  const char* name;
  std::vector<uint8_t> code;  // placed at $C000, where it starts
  uint8_t x, y;
};

// RAM: $10 = 0 (polled), $11 = 5, $20/$21 -> $0300, $0305 = 0.
const LoopCase loopCases[] = {
    {"JmpToItself", {0x4C, 0x00, 0xC0}, 0, 0},
    {"BranchToItself", {0xF0, 0xFE}, 0, 0},  // Z is set after the reset
    {"LdaZeroPageBeq", {0xA5, 0x10, 0xF0, 0xFC}, 0, 0},
    {"LdaThenCmpZeroPageBeq", {0xA5, 0x10, 0xC5, 0x10, 0xF0, 0xFC}, 0, 0},
    {"BitZeroPageBpl", {0x24, 0x10, 0x10, 0xFC}, 0, 0},
    {"LdaAbsXBeq", {0xBD, 0x0B, 0x00, 0xF0, 0xFB}, 5, 0},
    {"LdaIndirectYBeq", {0xB1, 0x20, 0xF0, 0xFC}, 0, 5},
    {"LdaRomBne", {0xAD, 0x00, 0xC0, 0xD0, 0xFB}, 0, 0},
    {"InnerBranchAndJmp", {0xA5, 0x10, 0xD0, 0x01, 0xEA, 0x4C, 0x00, 0xC0}, 0, 0},
    {"AndImmediateBeq", {0xA5, 0x11, 0x29, 0x80, 0xF0, 0xFA}, 0, 0},
    // Left when the byte changes, then entered again with another Y, which
    // the loop leaves alone: budgets that end inside a turn carry it.
    {"WaitEnteredAgainWithAnotherY",
     {0xA5, 0x10, 0xF0, 0xFC, 0xC8, 0xA9, 0x00, 0x85, 0x10, 0x4C, 0x00, 0xC0},
     0,
     0},
    // The PPU status, whose sprite 0 hit the picture's lines set.
    {"BitStatusBvc", {0x2C, 0x02, 0x20, 0x50, 0xFB}, 0, 0},
    {"LdaStatusMirrorAndBeq", {0xAD, 0x0A, 0x3F, 0x29, 0x40, 0xF0, 0xF9}, 0, 0},
    // Polling with a time-out: X or Y counts the turns.
    {"BitStatusBvsDexBne", {0x2C, 0x02, 0x20, 0x70, 0x03, 0xCA, 0xD0, 0xF8}, 0x30, 0},
    {"LdaZeroPageBneInyBne", {0xA5, 0x10, 0xD0, 0x03, 0xC8, 0xD0, 0xF9}, 0, 0xF0},
    {"DeyBne", {0x88, 0xD0, 0xFD}, 0, 0x90},
    // Counts that run out, then a JMP to itself: the short budgets end the
    // turns before the last one at each of their places.
    {"DeyBneRunningOutFrom16", {0x88, 0xD0, 0xFD, 0x4C, 0x03, 0xC0}, 0, 0x10},
    {"DeyBneRunningOutFrom17", {0x88, 0xD0, 0xFD, 0x4C, 0x03, 0xC0}, 0, 0x11},
    {"DeyBneRunningOutFrom18", {0x88, 0xD0, 0xFD, 0x4C, 0x03, 0xC0}, 0, 0x12},
    {"LdaInxBneRunningOut", {0xA5, 0x11, 0xE8, 0xD0, 0xFB, 0x4C, 0x05, 0xC0}, 0xE0, 0},
    {"InxBpl", {0xE8, 0x10, 0xFD}, 0x05, 0},
    {"DexBneAfterBit", {0x24, 0x10, 0xCA, 0xD0, 0xFB}, 0x81, 0},
    // A delay loop entered again and again, with registers it leaves alone
    // changing between the times.
    {"DelayLoopsBetweenCounts",
     {0xA2, 0x06, 0xCA, 0xD0, 0xFD, 0xC8, 0x69, 0x03, 0x4C, 0x00, 0xC0},
     0,
     0},
    {"DelayLoopsReadingA",
     {0xA2, 0x06, 0xC9, 0x09, 0xCA, 0xD0, 0xFB, 0x69, 0x03, 0x4C, 0x00, 0xC0},
     0,
     0},
    {"DelayLoopsWhosePathATurns",
     {0xA2, 0x06, 0xC9, 0x09, 0x90, 0x01, 0xEA, 0xCA, 0xD0, 0xF8, 0x69, 0x04, 0x4C, 0x00, 0xC0},
     0,
     0},
    {"DelayLoopsWhosePathALeavesNoOtherTrace",
     {0xA2, 0x06, 0x29, 0x08, 0xF0, 0x01, 0xEA, 0xCA, 0xD0, 0xF8, 0x49, 0x08, 0x4C, 0x00, 0xC0},
     0,
     0},
    // Two counting loops in turn, the first one's count crossing $80.
    {"TwoCountingLoopsInTurn",
     {0xA2, 0xFF, 0xA5, 0x10, 0xCA, 0xD0, 0xFB, 0xA0, 0x90, 0x88, 0xD0, 0xFD, 0x4C, 0x00, 0xC0},
     0,
     0},
    // Counting with an index the turn also reads: not a counting loop.
    {"LdaZeroPageXDexBne", {0xB5, 0x10, 0xCA, 0xD0, 0xFB}, 0x40, 0},
    // Not wait loops: X counts, memory is written, the stack is used.
    {"DexBne", {0xCA, 0xD0, 0xFD}, 0, 0},
    {"IncZeroPageJmp", {0xE6, 0x12, 0x4C, 0x00, 0xC0}, 0, 0},
    {"StaBne", {0x85, 0x13, 0xD0, 0xFC}, 0, 0},
    {"PhaPlaJmp", {0x48, 0x68, 0x4C, 0x00, 0xC0}, 0, 0},
    {"JsrRts", {0x20, 0x06, 0xC0, 0x4C, 0x00, 0xC0, 0x60}, 0, 0},
};

struct MachineView {
  CpuRegisters cpu;
  uint32_t cycleCount;
  std::vector<uint8_t> ram;
  uint8_t latch, vblank;
  bool operator==(const MachineView&) const = default;
};

class WaitLoops : public CpuTest, public ::testing::WithParamInterface<LoopCase> {
 protected:
  void start(const LoopCase& c) {
    std::fill(std::begin(ram), std::end(ram), 0);
    ram[0x11] = 5;
    placeWord(0x20, 0x0300);
    place(0xC000, c.code);
    ppu = PpuState{};
    ppu.vblankFlag = 0x80;
    machine.cpu = CpuRegisters{};
    resetCpu();
    machine.cpu.s = 0xFD;
    machine.cpu.pc = 0xC000;
    machine.cpu.x = c.x;
    machine.cpu.y = c.y;
  }
  MachineView view() const {
    return MachineView{machine.cpu, machine.cycleCount, std::vector<uint8_t>(ram, ram + 2048),
                       ppu.dataLatch, ppu.vblankFlag};
  }
  static constexpr int shortBudgets = 300;

  // Runs the budgets, with `between` run before budget n (from 0), either
  // as the frame loop runs them or one instruction at a time.
  std::vector<MachineView> runBudgets(const LoopCase& c, bool plain,
                                      const std::function<void(int)>& between, int shift) {
    start(c);
    std::vector<MachineView> views;
    // Long and short budgets, with a run of short ones that end at every
    // place of a turn, counts crossing $80 and running out on the way.
    std::vector<uint32_t> budgets;
    for (int n = 0; n < shortBudgets; ++n) budgets.push_back(3 + (n + shift) % 11);
    budgets.insert(budgets.end(), {113, 114, 1, 2, 7, 86, 28, 341, 5, 600, 3000, 1});
    for (int n = 0; n < static_cast<int>(std::size(budgets)); ++n) {
      if (between) between(n);
      if (plain) {
        runCpuCycles(budgets[n]);
      } else {
        machine.cycleTarget += budgets[n];
        while (machine.cycleCount < machine.cycleTarget) step();
      }
      views.push_back(view());
    }
    return views;
  }
};

TEST_P(WaitLoops, EndEveryBudgetWhereSteppingEndsIt) {
  const LoopCase& c = GetParam();
  // Between budgets, as an NMI handler would, by a write on the bus: the
  // polled byte changes once, then changes back; a line of the picture finds
  // sprite 0, and the next frame's start clears it.
  auto between = [](int n) {
    n -= shortBudgets;
    if (n == 4) busWrite(0x80, 0x10);
    if (n == 6) busWrite(0x00, 0x10);
    if (n == 5) ppu.spriteZeroHit = 0x40;
    if (n == 8) ppu.spriteZeroHit = 0;
  };
  // The short budgets in eleven phases, so that a count runs out at every
  // place of a budget.
  for (int shift = 0; shift < 11; ++shift) {
    const std::vector<MachineView> stepped = runBudgets(c, false, between, shift);
    const std::vector<MachineView> plain = runBudgets(c, true, between, shift);
    for (size_t n = 0; n < stepped.size(); ++n) {
      SCOPED_TRACE("shift " + std::to_string(shift) + ", budget " + std::to_string(n));
      ASSERT_EQ(plain[n].cpu.pc, stepped[n].cpu.pc);
      ASSERT_EQ(plain[n].cycleCount, stepped[n].cycleCount);
      ASSERT_TRUE(plain[n] == stepped[n]);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Loops, WaitLoops, ::testing::ValuesIn(loopCases),
                         [](const ::testing::TestParamInfo<LoopCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(CpuTest, AWaitLoopWhoseCodeChangesBetweenBudgetsRunsTheNewCode) {
  // LDA $10 / BEQ in RAM at $0400; after two budgets BEQ becomes BNE.
  auto run = [this](bool plain) {
    std::fill(std::begin(ram), std::end(ram), 0);
    place(0x0400, {0xA5, 0x10, 0xF0, 0xFC, 0xE8, 0x4C, 0x04, 0x04});  // ... INX, JMP $0404
    resetCpu();
    machine.cpu.s = 0xFD;
    machine.cpu.pc = 0x0400;
    for (int n = 0; n < 4; ++n) {
      if (n == 2) busWrite(0xD0, 0x402);
      if (plain) {
        runCpuCycles(100);
      } else {
        machine.cycleTarget += 100;
        while (machine.cycleCount < machine.cycleTarget) step();
      }
    }
    return std::make_pair(machine.cycleCount, machine.cpu.pc);
  };
  const auto stepped = run(false);
  EXPECT_EQ(run(true), stepped);
  EXPECT_GE(stepped.second, 0x0404);
}

}  // namespace

namespace {

// A program that counts in X while it waits for $10 to become non-zero, then
// keeps the count in $12 and the rounds in $11 and waits again. Memory
// changed between frames, through the machine's interface as a tool or a
// script changes it or in place as the companion editor does, ends the wait
// after exactly as many turns as when every instruction runs by itself.
class WaitingProgram : public MachineTest {
 protected:
  std::vector<uint8_t> run(bool watched) {
    ImageBuilder image(2, 1);
    image.code(0xC000, {0xA5, 0x10,        // LDA $10
                        0xD0, 0x04,        // BNE $C008
                        0xE8,              // INX
                        0x4C, 0x00, 0xC0,  // JMP $C000
                        0x86, 0x12,        // STX $12
                        0xE6, 0x11,        // INC $11
                        0xA9, 0x00,        // LDA #0
                        0x85, 0x10,        // STA $10
                        0x4C, 0x00, 0xC0,  // JMP $C000
                        0x40});            // RTI
    image.vectors(0xC013, 0xC000, 0xC013);
    EXPECT_EQ(startUp(), 0);
    EXPECT_EQ(loadImageFile("wait.nes", image.bytes()), 0);
    // A breakpoint that never fires makes every frame run one instruction at a time.
    if (watched) addBreakpoint(Breakpoint{BreakKind::execute, 0x9000, 0x9000});
    std::vector<uint8_t> counts;
    runForFrames(3);
    for (int round = 1; round <= 12; ++round) {
      if (round % 2)
        pokeMemory(MemoryArea::internalRam, 0x10, 1);
      else
        memoryAreas.internalRam[0x10] = 1;
      runForFrames(1 + round % 3);
      counts.push_back(memoryAreas.internalRam[0x11]);
      counts.push_back(memoryAreas.internalRam[0x12]);
    }
    shutdownSubsystems();
    resetMachineGlobals();
    return counts;
  }
};

TEST_F(WaitingProgram, SeesMemoryChangedBetweenFramesAfterTheSameTurns) {
  const std::vector<uint8_t> watched = run(true);
  ASSERT_EQ(watched.size(), 24u);
  EXPECT_EQ(watched[22], 12) << "every round ended its wait";
  EXPECT_EQ(run(false), watched);
}

}  // namespace
