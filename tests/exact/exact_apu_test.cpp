// The exact sound unit's races, driven cycle by cycle: the $4017 write
// that clocks the length counters 3 or 4 cycles later, a length reload
// written in the very cycle of that clock, and a halt written then.
#include "apu/exact_apu.h"

#include <gtest/gtest.h>

#include "apu/apu_channels.h"
#include "core/exact_machine.h"
#include "tests/exact/exact_fixture.h"

namespace {

class ExactApuTest : public ExactMachineTest {
 protected:
  void SetUp() override {
    ExactMachineTest::SetUp();
    ImageBuilder image(2, 1);
    image.code(0xC000, {0x02});  // jam: the CPU stays out of the way
    image.vectors(0xC000, 0xC000, 0xC000);
    ASSERT_EQ(loadImageFile("quiet.nes", image.bytes()), 0);
    // An even cycle, well clear of the power-up's own $4017 write.
    start = (exactMachine.cycle + 100) & ~uint64_t{1};
    exactApuWrite(start, 0x4015, 0x01);     // pulse 1 on
    exactApuWrite(start, 0x4000, 0x00);     // its counter counts
    exactApuWrite(start, 0x4003, 31 << 3);  // length 30
  }

  int32_t length() const { return apuState.pulse1.lengthCounter; }

  uint64_t start = 0;
};

// The five-step mode clocks at once, 3 cycles after a write on an even
// cycle and 4 after one on an odd cycle.
TEST_F(ExactApuTest, AFiveStepWriteClocksTheLengthCountersThreeOrFourCyclesLater) {
  for (uint64_t parity : {0, 1}) {
    SCOPED_TRACE(parity);
    const uint64_t write = start + 10 + parity;
    exactApuWrite(write, 0x4003, 31 << 3);
    exactApuWrite(write, 0x4017, 0x80);
    const uint64_t clock = write + (parity ? 4 : 3);
    exactApuRunThrough(clock - 1);
    EXPECT_EQ(length(), 30);
    exactApuRunThrough(clock);
    EXPECT_EQ(length(), 29);
    start += 100;
  }
}

// A reload written in the cycle that clocks the counter is lost while the
// counter was not 0; one cycle later it takes.
TEST_F(ExactApuTest, AReloadInTheClocksCycleIsLost) {
  const uint64_t write = start + 10;  // even: the clock comes 3 cycles later
  exactApuWrite(write, 0x4017, 0x80);
  exactApuWrite(write + 3, 0x4003, 1 << 3);  // length 254, in the clock's cycle
  EXPECT_EQ(length(), 29);
  exactApuWrite(write + 4, 0x4003, 1 << 3);
  EXPECT_EQ(length(), 254);
}

// A counter at 0 takes a reload even in the clock's cycle.
TEST_F(ExactApuTest, AReloadOfAnEmptyCounterInTheClocksCycleTakes) {
  exactApuWrite(start + 2, 0x4015, 0x00);  // the counter empties
  exactApuWrite(start + 2, 0x4015, 0x01);
  ASSERT_EQ(length(), 0);
  const uint64_t write = start + 10;
  exactApuWrite(write, 0x4017, 0x80);
  exactApuWrite(write + 3, 0x4003, 1 << 3);
  EXPECT_EQ(length(), 254);
}

// A halt written in the clock's cycle comes after the clock.
TEST_F(ExactApuTest, AHaltInTheClocksCycleComesAfterIt) {
  const uint64_t write = start + 10;
  exactApuWrite(write, 0x4017, 0x80);
  exactApuWrite(write + 3, 0x4000, 0x20);  // halt
  EXPECT_EQ(length(), 29);
  exactApuWrite(write + 20, 0x4017, 0x80);
  exactApuRunThrough(write + 30);
  EXPECT_EQ(length(), 29);  // halted since
}

}  // namespace
