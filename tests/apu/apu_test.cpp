#include "apu/apu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "apu/apu_channels.h"
#include "tests/apu/apu_fixture.h"
#include "tests/apu/tone.h"

// ---- frame counter ----

TEST_F(ApuTest, FourStepModeStepsAt7457_14915_22372_29830AndInterruptsAt29831) {
  write(0, 0x4017, 0x00);
  write(0, 0x4015, 0x01);
  write(0, 0x4000, 0x00);  // envelope of period 1, length counting
  write(0, 0x4003, 0x08);  // length 254, envelope restart
  EXPECT_EQ(earliestIrq(), 29831);

  struct Step {
    int32_t time;
    int level;
    int length;
  };
  const Step steps[] = {{7457, 15, 254}, {14915, 14, 253}, {22372, 13, 253}, {29830, 12, 252}};
  int level = 0, length = 254;
  for (const Step& step : steps) {
    // A step at time t takes effect with the first run past t.
    apuRunUntil(step.time);
    EXPECT_EQ(apuState.pulse1.envelopeLevel, level) << step.time;
    EXPECT_EQ(apuState.pulse1.lengthCounter, length) << step.time;
    apuRunUntil(step.time + 1);
    EXPECT_EQ(apuState.pulse1.envelopeLevel, step.level) << step.time;
    EXPECT_EQ(apuState.pulse1.lengthCounter, step.length) << step.time;
    level = step.level;
    length = step.length;
  }
  EXPECT_TRUE(apuState.frameIrqFlag);
  EXPECT_EQ(earliestIrq(), 29831);
  EXPECT_EQ(apuReadStatus(29840) & 0x40, 0x40);
  // Acknowledged: the next interrupt is four steps on.
  EXPECT_EQ(earliestIrq(), 29830 + 29830 + 1);
}

TEST_F(ApuTest, FiveStepModeClocksAtOnceAndNeverSetsTheFrameFlag) {
  write(0, 0x4015, 0x01);
  write(0, 0x4000, 0x00);
  write(0, 0x4003, 0x08);  // length 254
  write(100, 0x4017, 0x80);
  EXPECT_EQ(earliestIrq(), noIrq);
  apuRunUntil(101);
  EXPECT_EQ(apuState.pulse1.lengthCounter, 253);
  EXPECT_EQ(apuState.pulse1.envelopeLevel, 15);

  struct Check {
    int32_t time;
    int length;
    int level;
  };
  // Steps: 100 (length), 7557, 15015 (length), 22472, 29930 (nothing), 37387 (length).
  const Check checks[] = {{7557, 253, 15},  {7558, 253, 14},  {15016, 252, 13},
                          {22473, 252, 12}, {29931, 252, 12}, {37388, 251, 11}};
  for (const Check& check : checks) {
    apuRunUntil(check.time);
    EXPECT_EQ(apuState.pulse1.lengthCounter, check.length) << check.time;
    EXPECT_EQ(apuState.pulse1.envelopeLevel, check.level) << check.time;
  }
  for (int frame = 0; frame < 4; ++frame) {
    apuEndFrame(40000);
    EXPECT_FALSE(apuState.frameIrqFlag);
    EXPECT_EQ(apuReadStatus(10) & 0x40, 0);
    EXPECT_EQ(earliestIrq(), noIrq);
  }
}

TEST_F(ApuTest, InhibitedFrameInterruptStillSetsTheFlagButNotTheLine) {
  write(0, 0x4017, 0x40);
  apuRunUntil(29830);
  EXPECT_EQ(apuReadStatus(29830) & 0x40, 0);
  apuRunUntil(29831);
  EXPECT_TRUE(apuState.frameIrqFlag);
  EXPECT_EQ(earliestIrq(), noIrq);
  EXPECT_EQ(apuReadStatus(29900), 0x40);
  EXPECT_EQ(apuReadStatus(29901), 0x00);  // read once, then cleared

  // The next flag, left unread: enabling interrupts asserts the line at once.
  apuRunUntil(59661);
  EXPECT_TRUE(apuState.frameIrqFlag);
  write(59700, 0x4017, 0x00);
  EXPECT_EQ(earliestIrq(), 0);
  EXPECT_EQ(apuReadStatus(59701) & 0x40, 0x40);
  EXPECT_EQ(earliestIrq(), 59700 + 29831);
  // A write that inhibits again takes the scheduled interrupt away.
  write(60000, 0x4017, 0x40);
  EXPECT_EQ(earliestIrq(), noIrq);
}

