/*
 * Drives the path from the global sample buffer to the host's sound ring: publish makes a chosen
 * number of samples available, fillSoundBuffer copies up to one video frame of them and discards
 * the rest, and the tests then check the write position and the ring's bytes. Positions are in
 * bytes, two per sample. The APU has to be set up before the sound output is used, and a change of
 * TV system needs initApu again.
 */
#include "apu/sound_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apu/apu.h"
#include "apu/apu_channels.h"
#include "apu/sample_buffer.h"
#include "core/machine_state.h"
#include "tests/support/machine_fixture.h"

namespace {

class SoundOutputTest : public MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    soundEnabled = true;
    ASSERT_EQ(initApu(), 0);
    // Without the leak a settled level stays constant, so ring samples can be compared with an
    // exact value.
    sampleBuffer.setBassFrequency(0);
  }
  void TearDown() override {
    // The sample buffer is global, so the changed bass setting would otherwise reach later tests.
    sampleBuffer.setBassFrequency(16);
    MachineTest::TearDown();
  }

  // Makes exactly n samples available.
  static void publish(int n) {
    // The fraction left by earlier frames already counts towards the first sample, so it is
    // subtracted. The division rounds up: with factor 1617 and no fraction, 735 samples need
    // 29789.1 clocks, so 29790 are run. The buffer must be empty on entry, or the old samples
    // would be counted too.
    const uint64_t needed = (static_cast<uint64_t>(n) << 16) - (sampleBuffer.offset & 0xFFFF);
    const auto time =
        static_cast<int32_t>((needed + sampleBuffer.factor - 1) / sampleBuffer.factor);
    sampleBuffer.endFrame(time);
    ASSERT_EQ(sampleBuffer.samplesAvailable(), n);
  }
  static void frame(int n) {
    publish(n);
    fillSoundBuffer();
  }
  int16_t ringSample(uint32_t byteOffset) const {
    int16_t value;
    std::memcpy(&value, host.soundRing().data() + byteOffset, 2);
    return value;
  }
};

}  // namespace

TEST_F(SoundOutputTest, SetUpFailuresShowTheirOwnMessages) {
  struct Failure {
    int step;
    const char* text;
  };
  const Failure failures[] = {
      {1, "DirectSoundCreate failed"},
      {2, "SetCooperativeLevel failed, Somthing must be hogging the sound"},
      {3, "Primary CreateSoundBuffer failed"},
      {4, "Primary SetFormat Failed"},
      {5, "Back CreateSoundBuffer failed"},
      {6, "Back play Failed"},
  };
  for (const Failure& failure : failures) {
    host.clearBoxes();
    host.failSoundStep(failure.step);
    // The return value is the number of the step that failed, and 0 means success.
    EXPECT_EQ(initSound(), failure.step);
    EXPECT_EQ(boxTexts(), std::vector<std::string>{failure.text});
    ASSERT_FALSE(host.boxes().empty());
    EXPECT_EQ(host.boxes().back().caption, "Orvandine");
    closeSound();
  }
  host.failSoundStep(0);
  host.clearBoxes();
  EXPECT_EQ(initSound(), 0);
  EXPECT_TRUE(boxTexts().empty());
  EXPECT_TRUE(host.soundPlaying());
  // Four frames of 735 samples at 2 bytes each.
  EXPECT_EQ(host.soundRing().size(), 5880u);
}

TEST_F(SoundOutputTest, WritePositionWrapsAfterFourNtscFrames) {
  ASSERT_EQ(initSound(), 0);
  const uint32_t expected[] = {1470, 2940, 4410, 0};
  for (uint32_t position : expected) {
    frame(735);
    EXPECT_EQ(soundWritePosition(), position);
  }
  EXPECT_EQ(host.writtenSamples().size(), 4u * 735);
}

TEST_F(SoundOutputTest, PositionAdvancesOnlyByWhatWasWritten) {
  ASSERT_EQ(initSound(), 0);
  frame(734);
  EXPECT_EQ(soundWritePosition(), 1468u);
  frame(1000);  // more than a frame: the rest is discarded
  // Only 735 of the 1000 samples are written, and the other 265 are dropped so that the sound
  // can't fall further and further behind.
  EXPECT_EQ(soundWritePosition(), 1468u + 1470u);
  EXPECT_EQ(sampleBuffer.samplesAvailable(), 0);
}

