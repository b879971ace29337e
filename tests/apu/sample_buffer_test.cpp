/*
 * Timed level steps become 16-bit samples here: addDelta places a step at a clock time, endFrame
 * turns the elapsed clocks into whole samples and keeps the fraction, and readSamples integrates
 * the steps and removes what it returns. Times count from the start of the current frame, so a
 * delta has to be added before the endFrame that covers it. With a bass frequency of 0 the level
 * has no visible leak, which lets tests compare exact values. Tests that use apuState share its
 * global synths, while the others build their own.
 */
#include "apu/sample_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "apu/apu_channels.h"
#include "tests/apu/storage_failure.h"

namespace {

constexpr double pulseVolume = 0.00752;

struct Synthesis {
  SampleBuffer buffer;
  StepSynth synth{12};

  // The sample rate comes first because it allocates the storage. The volume unit is 0.00752 x
  // 65536 = 492.8, rounded to 493 per step.
  explicit Synthesis(int bassHz = 16, int32_t clockRate = 1786840) {
    EXPECT_EQ(buffer.setSampleRate(44100), nullptr);
    buffer.setClockRate(clockRate);
    buffer.setBassFrequency(bassHz);
    synth.setVolumeUnit(pulseVolume);
  }
  std::vector<int16_t> frame(int32_t time) {
    buffer.endFrame(time);
    return readAll();
  }
  // Sizes the vector by what is available, then cuts it to the count readSamples returns. The
  // buffer is empty afterwards, so the next frame's samples stand alone.
  std::vector<int16_t> readAll() {
    std::vector<int16_t> out(static_cast<size_t>(buffer.samplesAvailable()));
    out.resize(static_cast<size_t>(
        buffer.readSamples(out.data(), static_cast<int32_t>(out.size()), false)));
    return out;
  }
};

}  // namespace

TEST(SampleBuffer, RatesGiveTheRegionFactorsAndTheBassShift) {
  SampleBuffer buffer;
  EXPECT_EQ(buffer.capacity, 0);
  ASSERT_EQ(buffer.setSampleRate(44100), nullptr);
  EXPECT_EQ(buffer.capacity, 65447);
  EXPECT_EQ(buffer.bassShift, 9);
  buffer.setClockRate(1786840);
  // The factor is samples per clock in 16.16 fixed point, rounded to nearest: 44100 x 65536 /
  // 1786840 = 1617.46 gives 1617, and with 1773200 clocks 1629.9 gives 1630.
  EXPECT_EQ(buffer.factor, 1617u);
  buffer.setClockRate(1773200);
  EXPECT_EQ(buffer.factor, 1630u);
  // A new sample rate re-derives the factor from the clock rate it keeps.
  ASSERT_EQ(buffer.setSampleRate(22050), nullptr);
  EXPECT_EQ(buffer.factor, 815u);
  buffer.setBassFrequency(0);
  EXPECT_EQ(buffer.bassShift, 31);
  buffer.setBassFrequency(100000);
  EXPECT_EQ(buffer.bassShift, 0);
}

TEST(SampleBuffer, AdjacentNtscFramesPublish734Then735Samples) {
  Synthesis s;
  // 29781 x 1617 / 65536 = 734.8, so 734 samples come out and the fraction stays in the offset. It
  // lifts the next frame from 734.8 to 735.6, hence 735.
  EXPECT_EQ(s.frame(29781).size(), 734u);
  EXPECT_EQ(s.frame(29780).size(), 735u);
  EXPECT_EQ(s.buffer.samplesAvailable(), 0);
}

TEST(StepSynth, ApuUnitsForVolumeOne) {
  // No setup call precedes these reads, so the global synths must already have their units when
  // the test starts.
  EXPECT_EQ(apuState.pulseSynth.unit, 493);
  EXPECT_EQ(apuState.triangle.synth.unit, 558);
  EXPECT_EQ(apuState.noise.synth.unit, 324);
  EXPECT_EQ(apuState.dmc.synth.unit, 198);
  EXPECT_EQ(apuState.pulseSynth.width, 12);
  EXPECT_EQ(apuState.triangle.synth.width, 12);
  EXPECT_EQ(apuState.noise.synth.width, 8);
  EXPECT_EQ(apuState.dmc.synth.width, 8);
}