TEST_F(ApuTest, FrameEndRebasesInterruptTimesAndKeepsAPendingOne) {
  write(0, 0x4017, 0x00);
  apuEndFrame(29781);
  EXPECT_EQ(earliestIrq(), 50);
  apuRunUntil(60);
  EXPECT_TRUE(apuState.frameIrqFlag);
  apuEndFrame(29781);
  EXPECT_EQ(earliestIrq(), 0);  // still pending, never negative
  EXPECT_EQ(apuReadStatus(5) & 0x40, 0x40);
  EXPECT_EQ(earliestIrq(), 59661 - 2 * 29781);
}

// ---- pulse ----

TEST_F(ApuTest, PulseSilencesShortPeriodsAndOverflowingSweepTargets) {
  struct Case {
    int period;
    uint8_t sweep;
    bool audible;
  };
  const Case cases[] = {
      {7, 0x00, false},     {8, 0x00, true},      {0x3FF, 0x00, true},
      {0x400, 0x00, false},  // shift 0 doubles the period in the test
      {0x400, 0x01, true},  {0x600, 0x01, false}, {0x600, 0x09, true},   // negate always passes
      {0x7FF, 0x07, false}, {0x7FF, 0x0F, true},  {0x600, 0x81, false},  // sweep on or off
  };
  for (const Case& c : cases) {
    apuReset(false, 0);
    sampleBuffer.clear();
    write(0, 0x4015, 0x01);
    write(0, 0x4000, 0xBF);
    write(0, 0x4001, c.sweep);
    write(0, 0x4002, static_cast<uint8_t>(c.period));
    write(0, 0x4003, static_cast<uint8_t>(c.period >> 8));
    write(0, 0x4017, 0x40);
    const int swing = peakToPeak(endFrame(20000));
    if (c.audible)
      EXPECT_GT(swing, 1000) << std::hex << c.period << " sweep " << int(c.sweep);
    else
      EXPECT_EQ(swing, 0) << std::hex << c.period << " sweep " << int(c.sweep);
  }
}

TEST_F(ApuTest, NegatedSweepLowersPulse1ByOneMoreThanPulse2) {
  write(0, 0x4015, 0x03);
  for (uint16_t base : {0x4000, 0x4004}) {
    write(0, base + 0, 0xBF);
    write(0, base + 1, 0x89);  // enabled, period 1, negate, shift 1
    write(0, base + 2, 0x00);
    write(0, base + 3, 0x01);  // period 0x100
  }
  write(10, 0x4017, 0x80);  // half-frame clock at once
  apuRunUntil(11);
  EXPECT_EQ(apuState.pulse1.period, 0x7F);
  EXPECT_EQ(apuState.pulse2.period, 0x80);
}

TEST_F(ApuTest, SweepUpStopsBeforeTheTimerOverflows) {
  write(0, 0x4015, 0x01);
  write(0, 0x4001, 0x81);  // enabled, period 1, shift 1
  write(0, 0x4002, 0x00);
  write(0, 0x4003, 0x05);  // 0x500 -> 0x780, then 0x780 + 0x3C0 would overflow
  write(0, 0x4017, 0x80);
  apuRunUntil(1);
  EXPECT_EQ(apuState.pulse1.period, 0x780);
  apuRunUntil(40000);
  EXPECT_EQ(apuState.pulse1.period, 0x780);
}

TEST_F(ApuTest, PulsePlaysItsPeriodAsAFrequency) {
  write(0, 0x4015, 0x01);
  write(0, 0x4000, 0xBF);
  write(0, 0x4002, 253);  // 1786840 / (16 x 254) = 439.7 Hz at the buffer's clock
  write(0, 0x4003, 0x00);
  write(0, 0x4017, 0x40);
  std::vector<int16_t> samples = runFrames(20);
  EXPECT_NEAR(strongestFrequency(samples, 44100, 300, 600), 439.7, 1.0);
}

// ---- length counters ----

TEST_F(ApuTest, LengthLoadsNeedTheChannelEnabledAndClearingZeroesAtOnce) {
  const uint16_t lengthRegisters[] = {0x4003, 0x4007, 0x400B, 0x400F};
  for (int channel = 0; channel < 4; ++channel) {
    const uint8_t bit = static_cast<uint8_t>(1 << channel);
    const int32_t t = channel * 10;
    write(t, 0x4015, 0x00);
    write(t, lengthRegisters[channel], 0xF8);  // length index 31: 30
    EXPECT_EQ(apuReadStatus(t + 1) & bit, 0) << channel;
    EXPECT_EQ(apuState.channels[channel]->lengthCounter, 0) << channel;
    write(t + 2, 0x4015, bit);
    write(t + 2, lengthRegisters[channel], 0xF8);
    EXPECT_EQ(apuState.channels[channel]->lengthCounter, 30) << channel;
    EXPECT_EQ(apuReadStatus(t + 3) & bit, bit) << channel;
    write(t + 4, 0x4015, 0x00);
    EXPECT_EQ(apuReadStatus(t + 4) & bit, 0) << channel;
  }
}

