// The exact machine as its users meet it: the timing-model switch, its
// states, and the bus and interrupt behaviour that our own small programs
// show (the public suites cover the rest).
#include "core/exact_machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "app/main_window.h"
#include "core/bus.h"
#include "core/cpu_access.h"
#include "core/frame_scheduler.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "core/timing_model.h"
#include "platform/command_ids.h"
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

}  // namespace
