// The exact machine as its users meet it: the timing-model switch, its
// states, and the bus and interrupt behaviour that our own small programs
// show (the public suites cover the rest).
#include "core/exact_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "cart/host_table.h"
#include "cart/plugin_abi.h"
#include "core/beam_position.h"
#include "core/breakpoints.h"
#include "core/bus.h"
#include "core/cpu_access.h"
#include "core/cpu_instructions.h"
#include "core/cpu_log.h"
#include "core/debugger.h"
#include "core/frame_scheduler.h"
#include "core/machine_observers.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/timing_model.h"
#include "platform/command_ids.h"
#include "ppu/ppu_state.h"
#include "state/save_state.h"
#include "tests/exact/exact_fixture.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A state of the machine as it is now, in a temporary file.
File stateNow() {
  File file(std::tmpfile());
  EXPECT_EQ(writeState(file.get()), 0);
  std::rewind(file.get());
  return file;
}

std::vector<uint8_t> internalRam() {
  return std::vector<uint8_t>(memoryAreas.internalRam, memoryAreas.internalRam + internalRamSize);
}

void runFrames(int frames) {
  for (int i = 0; i < frames; ++i) runOneFrame();
}

// A program that keeps the CPU, the sound unit and the DMC busy: a frame-IRQ
// handler and an NMI handler count in RAM, the main loop mixes their counts
// into a running sum and plays a looping DMC sample.
ImageBuilder busyProgram() {
  ImageBuilder image(2, 1);
  // clang-format off
  image.code(0xC000, {
      0x78,                          // sei
      0xA2, 0xFF, 0x9A,              // ldx #$FF; txs
      0x2C, 0x02, 0x20, 0x10, 0xFB,  // bit $2002; bpl: two VBlanks, before which
      0x2C, 0x02, 0x20, 0x10, 0xFB,  // the PPU takes no $2000 write
      0xA9, 0x4F, 0x8D, 0x10, 0x40,  // lda #$4F; sta $4010 (loop, fastest)
      0xA9, 0x10, 0x8D, 0x13, 0x40,  // lda #$10; sta $4013
      0x8D, 0x15, 0x40,              // sta $4015: the DMC plays
      0xA9, 0x00, 0x8D, 0x17, 0x40,  // lda #0; sta $4017: frame IRQ on
      0xA9, 0x80, 0x8D, 0x00, 0x20,  // lda #$80; sta $2000: NMI on
      0x58,                          // cli
      0xA5, 0x00, 0x18, 0x65, 0x01,  // loop: lda $00; clc; adc $01
      0x65, 0x02, 0x85, 0x02,        // adc $02; sta $02
      0xE6, 0x03,                    // inc $03
      0x4C, 0x26, 0xC0,              // jmp loop
  });
  // clang-format on
  image.code(0xC100, {0xE6, 0x00, 0x40});                    // nmi: inc $00; rti
  image.code(0xC200, {0xE6, 0x01, 0xAD, 0x15, 0x40, 0x40});  // irq: inc $01; lda $4015; rti
  image.vectors(0xC100, 0xC000, 0xC200);
  return image;
}

TEST_F(ExactMachineTest, AStateTakesTheMachineBackExactly) {
  ASSERT_EQ(loadImageFile("busy.nes", busyProgram().bytes()), 0);
  runFrames(20);
  File state = stateNow();
  runFrames(30);
  const std::vector<uint8_t> ram = internalRam();
  const uint64_t cycle = exactMachine.cycle;
  ASSERT_GT(ram[0], 40);  // NMIs came
  ASSERT_GT(ram[1], 20);  // and frame IRQs

  runFrames(7);  // somewhere else entirely
  ASSERT_EQ(readState(state.get()), 0);
  runFrames(30);
  EXPECT_EQ(internalRam(), ram);
  EXPECT_EQ(exactMachine.cycle, cycle);
}