// ---- triangle ----

TEST_F(ApuTest, TriangleFreezesAtItsLevelWithPeriodBelowTwo) {
  sampleBuffer.setBassFrequency(0);
  write(0, 0x4015, 0x04);
  write(0, 0x4008, 0xFF);  // control set: the linear counter reloads at every step
  write(0, 0x400A, 0x40);
  write(0, 0x400B, 0x08);
  write(0, 0x4017, 0xC0);  // loads the linear counter at once
  apuRunUntil(131);        // rising steps at 0, 65 and 130
  write(131, 0x400A, 0x01);
  std::vector<int16_t> frozen = endFrame(10000);
  for (size_t i = 20; i < frozen.size(); ++i) ASSERT_EQ(frozen[i], 3 * 558) << i;

  write(0, 0x400A, 0x40);  // resumes where it stopped: rising steps at 64, 129, 194, 259
  apuRunUntil(260);
  write(260, 0x400A, 0x01);
  EXPECT_EQ(endFrame(2000).back(), 7 * 558);
}

TEST_F(ApuTest, TriangleFreezesWhenItsLinearCounterRunsOut) {
  sampleBuffer.setBassFrequency(0);
  write(0, 0x4015, 0x04);
  write(0, 0x4008, 0x01);  // linear counter 1, length counting
  write(0, 0x400A, 0x40);
  write(0, 0x400B, 0x08);
  write(0, 0x4017, 0xC0);
  apuRunUntil(29000);
  EXPECT_EQ(apuState.triangle.linearCounter, 0);
  std::vector<int16_t> samples = endFrame(29781);
  // 115 steps (0 ... 7410) before the counter reached 0 at 7457: level -4.
  EXPECT_GT(peakToPeak(std::vector<int16_t>(samples.begin(), samples.begin() + 180)), 7000);
  for (size_t i = 200; i < samples.size(); ++i) ASSERT_EQ(samples[i], -4 * 558) << i;
}

// ---- noise ----

TEST_F(ApuTest, NoiseShiftRegisterRepeatsAfter32767Or93Clocks) {
  struct Mode {
    uint8_t value;
    int repeat;
  };
  for (Mode mode : {Mode{0x00, 32767}, Mode{0x80, 93}}) {
    apuReset(false, 0);
    write(0, 0x4015, 0x08);
    write(0, 0x400C, 0x3F);
    write(0, 0x400E, mode.value);  // period 4
    write(0, 0x400F, 0x08);
    int first = 0;
    for (int clocks = 1; clocks <= 32767 && first == 0; ++clocks) {
      apuRunUntil(4 * (clocks - 1) + 1);
      if (apuState.noise.shiftRegister == 0x4000) first = clocks;
    }
    EXPECT_EQ(first, mode.repeat);
  }
}

TEST_F(ApuTest, NoiseIsAudibleOnlyWithALengthAndVolume) {
  sampleBuffer.setBassFrequency(0);
  write(0, 0x4015, 0x08);
  write(0, 0x400C, 0x3F);
  write(0, 0x400E, 0x03);
  write(0, 0x400F, 0x08);
  EXPECT_GT(peakToPeak(endFrame(29781)), 3000);
  write(0, 0x4015, 0x00);
  endFrame(29781);
  EXPECT_EQ(peakToPeak(endFrame(29781)), 0);
  EXPECT_EQ(apuState.noise.lastAmplitude, 0);
}

// ---- DMC ----

TEST_F(ApuTest, DirectDacWriteMakesACurveShapedStep) {
  sampleBuffer.setBassFrequency(0);
  write(100, 0x4011, 0);
  write(200, 0x4011, 64);
  EXPECT_EQ(apuState.dmc.dac, 64);
  EXPECT_EQ(endFrame(3000).back(), 34 * 198);
  write(0, 0x4011, 0);
  EXPECT_EQ(endFrame(3000).back(), 0);
}