TEST(StepSynth, PulseStepOf15ReadsBackAs7395WithoutLeak) {
  Synthesis s(0);
  s.synth.addDelta(0, 15, s.buffer);
  std::vector<int16_t> out = s.frame(2000);
  ASSERT_GT(out.size(), 40u);
  EXPECT_EQ(out[0], 0);
  // 15 x 493 = 7395. The first 20 samples are skipped because the step is spread over several
  // samples before it settles.
  for (size_t i = 20; i < out.size(); ++i) ASSERT_EQ(out[i], 7395) << i;
}

TEST(StepSynth, EverySubSamplePhaseAddsExactlyOneStep) {
  // One CPU cycle = 1/32 sample, so times 0-63 visit all 64 phase rows.
  for (int32_t time = 0; time < 64; ++time) {
    for (StepSynth* synth : {&apuState.pulseSynth, &apuState.noise.synth}) {
      SampleBuffer buffer;
      ASSERT_EQ(buffer.setSampleRate(44100), nullptr);
      buffer.setBassFrequency(0);
      // A factor of 2048 is 1/32 of a sample per clock, so the 64 x 32 clocks below give exactly
      // 64 samples.
      buffer.factor = 2048;
      synth->addDelta(time, -3, buffer);
      buffer.endFrame(64 * 32);
      std::vector<int16_t> out(64);
      ASSERT_EQ(buffer.readSamples(out.data(), 64, false), 64);
      // The final level must be exact for every phase. A row whose entries added up to one unit
      // too many or too few would leave a lasting offset after each step.
      EXPECT_EQ(out.back(), -3 * synth->unit) << "time " << time << " width " << synth->width;
      EXPECT_EQ(out[1], 0) << "the step must not start before its own sample";
    }
  }
}

TEST(SampleBuffer, SettledLevelLeaksOne512thPerSample) {
  Synthesis s;
  s.synth.addDelta(0, 15, s.buffer);
  std::vector<int16_t> out = s.frame(29781);
  // 20 samples after the step the kernel has settled and the leak has taken
  // at most 1/512 of the level per sample.
  EXPECT_LE(out[20], 7395);
  // The leak alone would leave 7395 x (511/512)^20, about 7111. One more is allowed for rounding
  // down.
  EXPECT_GE(out[20], 7395 * std::pow(511.0 / 512.0, 20) - 1);
  // With no further deltas the level keeps falling towards 0.
  for (size_t i = 30; i + 1 < out.size(); ++i) {
    // A bass shift of 9 takes away 1/512 of the level per sample. The tolerance of 1 covers the
    // fraction that the integrator holds but the output drops.
    const int expected = out[i] - out[i] / 512;
    ASSERT_NEAR(out[i + 1], expected, 1) << i;
  }
  std::vector<int16_t> later;
  for (int frame = 0; frame < 10; ++frame) later = s.frame(29781);
  EXPECT_LT(later.back(), 10);
  EXPECT_GE(later.back(), 0);
}

TEST(SampleBuffer, LevelsOutsideSixteenBitsAreClamped) {
  for (int direction : {1, -1}) {
    Synthesis s(0);
    s.synth.addDelta(100, 82 * direction, s.buffer);  // 82 x 493 = 40426
    std::vector<int16_t> out = s.frame(2000);
    EXPECT_EQ(out.back(), direction > 0 ? 32767 : -32768);
    // The integrator itself is not clamped: stepping back lands exactly on 0.
    s.synth.addDelta(0, -82 * direction, s.buffer);
    EXPECT_EQ(s.frame(2000).back(), 0);
  }
}

TEST(SampleBuffer, ReadingInPiecesGivesTheSameStream) {
  Synthesis whole, pieces;
  for (Synthesis* s : {&whole, &pieces}) {
    for (int32_t t = 0; t < 29000; t += 517)
      s->synth.addDelta(t, (t / 517) % 2 ? -7 : 7, s->buffer);
    s->buffer.endFrame(29781);
  }
  std::vector<int16_t> expected = whole.readAll();
  std::vector<int16_t> got;
  // The pieces before the last take 441 of the 734 samples, so the request for 1000 returns only
  // 293. The resize drops the unused tail before the parts are joined.
  for (int32_t piece : {1, 7, 100, 333, 1000}) {
    std::vector<int16_t> part(static_cast<size_t>(piece));
    part.resize(static_cast<size_t>(pieces.buffer.readSamples(part.data(), piece, false)));
    got.insert(got.end(), part.begin(), part.end());
  }
  EXPECT_EQ(got, expected);
  EXPECT_EQ(pieces.buffer.samplesAvailable(), 0);
}