TEST_F(ExactMachineTest, AStateOfTheOtherModelIsRefusedAndChangesNothing) {
  ASSERT_EQ(loadImageFile("busy.nes", busyProgram().bytes()), 0);
  runFrames(10);
  File exactState = stateNow();

  // A classic state of the same image.
  machine.exactTiming = false;
  hardReset();
  runFrames(5);
  File classicState = stateNow();
  const std::vector<uint8_t> classicRam = internalRam();
  EXPECT_EQ(readState(exactState.get()), errorOtherTiming);
  EXPECT_EQ(internalRam(), classicRam);

  machine.exactTiming = true;
  hardReset();
  runFrames(5);
  const std::vector<uint8_t> exactRam = internalRam();
  const uint64_t cycle = exactMachine.cycle;
  EXPECT_EQ(readState(classicState.get()), errorOtherTiming);
  EXPECT_EQ(internalRam(), exactRam);
  EXPECT_EQ(exactMachine.cycle, cycle);
  reportStateError(errorOtherTiming);
  ASSERT_FALSE(boxTexts().empty());
  EXPECT_EQ(boxTexts().back(),
            "This state was saved with the other timing model: switch CPU > Exact Timing to "
            "load it (QuickState)");
}

TEST_F(ExactMachineTest, TheSwitchMakesAHardResetAndKeepsItsCheckMark) {
  ASSERT_EQ(loadImageFile("busy.nes", busyProgram().bytes()), 0);
  machine.exactTiming = false;
  runFrames(10);
  memoryAreas.internalRam[0x40] = 0x55;
  runCommand(cmdExactTiming);
  EXPECT_TRUE(exactTiming());
  EXPECT_TRUE(host.menuChecked(cmdExactTiming));
  EXPECT_EQ(memoryAreas.internalRam[0x40], 0);  // the hard reset cleared RAM
  runFrames(3);
  EXPECT_GT(exactMachine.cycle, 2 * 29780u);  // the exact machine ran them
  runCommand(cmdExactTiming);
  EXPECT_FALSE(exactTiming());
  EXPECT_FALSE(host.menuChecked(cmdExactTiming));
}

// Frames of the PPU: 262 lines of 341 dots are 29780 2/3 CPU cycles in NTSC
// (rendering is off, so no dot is skipped), 312 lines 33247 1/2 in PAL.
TEST_F(ExactMachineTest, FramesLastAsLongAsThePpusFrame) {
  struct System {
    bool pal;
    uint64_t dotsPerFrame, ticksPerDot, ticksPerCycle;
  };
  for (const System& system : {System{false, 341 * 262, 4, 12}, System{true, 341 * 312, 5, 16}}) {
    SCOPED_TRACE(system.pal ? "PAL" : "NTSC");
    machine.statusFlags =
        static_cast<uint8_t>((machine.statusFlags & ~tvSystemBits) | (system.pal ? tvPal : tvNtsc));
    ASSERT_EQ(loadImageFile("busy.nes", busyProgram().bytes()), 0);
    runFrames(2);
    const uint64_t start = exactMachine.cycle;
    constexpr int frames = 30;
    runFrames(frames);
    const uint64_t ticks = system.dotsPerFrame * system.ticksPerDot * frames;
    // Each frame ends at the first instruction boundary after the PPU's.
    EXPECT_NEAR(static_cast<double>(exactMachine.cycle - start),
                static_cast<double>(ticks / system.ticksPerCycle), 8.0);
  }
}

// The exact machine is built for one TV system: choosing the other one
// makes a hard reset into it.
TEST_F(ExactMachineTest, AnotherTvSystemStartsTheMachineAnewInIt) {
  ASSERT_EQ(loadImageFile("busy.nes", busyProgram().bytes()), 0);
  runFrames(10);
  ASSERT_GT(memoryAreas.internalRam[0], 0);
  runCommand(cmdPal);
  EXPECT_EQ(exactMachine.ticksPerCycle, 16u);
  EXPECT_EQ(memoryAreas.internalRam[0], 0);  // a hard reset
  runFrames(2);
  const uint64_t start = exactMachine.cycle;
  runFrames(10);
  EXPECT_NEAR(static_cast<double>(exactMachine.cycle - start), 10 * 33247.5, 8.0);
  runCommand(cmdNtsc);
  EXPECT_EQ(exactMachine.ticksPerCycle, 12u);
}