TEST_F(SoundOutputTest, LockAtTheRingEndSplitsIntoTwoAnd1468Bytes) {
  ASSERT_EQ(initSound(), 0);
  frame(735);
  frame(735);
  frame(735);
  // A settled level of 7395 from here on.
  apuState.pulseSynth.addDelta(10, 15, sampleBuffer);
  frame(734);
  // 3 x 1470 + 1468 = 5878, which leaves 2 bytes before the end of the 5880-byte ring.
  ASSERT_EQ(soundWritePosition(), 5878u);
  const size_t before = host.writtenSamples().size();
  frame(735);
  EXPECT_EQ(soundWritePosition(), 1468u);
  // The lock returns two regions, and both must be filled: one sample at the end and 734 at the
  // start.
  EXPECT_EQ(host.writtenSamples().size(), before + 1 + 734);
  EXPECT_EQ(ringSample(5878), 7395);
  for (uint32_t offset = 0; offset < 1468; offset += 2) ASSERT_EQ(ringSample(offset), 7395);
  EXPECT_EQ(ringSample(1468), 0);  // the first frame's last sample is still there
}

TEST_F(SoundOutputTest, PalFramesTake882Samples) {
  // The flag has to be set before initApu, which runs again here so that the PAL setting takes
  // effect.
  machine.statusFlags = tvPal;
  ASSERT_EQ(initApu(), 0);
  ASSERT_EQ(initSound(), 0);
  frame(882);
  EXPECT_EQ(soundWritePosition(), 1764u);
  frame(900);
  EXPECT_EQ(soundWritePosition(), 3528u);
  EXPECT_EQ(sampleBuffer.samplesAvailable(), 0);
}

TEST_F(SoundOutputTest, DisabledSoundOrFailedLockStillEmptiesTheBuffer) {
  ASSERT_EQ(initSound(), 0);
  soundEnabled = false;
  // Samples are drained even when nothing is played. Otherwise they would pile up and come out
  // late once sound is enabled again.
  frame(5000);
  EXPECT_EQ(sampleBuffer.samplesAvailable(), 0);
  EXPECT_EQ(soundWritePosition(), 0u);
  EXPECT_TRUE(host.writtenSamples().empty());

  soundEnabled = true;
  host.failLockOfSound(true);
  frame(735);
  EXPECT_EQ(sampleBuffer.samplesAvailable(), 0);
  EXPECT_EQ(soundWritePosition(), 0u);
  EXPECT_TRUE(boxTexts().empty());
}

TEST_F(SoundOutputTest, SilenceZeroesTheWholeRingAndKeepsThePosition) {
  ASSERT_EQ(initSound(), 0);
  apuState.pulseSynth.addDelta(0, 15, sampleBuffer);
  frame(735);
  frame(735);
  ASSERT_NE(ringSample(2000), 0);
  soundEnabled = false;
  silenceSound();
  // With sound disabled silenceSound leaves the ring as it is, so it is called again after sound
  // is enabled.
  EXPECT_NE(ringSample(2000), 0);
  soundEnabled = true;
  silenceSound();
  for (uint8_t byte : host.soundRing()) ASSERT_EQ(byte, 0);
  EXPECT_EQ(soundWritePosition(), 2940u);
}

TEST_F(SoundOutputTest, PlayingFollowsTheOption) {
  ASSERT_EQ(initSound(), 0);
  setSoundPlaying(false);
  EXPECT_FALSE(host.soundPlaying());
  setSoundPlaying(true);
  EXPECT_TRUE(host.soundPlaying());
}

TEST_F(SoundOutputTest, ClosingANeverStartedSoundIsHarmless) {
  closeSound();
  closeSound();
  silenceSound();
  setSoundPlaying(true);
  // With no ring to write to, the frame must still empty the sample buffer.
  frame(735);
  EXPECT_EQ(sampleBuffer.samplesAvailable(), 0);
  EXPECT_TRUE(boxTexts().empty());
}