TEST(SampleBuffer, ChangesNearTheFrameEndCarryIntoTheNextFrame) {
  Synthesis one, two;
  const int32_t length = 29781;
  // The deltas at 29775 and 29780 fall in the last sample of the first frame, so their steps are
  // still settling when it ends. The unfinished part has to survive the read and shape the start
  // of the second frame.
  const std::vector<int32_t> times = {5, 29700, 29775, 29780, 29790, 40000, 59000};
  for (int32_t t : times) one.synth.addDelta(t, 9, one.buffer);
  std::vector<int16_t> expected = one.frame(2 * length);

  for (int32_t t : times)
    if (t < length) two.synth.addDelta(t, 9, two.buffer);
  std::vector<int16_t> got = two.frame(length);
  // Later deltas are moved to the second frame's own clock: 29790 becomes 9 and 59000 becomes
  // 29219.
  for (int32_t t : times)
    if (t >= length) two.synth.addDelta(t - length, 9, two.buffer);
  std::vector<int16_t> second = two.frame(length);
  got.insert(got.end(), second.begin(), second.end());
  EXPECT_EQ(got, expected);
}

TEST(SampleBuffer, InterleavedReadFillsEveryOtherSlot) {
  Synthesis s(0);
  s.synth.addDelta(0, 15, s.buffer);
  s.buffer.endFrame(5000);
  std::vector<int16_t> stereo(200, 1234);
  ASSERT_EQ(s.buffer.readSamples(stereo.data(), 100, true), 100);
  for (size_t i = 1; i < stereo.size(); i += 2) ASSERT_EQ(stereo[i], 1234);
  // Slot 198 holds sample 99, the last of the 100 read.
  EXPECT_EQ(stereo[198], 7395);
}

TEST(SampleBuffer, UnreadFramesNeverRunPastTheStorage) {
  Synthesis s;
  // 200 frames of about 735 samples are far more than the capacity of 65447, so endFrame has to
  // stop adding samples once the storage is full.
  for (int frame = 0; frame < 200; ++frame) {
    for (int32_t t = 0; t < 29781; t += 101) s.synth.addDelta(t, 1, s.buffer);
    s.buffer.endFrame(29781);
    ASSERT_LE(s.buffer.samplesAvailable(), s.buffer.capacity);
  }
  EXPECT_GT(s.readAll().size(), 60000u);
  // 734 is also what a new buffer gives for this length, so the overfull stretch leaves no lasting
  // shift in timing.
  EXPECT_EQ(s.frame(29781).size(), 734u);
}

TEST(StepSynth, SettingTheSameVolumeUnitRebuildsNothing) {
  StepSynth synth(8);
  synth.setVolumeUnit(0.00494);
  EXPECT_FALSE(synth.regenerate);
  EXPECT_EQ(synth.unit, 324);
  // The 1 is a marker: a rebuild would overwrite it, so its survival shows that the table was left
  // alone.
  synth.phaseTable[5][3] = 1;
  synth.setVolumeUnit(0.00494);
  EXPECT_EQ(synth.phaseTable[5][3], 1);
  synth.setVolumeUnit(0.00988);
  // The unit is derived from the volume, not doubled: 0.00988 x 65536 = 647.496 gives 647, not 2 x
  // 324.
  EXPECT_EQ(synth.unit, 647);
  EXPECT_NE(synth.phaseTable[5][3], 1);
}

TEST(SampleBuffer, StorageFailureLeavesABufferThatIsSafeToUse) {
  SampleBuffer buffer;
  {
    // Allocation fails only inside this block, so the later setSampleRate can succeed. Between the
    // two, every call has to cope with a capacity of 0.
    FailingSampleStorage failing;
    EXPECT_EQ(std::string(buffer.setSampleRate(44100)), "Out of memory");
  }
  EXPECT_EQ(buffer.capacity, 0);
  buffer.setClockRate(1786840);
  apuState.pulseSynth.addDelta(100, 15, buffer);
  buffer.endFrame(29781);
  int16_t out[16];
  EXPECT_EQ(buffer.readSamples(out, 16, false), 0);
  // A later call allocates.
  ASSERT_EQ(buffer.setSampleRate(44100), nullptr);
  EXPECT_EQ(buffer.capacity, 65447);
}