// A plug-in without the board extension raises its IRQ through the host
// table: the request waits until the CPU clears I, and is taken once.
TEST_F(ExactMachineTest, AnOldPluginsIrqWaitsForTheCpuToTakeIt) {
  ImageBuilder image(2, 1);
  // clang-format off
  image.code(0xC000, {
      0x78,                          // sei
      0xA9, 0x40, 0x8D, 0x17, 0x40,  // lda #$40; sta $4017: no frame IRQ
      0xA5, 0x20, 0xF0, 0xFC,        // wait: lda $20; beq wait
      0x58,                          // cli
      0x4C, 0x0B, 0xC0,              // jmp *
  });
  // clang-format on
  image.code(0xC100, {0xE6, 0x21, 0x40});  // irq: inc $21; rti
  image.vectors(0xC100, 0xC000, 0xC100);
  ASSERT_EQ(loadImageFile("irq.nes", image.bytes()), 0);
  runFrames(2);
  reinterpret_cast<HostActionFn>(hostTable[hostRaiseIrq])();
  runFrames(2);
  EXPECT_EQ(memoryAreas.internalRam[0x21], 0);  // I is set
  memoryAreas.internalRam[0x20] = 1;
  runFrames(2);
  EXPECT_EQ(memoryAreas.internalRam[0x21], 1);
}

// A frame in which the game never read a pad is a lag frame.
TEST_F(ExactMachineTest, FramesWithoutAPadReadAreLagFrames) {
  ASSERT_EQ(loadImageFile("busy.nes", busyProgram().bytes()), 0);
  runFrames(3);
  EXPECT_TRUE(frameCounts.lastFrameLagged);
  ImageBuilder image(2, 1);
  image.code(0xC000, {0xAD, 0x16, 0x40, 0x4C, 0x00, 0xC0});  // lda $4016; jmp
  image.vectors(0xC000, 0xC000, 0xC000);
  ASSERT_EQ(loadImageFile("pads.nes", image.bytes()), 0);
  const int64_t lagged = frameCounts.lagFrames;
  runFrames(3);
  EXPECT_FALSE(frameCounts.lastFrameLagged);
  EXPECT_EQ(frameCounts.lagFrames, lagged);
}

// A jam stops the CPU until a reset; the frames go on without it.
TEST_F(ExactMachineTest, AJamStopsTheCpuButNotTheFrames) {
  ImageBuilder image(2, 1);
  image.code(0xC000, {0xE6, 0x30, 0x02, 0xE6, 0x31});  // inc $30; jam; inc $31
  image.vectors(0xC000, 0xC000, 0xC000);
  ASSERT_EQ(loadImageFile("jam.nes", image.bytes()), 0);
  // The debugger's undefined-opcode breakpoint stops before it.
  setBreakpoints({Breakpoint{BreakKind::undefinedOpcode}});
  runFrames(1);
  EXPECT_EQ(lastStop().reason, StopReason::breakpoint);
  EXPECT_EQ(lastStop().pc, 0xC002);
  EXPECT_FALSE(machine.cpuJammed);
  setBreakpoints({});
  runFrames(3);
  EXPECT_TRUE(machine.cpuJammed);
  EXPECT_EQ(machine.badOpcodeAddress, 0xC002);
  EXPECT_EQ(machine.cpu.pc, 0xC002);
  const uint64_t cycle = exactMachine.cycle;
  runFrames(2);
  EXPECT_GT(exactMachine.cycle, cycle + 2 * 29000);
  EXPECT_EQ(memoryAreas.internalRam[0x30], 1);
  EXPECT_EQ(memoryAreas.internalRam[0x31], 0);
  softReset();
  EXPECT_FALSE(machine.cpuJammed);
  runFrames(1);
  EXPECT_EQ(memoryAreas.internalRam[0x30], 2);
}