TEST_F(ApuTest, DmcSkipsStepsPast0And127ButConsumesTheBit) {
  struct Case {
    uint8_t dac;
    uint8_t byte;
    int result;
  };
  const Case cases[] = {{127, 0x01, 113}, {0, 0xFE, 14}, {126, 0xFF, 126}, {1, 0x00, 1}};
  for (const Case& c : cases) {
    apuReset(false, 0);
    memory[0xC000] = c.byte;
    write(0, 0x4011, c.dac);
    write(0, 0x4010, 0x0F);
    write(0, 0x4012, 0x00);
    write(0, 0x4013, 0x00);
    write(0, 0x4015, 0x10);
    apuRunUntil(2000);
    EXPECT_EQ(apuState.dmc.dac, c.result) << int(c.dac) << " " << int(c.byte);
  }
}

TEST_F(ApuTest, SampleEndClearsEnabledAndOnlyAStoppedDmcRestarts) {
  write(0, 0x4010, 0x0F);
  write(0, 0x4012, 0x00);
  write(0, 0x4013, 0x00);  // one byte
  write(0, 0x4015, 0x10);
  EXPECT_EQ(fetches, (std::vector<uint16_t>{0xC000}));
  EXPECT_FALSE(apuState.dmc.enabled);
  EXPECT_EQ(apuReadStatus(1) & 0x10, 0);
  apuRunUntil(1000);
  write(1000, 0x4015, 0x10);
  EXPECT_EQ(fetches, (std::vector<uint16_t>{0xC000, 0xC000}));

  fetches.clear();
  apuRunUntil(2000);
  write(2000, 0x4013, 0x01);  // 17 bytes
  write(2000, 0x4015, 0x00);
  write(2000, 0x4015, 0x10);
  apuRunUntil(3000);
  EXPECT_EQ(apuReadStatus(3000) & 0x10, 0x10);
  write(3000, 0x4015, 0x10);  // during playback: no restart
  apuRunUntil(15000);
  ASSERT_EQ(fetches.size(), 17u);
  for (size_t i = 0; i < fetches.size(); ++i) EXPECT_EQ(fetches[i], 0xC000 + i);
  EXPECT_EQ(apuReadStatus(15000) & 0x10, 0);
}

TEST_F(ApuTest, SampleAtFFC0WrapsTo8000) {
  write(0, 0x4010, 0x0F);
  write(0, 0x4012, 0xFF);
  write(0, 0x4013, 0x04);  // 65 bytes
  write(0, 0x4015, 0x10);
  apuRunUntil(29000);
  ASSERT_EQ(fetches.size(), 65u);
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(fetches[i], 0xFFC0 + i);
  EXPECT_EQ(fetches[64], 0x8000);
}

TEST_F(ApuTest, LoopingSampleRestartsAtItsStart) {
  write(0, 0x4010, 0x4F);
  write(0, 0x4012, 0x01);
  write(0, 0x4013, 0x00);  // one byte at $C040, looping
  write(0, 0x4015, 0x10);
  apuRunUntil(2000);
  ASSERT_GT(fetches.size(), 3u);
  for (uint16_t address : fetches) EXPECT_EQ(address, 0xC040);
  EXPECT_EQ(apuReadStatus(2000) & 0x90, 0x10);
}

TEST_F(ApuTest, DmcInterruptFlagIsSetAtTheLastFetch) {
  write(0, 0x4010, 0x8F);
  write(0, 0x4012, 0x00);
  write(0, 0x4013, 0x01);  // 17 bytes
  // Started at 10 while the timer's next event is at 54 with 8 bits to go:
  // byte 2 is fetched at 432, byte 17 at 432 + 15 x 8 x 54 = 6912.
  write(10, 0x4015, 0x10);
  EXPECT_EQ(earliestIrq(), 6913);
  apuRunUntil(6912);
  EXPECT_FALSE(apuState.dmc.irqFlag);
  EXPECT_EQ(fetches.size(), 16u);
  apuRunUntil(6913);
  EXPECT_TRUE(apuState.dmc.irqFlag);
  EXPECT_EQ(fetches.size(), 17u);
  EXPECT_EQ(earliestIrq(), 0);
  EXPECT_EQ(apuReadStatus(6920) & 0x80, 0x80);
  EXPECT_EQ(apuReadStatus(6921) & 0x80, 0x80);  // reading does not acknowledge it
  write(6922, 0x4015, 0x00);
  EXPECT_EQ(apuReadStatus(6923) & 0x80, 0);
  EXPECT_EQ(earliestIrq(), noIrq);
}

