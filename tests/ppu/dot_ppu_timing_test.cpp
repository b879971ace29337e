// The dot PPU's frame timing, VBlank flag and NMI line, and the register
// effects that depend on the dot they happen at.
#include <gtest/gtest.h>

#include "core/machine_state.h"
#include "dot_ppu_fixture.h"
#include "ppu/dot_ppu.h"
#include "ppu/ppu_state.h"

namespace {

class DotPpuTiming : public DotPpuTest {
 protected:
  // The tick at which the VBlank flag of the frame after the next is set,
  // measured by running one dot at a time around where it should be.
  uint64_t nextVblankTick() {
    runUntilDone(240, 340);
    while (!(ppu.vblankFlag)) dotPpuRunTo(dotPpuTickOfNextDot());
    return dotPpuTickOfNextDot() - dotTicks;
  }
};

TEST_F(DotPpuTiming, VblankFlagIsSetAtLine241Dot1AndClearedAtThePreRenderLine) {
  runUntilDone(241, 0);
  EXPECT_EQ(ppu.vblankFlag, 0);
  EXPECT_FALSE(dotPpuTakeFrameEnd());
  EXPECT_EQ(dotPpuNextEvent(), uint64_t{(241 * 341 + 1) * 4});
  runUntilDone(241, 1);
  EXPECT_EQ(ppu.vblankFlag, 0x80);
  EXPECT_TRUE(dotPpuTakeFrameEnd());
  EXPECT_FALSE(dotPpuTakeFrameEnd());
  EXPECT_EQ(dotPpuNextEvent(), uint64_t{(261 * 341 + 1) * 4});
  ppu.spriteZeroHit = 0x40;
  ppu.spriteOverflow = 0x20;
  runUntilDone(261, 0);
  EXPECT_EQ(ppu.vblankFlag, 0x80);
  runUntilDone(261, 1);
  EXPECT_EQ(ppu.vblankFlag | ppu.spriteZeroHit | ppu.spriteOverflow, 0);
}

TEST_F(DotPpuTiming, FramesAreWholeLinesAndOddFramesSkipADotOnlyWhileRendering) {
  uint64_t first = nextVblankTick();
  EXPECT_EQ(first, uint64_t{(241 * 341 + 1) * 4});
  // Rendering off: every frame 262 lines of 341 dots.
  uint64_t second = nextVblankTick();
  EXPECT_EQ(second - first, uint64_t{262 * 341 * 4});
  passResetPeriod();
  write(0x2001, 0x08);
  uint64_t third = nextVblankTick();
  uint64_t fourth = nextVblankTick();
  uint64_t fifth = nextVblankTick();
  // One of each pair of rendered frames is a dot short.
  EXPECT_EQ((fourth - third) + (fifth - fourth), uint64_t{(2 * 262 * 341 - 1) * 4});
  EXPECT_NE(fourth - third, fifth - fourth);
}

TEST_F(DotPpuTiming, PalFramesHave312LinesOfFiveTickDotsAndNoSkip) {
  powerUp(tvPal);
  EXPECT_EQ(dotPpuLinesPerFrame(), 312);
  passResetPeriod();
  write(0x2001, 0x18);
  uint64_t first = nextVblankTick();
  uint64_t second = nextVblankTick();
  uint64_t third = nextVblankTick();
  EXPECT_EQ(second - first, uint64_t{312 * 341 * 5});
  EXPECT_EQ(third - second, uint64_t{312 * 341 * 5});
  // The flag stays set through the 70 lines of the PAL vertical blank.
  runUntilDone(310, 340);
  EXPECT_EQ(ppu.vblankFlag, 0x80);
  runUntilDone(311, 1);
  EXPECT_EQ(ppu.vblankFlag, 0);
}

TEST_F(DotPpuTiming, ReadingStatusTheDotBeforeVblankSuppressesTheFlagForTheFrame) {
  passResetPeriod();
  write(0x2000, 0x80);
  runUntilDone(241, 0);
  EXPECT_EQ(read(0x2002) & 0x80, 0);
  runUntilDone(260, 0);
  EXPECT_EQ(ppu.vblankFlag, 0);
  EXPECT_FALSE(dotPpuNmiLine());
  // The next frame is back to normal, and a read on the dot itself sees the flag.
  runUntilDone(241, 1);
  EXPECT_TRUE(dotPpuNmiLine());
  EXPECT_EQ(read(0x2002) & 0x80, 0x80);
  EXPECT_FALSE(dotPpuNmiLine());
  EXPECT_EQ(read(0x2002) & 0x80, 0);
}

TEST_F(DotPpuTiming, NmiLineFollowsTheFlagAndTheEnableBit) {
  passResetPeriod();
  runUntilDone(241, 1);
  EXPECT_FALSE(dotPpuNmiLine());
  write(0x2000, 0x80);  // enabled during VBlank: the line goes up at once
  EXPECT_TRUE(dotPpuNmiLine());
  write(0x2000, 0x00);
  EXPECT_FALSE(dotPpuNmiLine());
  write(0x2000, 0x80);  // each enable is a new edge for the CPU
  EXPECT_TRUE(dotPpuNmiLine());
  runUntilDone(261, 1);
  EXPECT_FALSE(dotPpuNmiLine());
}

TEST_F(DotPpuTiming, AfterResetWritesAreIgnoredUntilThePreRenderLine) {
  // Power-up takes them at once.
  runUntilDone(100, 0);
  write(0x2000, 0x80);
  EXPECT_EQ(ppu.control, 0x80);
  dotPpuReset();
  EXPECT_EQ(ppu.control, 0);
  write(0x2000, 0x83);
  write(0x2001, 0x1E);
  write(0x2005, 0x7D);
  write(0x2006, 0x21);
  EXPECT_EQ(ppu.control, 0);
  EXPECT_EQ(ppu.mask, 0);
  EXPECT_EQ(ppu.tempAddress, 0);
  EXPECT_EQ(ppu.fineX, 0);
  EXPECT_EQ(ppu.writeToggle, 0);
  // OAM and its address are not held back.
  write(0x2003, 0x10);
  write(0x2004, 0x55);
  EXPECT_EQ(ppu.spriteRam[0x10], 0x55);
  runUntilDone(261, 0);
  write(0x2001, 0x1E);
  EXPECT_EQ(ppu.mask, 0);
  runUntilDone(261, 1);
  write(0x2000, 0x83);
  EXPECT_EQ(ppu.control, 0x83);
}

TEST_F(DotPpuTiming, TheSecondAddressWriteReachesVThreeDotsLater) {
  passResetPeriod();
  runUntilDone(250, 10);
  write(0x2006, 0x23);
  write(0x2006, 0x45);
  EXPECT_EQ(ppu.tempAddress, 0x2345);
  EXPECT_EQ(ppu.vramAddress, 0);
  uint64_t copied = dotPpuNextEvent();
  EXPECT_EQ(copied, dotPpuTickOfNextDot() + 2u * dotTicks);
  dotPpuRunTo(copied - 1);
  EXPECT_EQ(ppu.vramAddress, 0);
  dotPpuRunTo(copied);
  EXPECT_EQ(ppu.vramAddress, 0x2345);
}

TEST_F(DotPpuTiming, RenderingStepsVAtDots256And257AndCopiesYOnThePreRenderLine) {
  passResetPeriod();
  write(0x2001, 0x08);
  // t: fine Y 5, name table 3, coarse Y 12, coarse X 7.
  write(0x2005, 7 * 8);
  write(0x2005, 12 * 8 + 5);
  write(0x2000, 0x03);
  runUntilDone(261, 279);
  uint16_t before = ppu.vramAddress;
  runUntilDone(261, 304);
  EXPECT_EQ(ppu.vramAddress & 0x7BE0, ppu.tempAddress & 0x7BE0);
  EXPECT_NE(before & 0x7BE0, ppu.tempAddress & 0x7BE0);
  // Two tiles fetched for line 0: coarse X is two past t's.
  runUntilDone(261, 340);
  EXPECT_EQ(ppu.vramAddress & 0x1F, 9);
  runUntilDone(0, 255);
  uint16_t atEnd = ppu.vramAddress;
  EXPECT_EQ(atEnd & 0x1F, (7 + 2 + 31) & 0x1F);
  EXPECT_EQ(atEnd & 0x7000, 0x5000);
  runUntilDone(0, 256);
  EXPECT_EQ(ppu.vramAddress & 0x7000, 0x6000);  // fine Y stepped
  runUntilDone(0, 257);
  EXPECT_EQ(ppu.vramAddress & 0x041F, ppu.tempAddress & 0x041F);  // coarse X and name table back
  EXPECT_EQ(ppu.vramAddress & 0x03E0, 12u << 5);
}

TEST_F(DotPpuTiming, DataAccessWhileRenderingStepsCoarseXAndFineYTogether) {
  passResetPeriod();
  setAddress(0x2000);
  write(0x2001, 0x08);
  runUntilDone(10, 100);
  uint16_t v = ppu.vramAddress;
  read(0x2007);
  EXPECT_EQ(ppu.vramAddress & 0x1F, (v + 1) & 0x1F);
  EXPECT_EQ(ppu.vramAddress & 0x7000, (v + 0x1000) & 0x7000);
  // Outside rendering: the plain increment of 1 or 32.
  write(0x2001, 0x00);
  setAddress(0x2400);
  write(0x2000, 0x04);
  read(0x2007);
  EXPECT_EQ(ppu.vramAddress, 0x2420);
}

TEST_F(DotPpuTiming, ReadBufferLagsNameTablesAndPaletteReadsFillItFromBeneath) {
  passResetPeriod();
  nameTables[0x0F00 % 1024 + 3 * 1024] = 0x66;  // $2F00 in screen 3
  nameTables[5] = 0x42;
  setAddress(0x2005);
  read(0x2007);
  runUntilDone(0, dotPpuDot() + 8);  // the byte has reached the buffer
  EXPECT_EQ(read(0x2007), 0x42);
  ppu.paletteRam[0] = 0x2A;
  setAddress(0x3F00);
  write(0x2002, 0xC0);  // the palette byte's top bits are the open bus
  EXPECT_EQ(read(0x2007), 0xEA);
  EXPECT_EQ(ppu.readBuffer, 0x66);
  ppu.mask = 0x01;  // grey palette reads
  setAddress(0x3F00);
  EXPECT_EQ(read(0x2007) & 0x3F, 0x20);
}

// Two reads on back-to-back CPU cycles (an indexed read's dummy read, the
// halted CPU's repeated reads): the second finds the buffer as the first did,
// while v steps twice and the second's byte replaces the first's.
TEST_F(DotPpuTiming, AReadOnTheNextCycleFindsTheBufferBeforeTheByteInFlight) {
  for (int tv : {tvNtsc, tvPal}) {
    SCOPED_TRACE(tv == tvPal ? "PAL" : "NTSC");
    powerUp(tv);
    const uint64_t cycleTicks = tv == tvPal ? 16 : 12;
    passResetPeriod();
    for (int i = 0; i < 7; ++i) nameTables[i] = static_cast<uint8_t>(0x11 * (i + 1));
    setAddress(0x2001);
    read(0x2007);
    runUntilDone(0, dotPpuDot() + 8);
    const uint64_t at = dotPpuTickOfNextDot() - dotTicks;
    EXPECT_EQ(read(0x2007), 0x22);
    dotPpuRunTo(at + cycleTicks);
    EXPECT_EQ(read(0x2007), 0x22);
    EXPECT_EQ(ppu.vramAddress, 0x2004);
    // Two cycles on, the second read's byte is there.
    dotPpuRunTo(at + 3 * cycleTicks);
    EXPECT_EQ(read(0x2007), 0x44);
    EXPECT_EQ(read(0x2007), 0x44);  // the same tick: still on its way
  }
}

TEST_F(DotPpuTiming, OpenBusBitsFadeOnTheirOwnAfterTheyWereLastDriven) {
  passResetPeriod();
  write(0x2000, 0xFF);
  EXPECT_EQ(read(0x2005), 0xFF);
  uint64_t second = 21477272;  // ticks of one NTSC second
  dotPpuRunTo(dotPpuTickOfNextDot() + second);
  // $2002 drives bits 5-7 only; the low bits fade.
  ppu.vblankFlag = 0x80;
  ppu.spriteZeroHit = 0x40;
  ppu.spriteOverflow = 0x20;
  EXPECT_EQ(read(0x2002), 0xE0);
  ppu.spriteZeroHit = 0;
  ppu.spriteOverflow = 0;
  EXPECT_EQ(read(0x2001), 0xE0);  // reading a write-only register drives nothing
  dotPpuRunTo(dotPpuTickOfNextDot() + second / 4);
  EXPECT_EQ(read(0x2001), 0xE0);
  dotPpuRunTo(dotPpuTickOfNextDot() + second);
  EXPECT_EQ(read(0x2001), 0x00);
}

TEST_F(DotPpuTiming, OamAccessWhileRenderingReadsTheEvaluationAndSkipsWrites) {
  passResetPeriod();
  for (int i = 0; i < 256; ++i) ppu.spriteRam[i] = static_cast<uint8_t>(i);
  write(0x2001, 0x10);
  runUntilDone(20, 30);
  EXPECT_EQ(read(0x2004), 0xFF);  // secondary OAM being cleared
  write(0x2003, 0x21);
  write(0x2004, 0x99);
  EXPECT_EQ(ppu.oamAddress, 0x25);
  EXPECT_EQ(ppu.spriteRam[0x21], 0x21);
  runUntilDone(20, 300);
  EXPECT_EQ(ppu.oamAddress, 0);  // held at 0 through the sprite fetches
  write(0x2001, 0x00);
  runUntilDone(241, 10);
  write(0x2003, 0x07);
  EXPECT_EQ(read(0x2004), 0x07);
  write(0x2003, 0x1E);  // an attribute byte: bits 2-4 do not exist
  EXPECT_EQ(read(0x2004), 0x02);
}

TEST_F(DotPpuTiming, RenderingThatStartsWithOamAddressPastTheFirstRowCopiesItsRowOverTheFirst) {
  for (int i = 0; i < 256; ++i) ppu.spriteRam[i] = static_cast<uint8_t>(i ^ 0x5A);
  passResetPeriod();
  write(0x2001, 0x18);
  runUntilDone(245, 0);
  write(0x2003, 0x04);  // within the first row: nothing moves
  runUntilDone(261, 1);
  EXPECT_EQ(ppu.spriteRam[0], 0x00 ^ 0x5A);
  runUntilDone(245, 0);
  write(0x2003, 0x2D);
  runUntilDone(261, 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(ppu.spriteRam[i], (0x28 + i) ^ 0x5A) << i;
  EXPECT_EQ(ppu.spriteRam[8], 0x08 ^ 0x5A);
}

TEST_F(DotPpuTiming, ThePalPpuSwapsRedAndGreenEmphasis) {
  for (int tv : {tvNtsc, tvPal}) {
    powerUp(tv);
    write(0x2001, 0x28);  // red emphasis on NTSC, green on PAL; rendering off
    runUntilDone(20, 256);
    EXPECT_EQ(frame[20 * pitch + 100], table32[((tv == tvPal ? 2 : 1) << 6) | ppu.paletteRam[0]])
        << tv;
    write(0x2001, 0x28 | 0x08);
    runUntilDone(21, 256);
    EXPECT_EQ(frame[21 * pitch + 100], table32[((tv == tvPal ? 2 : 1) << 6) | ppu.paletteRam[0]])
        << tv;
  }
}

TEST_F(DotPpuTiming, ThePalPpuRefreshesOamInTheLaterPartOfVblank) {
  powerUp(tvPal);
  write(0x2001, 0x18);
  runUntilDone(260, 0);
  write(0x2003, 0x40);
  write(0x2004, 0x11);
  EXPECT_EQ(ppu.spriteRam[0x40], 0x11);
  runUntilDone(270, 0);
  write(0x2003, 0x44);
  write(0x2004, 0x22);
  EXPECT_EQ(ppu.spriteRam[0x44], 0xFF);
  EXPECT_EQ(ppu.oamAddress, 0x48);
}

}  // namespace