// The debugger watches the exact machine as it watches the classic one: an
// execute breakpoint stops before the instruction, and the frame goes on
// from there.
TEST_F(ExactMachineTest, ABreakpointStopsTheMachineBeforeItsInstruction) {
  ASSERT_EQ(loadImageFile("busy.nes", busyProgram().bytes()), 0);
  runFrames(5);
  setBreakpoints({Breakpoint{BreakKind::execute, 0xC100, 0xC100}});
  runFrames(1);
  EXPECT_EQ(lastStop().reason, StopReason::breakpoint);
  EXPECT_EQ(machine.cpu.pc, 0xC100);
  const uint8_t nmis = memoryAreas.internalRam[0];
  stepInto();
  runFrames(1);
  EXPECT_EQ(lastStop().reason, StopReason::step);
  EXPECT_EQ(machine.cpu.pc, 0xC102);  // after inc $00
  EXPECT_EQ(memoryAreas.internalRam[0], static_cast<uint8_t>(nmis + 1));
  setBreakpoints({});
}

// The code and data log marks what the exact CPU runs and touches.
TEST_F(ExactMachineTest, TheCpuLogMarksCodeAndData) {
  ASSERT_EQ(loadImageFile("busy.nes", busyProgram().bytes()), 0);
  startCpuLog(folder + "/busy.cpuLog.orv");
  runFrames(5);
  EXPECT_EQ(cpuLogFlagsAt(0xC000), cpu6502::opcodeByte);   // sei
  EXPECT_EQ(cpuLogFlagsAt(0xC005), cpu6502::operandByte);  // bit $2002's operand
  EXPECT_EQ(cpuLogFlagsAt(0xC100), cpu6502::opcodeByte);   // the NMI handler ran
  EXPECT_EQ(cpuLogFlagsAt(0xC101), cpu6502::operandByte);
  EXPECT_EQ(cpuLogFlagsAt(0xC0F0), 0);  // never run
  stopCpuLog();
}

// Sprite DMA halts the CPU on its next read, then copies 256 bytes on pairs
// of a read and a write cycle: 513 cycles, or 514 when the halt fell where
// a write is due and one more cycle aligns the pairs.
TEST_F(ExactMachineTest, SpriteDmaTakes513Or514CyclesByItsParity) {
  ImageBuilder image(2, 1);
  // clang-format off
  image.code(0xC000, {
      0x78,                          // sei
      0xA9, 0x02,                    // lda #$02
      0x8D, 0x14, 0x40,              // C003: sta $4014
      0xEA,                          // C006: nop
      0x8D, 0x14, 0x40,              // C007: sta $4014
      0xA5, 0x00,                    // C00A: lda $00
      0x8D, 0x14, 0x40,              // C00C: sta $4014
      0xEA,                          // C00F: nop
      0x4C, 0x10, 0xC0,              // C010: jmp *
  });
  // clang-format on
  image.vectors(0xC010, 0xC000, 0xC010);
  ASSERT_EQ(loadImageFile("dma.nes", image.bytes()), 0);
  static std::vector<std::pair<uint16_t, uint64_t>> seen;
  seen.clear();
  const int id = addCpuObserver(
      CpuObserver{accessExecute, 0xC003, 0xC010, [](void*, CpuAccess, uint16_t address, uint8_t) {
                    if (seen.empty() || seen.back().first != address)
                      seen.emplace_back(address, exactMachine.cycle);
                    return false;
                  }});
  runFrames(1);
  removeCpuObserver(id);
  ASSERT_EQ(seen.size(), 7u);
  // Each DMA halts the opcode fetch after its STA, so it shows between the
  // start of the STA and of the instruction after the next; a NOP takes 2
  // cycles, an LDA zp 3, the STA 4. Whatever parity the first starts on, a
  // DMA of each length follows, as the NOP and the LDA shift the parity.
  const uint64_t dma[3] = {seen[2].second - seen[0].second - 6, seen[4].second - seen[2].second - 7,
                           seen[6].second - seen[4].second - 6};
  EXPECT_EQ(*std::min_element(dma, dma + 3), 513u);
  EXPECT_EQ(*std::max_element(dma, dma + 3), 514u);
  EXPECT_EQ(ppu.spriteRam[0], memoryAreas.internalRam[0x200]);
}

