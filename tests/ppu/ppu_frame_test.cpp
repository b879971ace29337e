// A 6502 program of ours drives the PPU through the whole machine: register
// writes and reads, sprite DMA, the NMI, sprite-0 polling and the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "app/main_window.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "tests/support/machine_fixture.h"

namespace {

class PpuFrameTest : public MachineTest {};

TEST_F(PpuFrameTest, ProgramSeesItsWritesHitsSpriteZeroEveryFrameAndShowsThePicture) {
  ASSERT_EQ(startUp(), 0);
  ASSERT_EQ(loadImageFile("ppu_frame.nes", readFileBytes(testRom("ppu_frame.nes"))), 0);
  ASSERT_TRUE(machine.imageLoaded);
  runForFrames(12);
  const uint8_t* ram = memoryAreas.internalRam;
  EXPECT_EQ(ram[2], 1);            // name-table byte, one read behind
  EXPECT_EQ(ram[3], 0x16);         // palette byte, at once
  EXPECT_GE(ram[0], 6);            // NMIs once rendering is on
  EXPECT_NEAR(ram[1], ram[0], 1);  // one sprite-0 hit per frame

  ASSERT_GE(host.framePitch(), 256 * 4);
  ASSERT_GE(host.framePixels().size(), static_cast<size_t>(host.framePitch()) * 240);
  // Background tile row 10 shows on lines 79-86, sprites from their Y byte.
  EXPECT_EQ(pixel(10, 10), 0x0FD7FFu);   // backdrop $21
  EXPECT_EQ(pixel(129, 82), 0xFF2200u);  // background colour $16
  EXPECT_EQ(pixel(133, 82), 0xFFFFFFu);  // sprite 0 in front of it
  EXPECT_EQ(pixel(138, 82), 0xFFFFFFu);
  EXPECT_EQ(pixel(129, 78), 0x0FD7FFu);
  EXPECT_EQ(pixel(129, 86), 0xFF2200u);
  EXPECT_EQ(pixel(129, 87), 0x0FD7FFu);
  EXPECT_EQ(pixel(41, 40), 0xFFFFFFu);  // sprite 1
  EXPECT_EQ(pixel(48, 40), 0x0FD7FFu);
}

}  // namespace
