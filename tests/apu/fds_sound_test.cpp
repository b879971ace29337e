// The FDS's wavetable channel: its pitch, the modulator's bend, the volume
// envelope, the master volume and the held output while the wave is written.
#include "apu/chips/fds_sound.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Change {
  uint64_t cycle;
  int32_t level;
};
std::vector<Change> changes;
uint64_t runStart = 0;

void record(uint32_t cycle, int32_t level) { changes.push_back({runStart + cycle, level}); }

class FdsSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    changes.clear();
    runStart = 0;
    fds.reset();
  }
  void write(uint16_t address, uint8_t value) { fds.write(address, value, record); }
  void run(uint32_t cycles) {
    fds.run(cycles, record);
    runStart += cycles;
  }
  // A wave of 32 steps at `high`, 32 at 0, at volume gain `gain`, no modulation.
  void squareWave(uint8_t high, uint8_t gain, uint16_t pitch) {
    write(0x4089, 0x80);
    for (int i = 0; i < 64; ++i) write(static_cast<uint16_t>(0x4040 + i), i < 32 ? high : 0);
    write(0x4089, 0x00);
    write(0x4087, 0x80);
    write(0x4084, 0x80);
    write(0x4080, static_cast<uint8_t>(0x80 | gain));
    write(0x4082, pitch & 0xFF);
    write(0x4083, pitch >> 8);
  }
  // Cycles per turn of the wave, from its rises over the last `turns` turns.
  double turnCycles(size_t turns) {
    std::vector<uint64_t> rises;
    for (size_t i = 1; i < changes.size(); ++i)
      if (changes[i].level > changes[i - 1].level) rises.push_back(changes[i].cycle);
    if (rises.size() <= turns) return 0;
    return double(rises.back() - rises[rises.size() - 1 - turns]) / double(turns);
  }

  FdsSound fds;
};

TEST_F(FdsSoundTest, TheWaveTurnsOnceEvery64StepsOfItsPitch) {
  squareWave(63, 32, 1033);
  run(2'000'000);
  EXPECT_NEAR(turnCycles(100), 64.0 * 65536 / 1033, 1.0);
  EXPECT_EQ(fds.level() == 0 || fds.level() == 63 * 32, true);
}

TEST_F(FdsSoundTest, TheModulatorBendsThePitch) {
  squareWave(63, 32, 1033);
  run(200'000);
  const double plain = turnCycles(20);
  // Counter +16 times gain 32, over 16, is 32 sixty-fourths: the pitch rises
  // by half. (A halted modulator bends nothing; at pitch 0 it stands still.)
  write(0x4085, 16);
  write(0x4084, 0x80 | 32);
  write(0x4087, 0x00);
  changes.clear();
  run(200'000);
  const double bent = turnCycles(20);
  EXPECT_GT(plain, 0);
  EXPECT_NEAR(bent, plain * 1033 / (1033 + 516), 2.0);
  // Running the modulator with steps of +1 moves the counter and so the pitch.
  write(0x4087, 0x80);
  for (int i = 0; i < 32; ++i) write(0x4088, 1);
  write(0x4085, 0);
  write(0x4086, 0xFF);
  write(0x4087, 0x0F);
  changes.clear();
  run(400'000);
  const double early = turnCycles(5);
  run(400'000);
  EXPECT_NE(turnCycles(5), early);
}

TEST_F(FdsSoundTest, TheVolumeEnvelopeRisesAtItsSpeed) {
  squareWave(63, 0, 1033);
  // Up, speed 0: a step every 8 x (232 + 1) cycles with the master speed $E8.
  write(0x4080, 0x40);
  run(8 * 233 * 10 + 4);
  EXPECT_EQ(fds.read(0x4090), 10);
  run(8 * 233 * 40);
  EXPECT_EQ(fds.read(0x4090), 32);  // it stops at 32
  // Halting the envelopes ($4083 bit 6) holds the gain.
  write(0x4080, 0x00);
  write(0x4083, 0x40 | (1033 >> 8));
  run(8 * 233 * 10);
  EXPECT_EQ(fds.read(0x4090), 32);
}

TEST_F(FdsSoundTest, MasterVolumeAndWaveWritingShapeTheOutput) {
  squareWave(63, 32, 0);  // pitch 0: the wave stands at its first step
  write(0x4083, 0x80);    // and is halted there
  EXPECT_EQ(fds.level(), 63 * 32);
  write(0x4089, 0x03);  // 2/5
  EXPECT_EQ(fds.level(), 63 * 32 * 12 / 30);
  // While the wave may be written the output holds, whatever is written.
  write(0x4089, 0x80);
  write(0x4040, 0);
  EXPECT_EQ(fds.level(), 63 * 32 * 2 / 2 * 12 / 30);
  write(0x4089, 0x00);
  EXPECT_EQ(fds.level(), 0);
  EXPECT_EQ(fds.read(0x4040), 0);
  EXPECT_EQ(fds.read(0x4041), 63);
  EXPECT_EQ(fds.read(0x4091), -1);
}

}  // namespace
