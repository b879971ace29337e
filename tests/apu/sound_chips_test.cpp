// The cartridge sound chips on their own, fed register writes and clocked
// in CPU cycles, as a board or a music player drives them: the level changes
// they report, at the cycles the chips make them.
#include <gtest/gtest.h>

#include <vector>

#include "apu/chips/mmc5_sound.h"
#include "apu/chips/namco163_sound.h"
#include "apu/chips/sunsoft5b_sound.h"
#include "apu/chips/vrc6_sound.h"
#include "apu/chips/vrc7_sound.h"

namespace {

struct Change {
  uint32_t cycle;
  int32_t level;
  bool operator==(const Change&) const = default;
};

std::vector<Change> changes;
uint32_t runStart = 0;

void record(uint32_t cycle, int32_t level) { changes.push_back({runStart + cycle, level}); }

template <class Chip>
void runFor(Chip& chip, uint32_t cycles) {
  chip.run(cycles, record);
  runStart += cycles;
}

class SoundChips : public ::testing::Test {
 protected:
  void SetUp() override {
    changes.clear();
    runStart = 0;
  }
};

// The sawtooth adds its rate every second divider clock and clears on the
// seventh addition; the output is the accumulator's top five bits.
TEST_F(SoundChips, Vrc6SawtoothClimbsInSixStepsAndClears) {
  Vrc6Sound vrc6;
  vrc6.write(0xB000, 42, record);
  vrc6.write(0xB001, 0, record);  // period 0: the divider clocks every cycle
  vrc6.write(0xB002, 0x80, record);
  changes.clear();
  runFor(vrc6, 14);
  std::vector<int32_t> levels;
  for (const Change& c : changes) levels.push_back(c.level);
  EXPECT_EQ(levels, (std::vector<int32_t>{5, 10, 15, 21, 26, 31, 0}));
  EXPECT_EQ(changes.back().cycle, 14u);
}

// With two channels the chip updates each in turn, every 15 cycles, and its
// output is the one it updated last.
TEST_F(SoundChips, Namco163SharesItsOutputBetweenTheEnabledChannels) {
  Namco163Sound n163;
  uint8_t* ram = n163.ram();
  ram[0] = 0xFF;  // samples 0-1: 15
  ram[1] = 0x00;  // samples 2-3: 0
  // Channel 7 (registers $78): a wave at sample 0 of length 4, no frequency, volume 2.
  ram[0x7C] = 0xFC;
  ram[0x7E] = 0;
  ram[0x7F] = 0x12;  // two channels, volume 2
  // Channel 6 (registers $70): the wave at sample 2 (value 0), volume 3.
  ram[0x74] = 0xFC;
  ram[0x76] = 2;
  ram[0x77] = 0x03;
  runFor(n163, 60);
  EXPECT_EQ(changes,
            (std::vector<Change>{
                {15, (15 - 8) * 2}, {30, (0 - 8) * 3}, {45, (15 - 8) * 2}, {60, (0 - 8) * 3}}));
}

// The envelope's triangle shape ($0E) ramps up and down over 32 steps each,
// one step every 16 x period cycles, and a channel on the envelope follows it.
TEST_F(SoundChips, Sunsoft5bEnvelopeRampsAChannel) {
  Sunsoft5bSound chip;
  chip.write(7, 0x3F, record);  // tones and noise off: the channels stay high
  chip.write(8, 0x10, record);  // channel A on the envelope
  chip.write(11, 1, record);    // period 1: a step every 16 cycles
  chip.write(12, 0, record);
  chip.write(13, 0x0E, record);
  changes.clear();
  runFor(chip, 16 * 31);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().level, Sunsoft5bSound::loudest) << "the top of the ramp";
  for (size_t i = 1; i < changes.size(); ++i) EXPECT_GT(changes[i].level, changes[i - 1].level);
  changes.clear();
  runFor(chip, 16 * 32);
  EXPECT_EQ(changes.back().level, 0) << "and down again";
}

// A pulse whose length counter runs out falls silent and leaves $5015's bit.
TEST_F(SoundChips, Mmc5PulseLengthCounterAndStatus) {
  Mmc5Sound chip;
  chip.write(0x5015, 0x01, record);
  chip.write(0x5000, 0x1F, record);  // constant volume 15, length counting
  chip.write(0x5002, 100, record);
  chip.write(0x5003, 0x18, record);  // length index 3: 2 half frames
  EXPECT_EQ(chip.status() & 1, 1);
  runFor(chip, 7457 * 4 + 10);
  EXPECT_EQ(chip.status() & 1, 0);
  EXPECT_EQ(chip.level(), 0);
  chip.write(0x5011, 0x80, record);
  EXPECT_EQ(chip.level(), 0x80) << "the PCM level alone";
}

// A keyed note with the chip's first built-in instrument sounds, and after
// the key goes up it dies away to silence.
TEST_F(SoundChips, Vrc7KeyOnSoundsAndKeyOffFadesOut) {
  Vrc7Sound chip;
  chip.write(0x30, 0x10);  // instrument 1, loudest
  chip.write(0x10, 0xAC);
  chip.write(0x20, 0x18);  // key on, octave 4
  runFor(chip, 36 * 2000);
  int32_t loudest = 0;
  for (const Change& c : changes) loudest = std::max(loudest, std::abs(c.level));
  EXPECT_GT(loudest, 50);
  chip.write(0x20, 0x08);    // key off
  runFor(chip, 36 * 49716);  // a second
  changes.clear();
  runFor(chip, 36 * 100);
  EXPECT_TRUE(changes.empty());
  EXPECT_EQ(chip.level(), 0);
}

}  // namespace
