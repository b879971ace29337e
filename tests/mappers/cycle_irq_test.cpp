// The boards that count CPU cycles: their IRQ comes after the cycle count
// their registers set, through the board's clock, and an acknowledge takes
// the line down again.
#include <gtest/gtest.h>

#include "tests/mappers/board_test_support.h"

namespace {

struct IrqCase {
  const char* name;
  int mapper;
  Writes arm;
  long cycles;  // until the line goes up
  Writes acknowledge;
  int submapper = -1;  // an NES 2.0 header's, for one wiring of a number
};

const IrqCase irqCases[] = {
    // VRC6: latch $FE, cycle mode: $FE -> $FF -> request.
    {"vrc6Cycles", 24, {{0xF000, 0xFE}, {0xF001, 0x06}}, 2, {{0xF002, 0}}},
    // Scanline mode: three lines of 113 2/3 cycles (114 + 114 + 113).
    {"vrc6Lines", 24, {{0xF000, 0xFD}, {0xF001, 0x02}}, 341, {{0xF002, 0}}},
    // VRC4 (21, both wirings heard): latch $F0 by nibbles, cycle mode.
    {"vrc4Cycles", 21, {{0xF000, 0x0}, {0xF002, 0xF}, {0xF004, 0x06}}, 16, {{0xF006, 0}}},
    // VRC4e/f (23): the same through A0-A3.
    {"vrc4fLines", 23, {{0xF000, 0xF}, {0xF001, 0xF}, {0xF002, 0x02}}, 114, {{0xF003, 0}}},
    // FME-7: counter 100 counts down to 0, the next cycle passes to $FFFF.
    {"fme7",
     69,
     {{0x8000, 0xE}, {0xA000, 100}, {0x8000, 0xF}, {0xA000, 0}, {0x8000, 0xD}, {0xA000, 0x81}},
     101,
     {{0x8000, 0xD}, {0xA000, 0x00}}},
    // Bandai LZ93D50: the latch reaches the counter with the enable.
    {"lz93d50", 16, {{0x800B, 0x34}, {0x800C, 0x12}, {0x800A, 1}}, 0x1234, {{0x800A, 0}}},
    // The other LZ93D50 boards: with a 24C01, with work RAM, the Datach.
    {"lz93d50With24c01", 159, {{0x800B, 0x34}, {0x800C, 0x12}, {0x800A, 1}}, 0x1234, {{0x800A, 0}}},
    {"lz93d50WithRam", 153, {{0x800B, 0x34}, {0x800C, 0x12}, {0x800A, 1}}, 0x1234, {{0x800A, 0}}},
    {"datach", 157, {{0x800B, 0x34}, {0x800C, 0x12}, {0x800A, 1}}, 0x1234, {{0x800A, 0}}},
    // Namco 163: counting up from $7FF0 (bit 7 of the high byte enables).
    {"namco163", 19, {{0x5000, 0xF0}, {0x5800, 0xFF}}, 15, {{0x5000, 0x00}}},
    // The disk games on cartridges: 4096 cycles after the start.
    {"ntdec2722", 40, {{0xA000, 0}}, 4096, {{0x8000, 0}}},
    {"n32", 50, {{0x4120, 1}}, 4096, {{0x4120, 0}}},
    // The other VRC4 wirings: latch $F0 by nibbles, cycle mode, each at its lines.
    {"vrc4a", 21, {{0xF000, 0x0}, {0xF002, 0xF}, {0xF004, 0x06}}, 16, {{0xF006, 0}}, 1},
    {"vrc4c", 21, {{0xF000, 0x0}, {0xF040, 0xF}, {0xF080, 0x06}}, 16, {{0xF0C0, 0}}, 2},
    {"vrc4f", 23, {{0xF000, 0x0}, {0xF001, 0xF}, {0xF002, 0x06}}, 16, {{0xF003, 0}}, 1},
    {"vrc4e", 23, {{0xF000, 0x0}, {0xF004, 0xF}, {0xF008, 0x06}}, 16, {{0xF00C, 0}}, 2},
    {"vrc4bOrD", 25, {{0xF000, 0x0}, {0xF002, 0xF}, {0xF001, 0x06}}, 16, {{0xF003, 0}}},
    {"vrc4b", 25, {{0xF000, 0x0}, {0xF002, 0xF}, {0xF001, 0x06}}, 16, {{0xF003, 0}}, 1},
    {"vrc4d", 25, {{0xF000, 0x0}, {0xF008, 0xF}, {0xF004, 0x06}}, 16, {{0xF00C, 0}}, 2},
    // VRC6b: control and acknowledge change places with A0 and A1.
    {"vrc6b", 26, {{0xF000, 0xFE}, {0xF002, 0x06}}, 2, {{0xF001, 0}}},
    // VRC7: the latch and the acknowledge at the board's second line.
    {"vrc7b", 85, {{0xE008, 0xFE}, {0xF000, 0x06}}, 2, {{0xF008, 0}}, 1},
    {"vrc7a", 85, {{0xE010, 0xFE}, {0xF000, 0x06}}, 2, {{0xF010, 0}}, 2},
};

class CycleIrq : public ::testing::TestWithParam<IrqCase> {};

TEST_P(CycleIrq, RequestsAfterItsCyclesAndAcknowledges) {
  const IrqCase& c = GetParam();
  ImageFacts facts{};
  if (c.submapper >= 0) {
    facts.nes2 = 1;
    facts.submapper = static_cast<uint32_t>(c.submapper);
  }
  FakeCartridge cart(c.mapper, 128, 128, 0, facts);
  ASSERT_TRUE(cart.created());
  ASSERT_TRUE(cart.extension && cart.extension->cpuClock);
  writeAll(cart, c.arm);
  EXPECT_EQ(cart.clock(100000), c.cycles);
  EXPECT_TRUE(cart.irqLine);
  writeAll(cart, c.acknowledge);
  EXPECT_FALSE(cart.irqLine);
  EXPECT_EQ(cart.irqCount, 0) << "a clocked board's line is taken by the CPU, not raiseIrq";
}

INSTANTIATE_TEST_SUITE_P(Boards, CycleIrq, ::testing::ValuesIn(irqCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A state taken between two clocks carries the counter on exactly.
TEST(CycleIrq, StateKeepsTheCounterMidWay) {
  FakeCartridge cart(24, 128, 128);
  writeAll(cart, {{0xF000, 0x00}, {0xF001, 0x06}});
  cart.clock(100);
  const std::vector<uint8_t> state = cart.saveState();
  FakeCartridge fresh(24, 128, 128);
  fresh.loadState(state);
  EXPECT_EQ(fresh.clock(1000), 156);
}

}  // namespace
