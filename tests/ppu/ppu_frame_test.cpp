// A 6502 program of ours drives the PPU through the whole machine: register
// writes and reads, sprite DMA, the NMI, sprite-0 polling and the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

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

// CRC-32 of the picture's 240 rows of 256 pixels, in the frame's own pixel form.
uint32_t pictureCrc(const HeadlessPlatform& host, int bytesPerPixel) {
  uint32_t crc = 0xFFFFFFFF;
  for (int y = 0; y < 240; ++y) {
    const uint8_t* row = host.framePixels().data() + y * host.framePitch();
    for (int i = 0; i < 256 * bytesPerPixel; ++i) {
      crc ^= row[i];
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
    }
  }
  return ~crc;
}

struct MidFrameChange {
  int scenario;  // the program's byte $10
  int depth;
  uint32_t crc;  // of the picture after four frames, checked once
};

class MidFrameTest : public MachineTest, public ::testing::WithParamInterface<MidFrameChange> {
 protected:
  uint32_t pictureAfterFrames(int scenario, int depth) {
    host.setDepth(depth);
    EXPECT_EQ(startUp(), 0);
    EXPECT_EQ(loadImageFile("ppu_midframe.nes", readFileBytes(testRom("ppu_midframe.nes"))), 0);
    memoryAreas.internalRam[0x10] = static_cast<uint8_t>(scenario);
    runForFrames(4);
    return pictureCrc(host, depth / 8);
  }
};

TEST_P(MidFrameTest, ChangeShowsFromTheNextLineOn) {
  const MidFrameChange& change = GetParam();
  EXPECT_EQ(pictureAfterFrames(change.scenario, change.depth), change.crc);
}

// Each changed picture differs from the unchanged one of its depth in the
// rows below the change.
INSTANTIATE_TEST_SUITE_P(
    Renderer, MidFrameTest,
    ::testing::Values(MidFrameChange{0, 32, 0x131F0F5A}, MidFrameChange{1, 32, 0xE6C68005},
                      MidFrameChange{2, 32, 0xDC7F9B18}, MidFrameChange{3, 32, 0xC560B146},
                      MidFrameChange{4, 32, 0xF4E18456}, MidFrameChange{5, 32, 0x59348808},
                      MidFrameChange{0, 16, 0xF9019844}, MidFrameChange{4, 16, 0xD746F5D2},
                      MidFrameChange{5, 16, 0x8873A9E1}));

}  // namespace