// A $4015 write that starts the DMC with its buffer empty fetches the first
// byte at once: the CPU halts on its next read and loses three cycles, on
// either parity of the write.
TEST_F(ExactMachineTest, StartingTheDmcStallsTheCpuThreeCyclesOnEitherParity) {
  ImageBuilder image(2, 1);
  // clang-format off
  image.code(0xC000, {
      0x78,                          // sei
      0xA9, 0x0F, 0x8D, 0x10, 0x40,  // lda #$0F; sta $4010 (fastest, no IRQ)
      0xA9, 0x00, 0x8D, 0x13, 0x40,  // lda #0; sta $4013: one byte
      0x8D, 0x12, 0x40,              // sta $4012: at $C000
      0xA9, 0x10,                    // lda #$10
      0x8D, 0x15, 0x40,              // C010: sta $4015
      0xEA,                          // C013: nop
      0xEA,                          // C014: nop
      0xA2, 0x00,                    // ldx #0
      0xCA, 0xD0, 0xFD,              // dex; bne: the buffer plays out
      0x24, 0x00,                    // bit $00: three cycles turn the parity
      0x8D, 0x15, 0x40,              // C01C: sta $4015
      0xEA,                          // C01F: nop
      0xEA,                          // C020: nop
      0x4C, 0x21, 0xC0,              // C021: jmp *
  });
  // clang-format on
  image.vectors(0xC021, 0xC000, 0xC021);
  ASSERT_EQ(loadImageFile("dmc.nes", image.bytes()), 0);
  static std::vector<std::pair<uint16_t, uint64_t>> seen;
  seen.clear();
  const int id = addCpuObserver(CpuObserver{
      accessExecute, 0xC010, 0xC020, [](void*, CpuAccess, uint16_t address, uint8_t) {
        if (address == 0xC010 || address == 0xC014 || address == 0xC01C || address == 0xC020)
          seen.emplace_back(address, exactMachine.cycle);
        return false;
      }});
  runFrames(1);
  removeCpuObserver(id);
  ASSERT_EQ(seen.size(), 4u);
  // Between the STA's start and the second NOP's: the STA's 4 cycles, the
  // first NOP's 2 and the stall.
  const uint64_t first = seen[1].second - seen[0].second, second = seen[3].second - seen[2].second;
  EXPECT_EQ(first, 6u + 3u);
  EXPECT_EQ(second, 6u + 3u);
  EXPECT_NE((seen[0].second ^ seen[2].second) & 1, 0u) << "the two writes share a parity";
}

// The PPU's own fetches reach the PPU-read breakpoints, told at their dots
// with the bytes they read. ppu_frame shows tile 1 at row 10, column 16 (its
// rows at $0010-$001F) and a sprite of tile 2 ($0020-$002F) at Y 40 over
// cleared attributes; only rendering reads these.
struct FetchCase {
  const char* breakpoint;
  int line, dot;  // where the first fetch of the address falls
};

const FetchCase fetchCases[] = {
    {"ppuread 23D4", 64, 115},  // the attribute byte of rows 8-11, columns 16-19
    {"ppuread 0010", 80, 117},  // the tile's first row, low plane: column 16's group
    {"ppuread 0018", 80, 119},  // and its high plane
    {"ppuread 0020", 40, 261},  // the sprite's first row, in slot 0 the line before it shows
};