TEST_F(ApuTest, DisablingTheDmcInterruptReleasesTheLine) {
  write(0, 0x4010, 0x8F);
  write(0, 0x4013, 0x00);
  write(0, 0x4015, 0x10);  // one byte: the flag at once
  EXPECT_EQ(earliestIrq(), 0);
  write(5, 0x4010, 0x0F);
  EXPECT_EQ(apuReadStatus(6) & 0x80, 0);
  EXPECT_EQ(earliestIrq(), noIrq);
}

TEST_F(ApuTest, ClearingTheDmcBitZeroesItsByteCount) {
  write(0, 0x4013, 0x01);
  write(0, 0x4015, 0x10);
  EXPECT_EQ(apuReadStatus(1) & 0x10, 0x10);
  write(2, 0x4015, 0x00);
  EXPECT_EQ(apuReadStatus(3) & 0x10, 0);
}

TEST_F(ApuTest, ResetPutsTheFrameCounterInFourStepModeWithoutInterrupts) {
  write(0, 0x4017, 0x80);
  write(0, 0x4010, 0x0F);
  apuReset(true, 0);
  EXPECT_EQ(apuState.stepPeriodHalf, 16626);
  EXPECT_EQ(apuState.dmc.period, 54);
  write(0, 0x4010, 0x0F);
  EXPECT_EQ(apuState.dmc.period, 50);  // PAL table
  apuRunUntil(40000);
  EXPECT_TRUE(apuState.frameIrqFlag);  // four-step mode, flag without the line
  EXPECT_EQ(earliestIrq(), noIrq);
}

// ---- the scheduler's runs between lines ----

// The frame scheduler brings the APU forward after every line with
// apuAdvanceTo, which may leave quiet stretches for one run later. Frames
// with tones, a silent noise channel whose shift register steps once per
// run, a DMC sample started and finished, and writes between the lines give
// the same samples, the same shift register and the same fetch times as
// bringing everything up to date after every line.
TEST_F(ApuTest, AdvancingLineByLineGivesWhatRunningLineByLineGives) {
  for (int i = 0; i < 64; ++i) memory[0xC000 + i] = static_cast<uint8_t>(i * 37);
  struct Outcome {
    std::vector<int16_t> samples;
    int32_t shiftRegister;
    std::vector<uint16_t> fetches;
    std::vector<uint32_t> fetchTimes;
  };
  auto session = [this](void (*advance)(int32_t)) {
    apuReset(false, 0);
    sampleBuffer.clear();
    fetches.clear();
    Outcome outcome;
    write(0, 0x4015, 0x0F);
    write(0, 0x4000, 0xBF);  // pulse 1: constant volume 15
    write(0, 0x4002, 0xFD);
    write(0, 0x4003, 0x00);
    write(0, 0x4008, 0xFF);  // triangle
    write(0, 0x400A, 0x7E);
    write(0, 0x400B, 0x00);
    write(0, 0x400C, 0x30);  // noise: volume 0, long mode
    write(0, 0x400E, 0x04);
    write(0, 0x400F, 0x08);
    write(0, 0x4010, 0x0F);  // DMC: fastest rate, one 17-byte sample from $C000
    write(0, 0x4012, 0x00);
    write(0, 0x4013, 0x01);
    for (int frame = 0; frame < 3; ++frame) {
      int32_t time = 0;
      for (int line = 0; line < 262; ++line) {
        time += line % 3 == 0 ? 114 : 113;
        if (frame == 1 && line == 40) write(time, 0x400C, 0x3A);  // noise audible
        if (frame == 1 && line == 90) write(time, 0x4015, 0x1F);  // DMC starts
        if (frame == 2 && line == 10) write(time, 0x4015, 0x07);  // noise off
        advance(time);
        outcome.fetchTimes.push_back(static_cast<uint32_t>(fetches.size()));
      }
      std::vector<int16_t> samples = endFrame(time);
      outcome.samples.insert(outcome.samples.end(), samples.begin(), samples.end());
    }
    outcome.shiftRegister = apuState.noise.shiftRegister;
    outcome.fetches = fetches;
    return outcome;
  };
  const Outcome everyLine = session(apuRunUntil);
  const Outcome advanced = session(apuAdvanceTo);
  EXPECT_EQ(advanced.samples, everyLine.samples);
  EXPECT_EQ(advanced.shiftRegister, everyLine.shiftRegister);
  EXPECT_EQ(advanced.fetches, everyLine.fetches);
  EXPECT_EQ(advanced.fetchTimes, everyLine.fetchTimes);
  EXPECT_FALSE(everyLine.fetches.empty());
  EXPECT_GT(peakToPeak(everyLine.samples), 1000);
}
