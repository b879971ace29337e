// $2007 on pattern memory, on the whole machine: writes land in the CHR RAM
// bank the board shows there, and reads reach the boards whose latches the
// PPU's addresses set.
#include <gtest/gtest.h>

#include "core/bus.h"
#include "core/memory_areas.h"
#include "tests/cart/cart_fixture.h"

namespace {

class PatternAccessTest : public CartTest {
 protected:
  static void ppuAt(uint16_t address) {
    busRead(0x2002);
    busWrite(static_cast<uint8_t>(address >> 8), 0x2006);
    busWrite(static_cast<uint8_t>(address), 0x2006);
  }
};

// CPROM (13): bank 2 of its 16 KB CHR RAM at $1000 takes the write.
TEST_F(PatternAccessTest, WritesReachTheMappedChrRamBank) {
  ASSERT_EQ(startUp(), 0);
  ImageBuilder image(2, 0, 13);
  image.code(0xFFF0, {0x4C, 0xF0, 0xFF}).resetVector(0xFFF0);
  ASSERT_EQ(loadImageFile("cprom.nes", image.bytes()), 0);
  busWrite(2, 0x8000);
  ppuAt(0x1004);
  busWrite(0x77, 0x2007);
  EXPECT_EQ(memoryAreas.chrRam[2 * 4096 + 4], 0x77);
  EXPECT_EQ(memoryAreas.chrRam[4096 + 4], 0) << "not where bank 1 would be";
  ppuAt(0x1004);
  busRead(0x2007);
  EXPECT_EQ(busRead(0x2007), 0x77);
}

// MMC2 (9): reading $0FD8 through $2007 sets latch 0, and the next read sees
// the $FD bank.
TEST_F(PatternAccessTest, ReadsSetTheMmc2Latch) {
  ASSERT_EQ(startUp(), 0);
  ImageBuilder image(8, 16, 9);  // 128 KB CHR: 4 KB bank k holds k everywhere
  for (size_t i = 0; i < image.chr.size(); ++i) image.chr[i] = static_cast<uint8_t>(i / 4096);
  image.code(0xFFF0, {0x4C, 0xF0, 0xFF}).resetVector(0xFFF0);
  ASSERT_EQ(loadImageFile("mmc2.nes", image.bytes()), 0);
  busWrite(3, 0xB000);  // $FD bank
  busWrite(5, 0xC000);  // $FE bank (the power-on latch)
  ppuAt(0x0FD8);
  busRead(0x2007);                // the buffer takes $0FD8 with the $FE bank ...
  EXPECT_EQ(busRead(0x2007), 5);  // ... and the next read's buffer the $FD bank
  EXPECT_EQ(busRead(0x2007), 3);
}

}  // namespace
