// A board that counts CPU cycles, on the whole machine in both models: in
// the classic one the frame's CPU steps are cut where the board asks, in the
// exact one the CPU clocks the board itself; either way its IRQ arrives at
// its cycle, and the I flag holds it back.
#include <gtest/gtest.h>

#include "cart/board_lines.h"
#include "core/machine_state.h"
#include "core/memory_areas.h"
#include "tests/cart/cart_fixture.h"

namespace {

class BoardClockTest : public CartTest, public ::testing::WithParamInterface<bool> {
 protected:
  // A VRC6 (mapper 24) program: latch, then the IRQ in cycle mode with I
  // clear (or set, when `masked`), counting a loop of INX / JMP (5 cycles)
  // until the handler stores X at $10 and the count of its entries at $11.
  void boot(uint8_t latch, bool masked) {
    ASSERT_EQ(startUp(), 0);
    machine.exactTiming = GetParam();
    ImageBuilder image(2, 1, 24);
    image.code(0xE000, {0x78,  // SEI
                        0xA9,
                        0x40,
                        0x8D,
                        0x17,
                        0x40,  // no APU frame IRQ
                        0xA9,
                        latch,
                        0x8D,
                        0x00,
                        0xF0,  // latch
                        0xA2,
                        0x00,  // LDX #0
                        0xA9,
                        0x06,
                        0x8D,
                        0x01,
                        0xF0,                                        // enable, cycle mode
                        static_cast<uint8_t>(masked ? 0xEA : 0x58),  // CLI (or NOP)
                        0xE8,
                        0x4C,
                        0x13,
                        0xE0});                        // INX / JMP $E013
    image.code(0xE100, {0x86, 0x10,                    // STX $10
                        0xE6, 0x11,                    // INC $11
                        0xA9, 0x00, 0x8D, 0x01, 0xF0,  // disable
                        0x8D, 0x02, 0xF0,              // acknowledge
                        0x40});                        // RTI
    image.vectors(0xE200, 0xE000, 0xE100);
    image.code(0xE200, {0x40});
    ASSERT_EQ(loadImageFile("clocked.nes", image.bytes()), 0);
  }
};

TEST_P(BoardClockTest, IrqComesAtTheCycleTheCounterReaches) {
  boot(0x00, false);
  ASSERT_TRUE(boardLines.cpuClock);
  runForFrames(2);
  const uint8_t* ram = memoryAreas.internalRam;
  EXPECT_EQ(ram[0x11], 1);
  // 256 cycles from the enable: about 51 loops of 5 cycles (less the CLI's).
  EXPECT_GE(ram[0x10], 49);
  EXPECT_LE(ram[0x10], 51);
}

TEST_P(BoardClockTest, TheIFlagHoldsTheLineBack) {
  boot(0x00, true);
  runForFrames(2);
  EXPECT_EQ(memoryAreas.internalRam[0x11], 0);
  EXPECT_TRUE(boardLines.irqLine);
}

INSTANTIATE_TEST_SUITE_P(Models, BoardClockTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Exact" : "Classic"; });

}  // namespace