class FetchBreakpoints : public ExactMachineTest, public ::testing::WithParamInterface<FetchCase> {
 protected:
  // Runs ppu_frame from power-up to its first whole rendered frame (two
  // frames wait for VBlank, the third begins rendering part way down), then
  // until the breakpoint stops it.
  bool stopsAt(const std::string& text) {
    hardReset();
    runFrames(3);
    std::string error;
    const std::optional<Breakpoint> breakpoint = parseBreakpoint(text, error);
    EXPECT_TRUE(breakpoint) << error;
    if (!breakpoint) return false;
    setBreakpoints({*breakpoint});
    machine.running = true;
    for (int frame = 0; frame < 2 && machine.running; ++frame) runOneFrame();
    const bool stopped = !machine.running && lastStop().reason == StopReason::breakpoint;
    setBreakpoints({});
    return stopped;
  }
  static uint8_t ppuByte(uint16_t address) {
    return address < 0x2000 ? ppu.chrPages[address >> 10][address & 0x3FF]
                            : ppu.nameTablePages[(address >> 10) & 3][address & 0x3FF];
  }
};

TEST_P(FetchBreakpoints, StopAfterTheInstructionDuringWhichTheFetchCame) {
  const FetchCase& c = GetParam();
  ASSERT_EQ(loadImageFile("ppu_frame.nes", readFileBytes(testRom("ppu_frame.nes"))), 0);
  ASSERT_TRUE(stopsAt(c.breakpoint));
  // At most an instruction of seven cycles, 21 dots, after the fetch.
  const FramePosition at = beamPosition();
  EXPECT_EQ(at.scanline, c.line);
  EXPECT_GT(at.dot, c.dot);
  EXPECT_LE(at.dot, c.dot + 24);
  // The condition sees the fetch where it happened, with its address and byte.
  const uint16_t address = static_cast<uint16_t>(std::stoul(c.breakpoint + 8, nullptr, 16));
  char condition[96];
  std::snprintf(condition, sizeof condition,
                " if scanline == %d && dot == %d && address == $%04X && value == $%02X", c.line,
                c.dot, address, ppuByte(address));
  EXPECT_TRUE(stopsAt(std::string(c.breakpoint) + condition)) << condition;
}

// A game that leaves the PPU alone while it draws still stops at the fetch:
// the CPU brings the PPU along every cycle while fetches are watched.
TEST_F(ExactMachineTest, AFetchBreakpointStopsAProgramThatLeavesThePpuAlone) {
  ImageBuilder image(2, 1);
  // clang-format off
  image.code(0xC000, {
      0x78,                          // sei
      0xA9, 0x08, 0x8D, 0x01, 0x20,  // lda #$08; sta $2001: the background shows
      0x4C, 0x06, 0xC0,              // C006: jmp *
  });
  // clang-format on
  image.vectors(0xC006, 0xC000, 0xC006);
  ASSERT_EQ(loadImageFile("spin.nes", image.bytes()), 0);
  std::string error;
  setBreakpoints({*parseBreakpoint("ppuread 0000-0FFF if scanline == 100", error)});
  machine.running = true;
  runFrames(1);
  setBreakpoints({});
  ASSERT_EQ(lastStop().reason, StopReason::breakpoint);
  // The line's first pattern fetch is at dot 5; a JMP takes three cycles.
  const FramePosition at = beamPosition();
  EXPECT_EQ(at.scanline, 100);
  EXPECT_GT(at.dot, 5);
  EXPECT_LE(at.dot, 5 + 9);
}

INSTANTIATE_TEST_SUITE_P(Fetches, FetchBreakpoints, ::testing::ValuesIn(fetchCases),
                         [](const auto& info) { return std::string(info.param.breakpoint + 8); });

}  // namespace
