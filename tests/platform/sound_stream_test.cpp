// The stream between the frame loop and the sound card: a writer at the
// emulation's pace and a reader at the card's clock, for a minute of sound.
#include "platform/sound_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

constexpr int peak = 16383;

// A triangle wave rising and falling by one a sample: read at a rate near 1,
// every output sample lies within 2 of the one before, so a replayed or
// skipped stretch shows as a jump.
int16_t triangle(int64_t index) {
  const auto phase = static_cast<int>(index % (2 * peak));
  return static_cast<int16_t>(phase <= peak ? phase : 2 * peak - phase);
}
constexpr uint32_t callbackSamples = 512;

struct ClockCase {
  const char* name;
  double readerRate;  // the card's samples per second
};

class SoundStreamClocks : public ::testing::TestWithParam<ClockCase> {};

// 60 frames a second of 734.8 samples on average (735 or 734), as an NTSC
// frame yields them, and a card that takes 512 samples whenever it is due.
TEST_P(SoundStreamClocks, PlaysEverySampleOnceAndKeepsItsFill) {
  SoundStream stream;
  const double frameSamples = 734.8;
  const double simulatedSeconds = 60;
  int64_t writtenSamples = 0;
  int16_t previous = 0;
  bool havePrevious = false;
  double lowestFill = 1e9, highestFill = 0;
  std::vector<int16_t> frame, out(callbackSamples);

  double nextFrame = 0, nextCallback = 0;
  int frames = 0;
  while (nextFrame < simulatedSeconds || nextCallback < simulatedSeconds) {
    if (nextFrame <= nextCallback) {
      ++frames;
      const auto total = static_cast<int64_t>(std::floor(frames * frameSamples));
      frame.clear();
      for (; writtenSamples < total; ++writtenSamples) frame.push_back(triangle(writtenSamples));
      stream.write(frame.data(), static_cast<uint32_t>(frame.size()));
      nextFrame = frames / 60.0;
      continue;
    }
    const double positionBefore = stream.readPosition();
    const bool wasPlaying = stream.playing();
    stream.read(out.data(), callbackSamples);
    nextCallback += callbackSamples / GetParam().readerRate;
    if (!wasPlaying) continue;  // priming: silence until the target fill is reached
    ASSERT_TRUE(stream.playing()) << "ran dry at " << nextCallback << " s";
    const double advanced = stream.readPosition() - positionBefore;
    EXPECT_NEAR(advanced / callbackSamples, 1.0, SoundStream::maxRateChange + 1e-9);
    for (int16_t sample : out) {
      if (havePrevious)
        ASSERT_LE(std::abs(sample - previous), 2)
            << previous << " then " << sample << " at " << nextCallback << " s";
      previous = sample;
      havePrevious = true;
    }
    if (nextCallback > 5) {  // after the rate has settled
      lowestFill = std::min<double>(lowestFill, stream.fill());
      highestFill = std::max<double>(highestFill, stream.fill());
    }
  }
  EXPECT_GT(lowestFill, stream.target() * 0.5);
  EXPECT_LT(highestFill, stream.target() * 1.75);
}

INSTANTIATE_TEST_SUITE_P(Cards, SoundStreamClocks,
                         ::testing::Values(ClockCase{"exact", 44100},
                                           ClockCase{"fast", 44100 * 1.005},
                                           ClockCase{"slow", 44100 * 0.995}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoundStream, RunningDryFadesToSilenceWithoutReplaying) {
  SoundStream stream(1000);
  std::vector<int16_t> loud(1000, 20000), out(3000);
  stream.write(loud.data(), 1000);
  stream.read(out.data(), 3000);
  EXPECT_EQ(out[500], 20000);
  // After the last sample the output only falls, and reaches zero.
  for (size_t i = 1000; i < out.size(); ++i) ASSERT_LE(out[i], out[i - 1]);
  EXPECT_EQ(out.back(), 0);
  // It plays again once a full target waits, not at the first few samples.
  stream.write(loud.data(), 500);
  stream.read(out.data(), 10);
  EXPECT_EQ(out[9], 0);
}

TEST(SoundStream, SilenceDropsWhatWaits) {
  SoundStream stream(1000);
  std::vector<int16_t> loud(2000, -12000), out(400);
  stream.write(loud.data(), 2000);
  stream.read(out.data(), 10);
  ASSERT_EQ(out[9], -12000);
  stream.silence();
  EXPECT_EQ(stream.fill(), 0u);
  stream.read(out.data(), 400);
  EXPECT_GT(out[0], -12000);
  EXPECT_EQ(out.back(), 0);
}

TEST(SoundStream, AStalledReaderStartsAgainAtTheTarget) {
  SoundStream stream(1000);
  std::vector<int16_t> samples(700, 5);
  for (int frame = 0; frame < 20; ++frame) stream.write(samples.data(), 700);
  EXPECT_LE(stream.fill(), 4000u);
  EXPECT_GE(stream.fill(), 1000u);
}

}  // namespace
