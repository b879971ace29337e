// The cartridge sound chips as the runner's WAV holds them: each tone image
// plays a 2A03 pulse at volume 15 for a second, then its chip's steady tone.
// The tone has its pitch, no gap, and the chip's level against the pulse.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/machine_fixture.h"
#include "tests/support/program_run.h"

namespace {

struct ToneImage {
  const char* image;
  double hertz;  // the chip's tone
  double level;  // its peak-to-peak swing over the 2A03 pulse's
  std::vector<std::string> options;
};

const ToneImage toneImages[] = {
    // A VRC6 pulse at volume 15 swings as far as a 2A03 pulse at 15.
    {"tone_vrc6.nes", 439.7, 1.0, {}},
    {"tone_vrc6.nes", 439.7 * 1662450 / 1786840, 1.0, {"--pal"}},
    // A 5B tone at volume 15: about one and a half times the pulse.
    {"tone_5b.nes", 439.7, 1.5, {}},
    // The MMC5's pulses are the 2A03's.
    {"tone_mmc5.nes", 439.7, 1.0, {}},
    // The Namco 163 mixed 12 dB over a pulse (the submapper's default).
    {"tone_n163.nes", 440.0, 3.98, {}},
    // A VRC7 sine at volume 0 swings as far as the pulse's steps do; the
    // pulse's measured swing is a seventh more, the overshoot of its edges.
    {"tone_vrc7.nes", 439.3, 0.85, {}},
    // The same in the exact timing model.
    {"tone_vrc6.nes", 439.7, 1.0, {"--timing", "exact"}},
    {"tone_5b.nes", 439.7, 1.5, {"--timing", "exact"}},
    {"tone_mmc5.nes", 439.7, 1.0, {"--timing", "exact"}},
    {"tone_n163.nes", 440.0, 3.98, {"--timing", "exact"}},
    {"tone_vrc7.nes", 439.3, 0.85, {"--timing", "exact"}},
};

struct Segment {
  double swing = 0;
  double hertz = 0;
  int longestZeros = 0;
};

// Frames `first` to `last` of the stream (735 samples a frame).
Segment measure(const std::vector<int16_t>& samples, int first, int last) {
  const auto begin = samples.begin() + first * 735;
  const auto end = samples.begin() + std::min<size_t>(samples.size(), size_t(last) * 735);
  const std::vector<int16_t> part(begin, end);
  Segment s;
  if (part.size() < 2) return s;
  const auto [low, high] = std::minmax_element(part.begin(), part.end());
  s.swing = double(*high) - *low;
  const double middle = (double(*low) + *high) / 2;
  std::vector<size_t> rises;
  int zeros = 0;
  for (size_t i = 1; i < part.size(); ++i) {
    if (part[i - 1] < middle && part[i] >= middle) rises.push_back(i);
    zeros = part[i] == 0 ? zeros + 1 : 0;
    s.longestZeros = std::max(s.longestZeros, zeros);
  }
  if (rises.size() > 2)
    s.hertz = (rises.size() - 1) * 44100.0 / double(rises.back() - rises.front());
  return s;
}

// The samples of the runner's WAV of `image` over 150 frames.
void recordTone(const char* image, const std::vector<std::string>& options,
                std::vector<int16_t>& samples) {
  char pattern[] = "/tmp/orvandine-tone-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  const std::string wav = folder + "/tone.wav";
  std::vector<std::string> command{ORVANDINE_RUNNER, "--frames", "150", "--wav", wav};
  command.insert(command.end(), options.begin(), options.end());
  command.push_back(testRom(image));
  const ProgramRun run = runProgram(command, folder + "/stderr.txt");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<uint8_t> bytes = readFileBytes(wav);
  std::filesystem::remove_all(folder);
  ASSERT_GT(bytes.size(), 44u + 150 * 600 * 2);
  samples.resize((bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
}

class ChipTone : public ::testing::TestWithParam<ToneImage> {};

TEST_P(ChipTone, PlaysItsPitchAtItsLevelWithoutGaps) {
  const ToneImage& tone = GetParam();
  std::vector<int16_t> samples;
  ASSERT_NO_FATAL_FAILURE(recordTone(tone.image, tone.options, samples));

  const Segment pulse = measure(samples, 10, 50);
  const Segment chip = measure(samples, 80, 140);
  ASSERT_GT(pulse.swing, 1000);
  EXPECT_NEAR(chip.hertz, tone.hertz, tone.hertz * 0.005);
  EXPECT_LT(chip.longestZeros, 2);
  EXPECT_NEAR(chip.swing / pulse.swing, tone.level, tone.level * 0.1);
}

INSTANTIATE_TEST_SUITE_P(Chips, ChipTone, ::testing::ValuesIn(toneImages), [](const auto& info) {
  std::string name = info.param.image;
  name = name.substr(5, name.size() - 9);
  for (const std::string& option : info.param.options)
    name += option == "--pal" ? "Pal" : option == "exact" ? "Exact" : "";
  return name;
});

// Hertz of samples [first, last), from the rising crossings of their mean
// (placed between samples by the straight line through them).
double pitch(const std::vector<int16_t>& samples, size_t first, size_t last) {
  double mean = 0;
  for (size_t i = first; i < last; ++i) mean += samples[i];
  mean /= double(last - first);
  std::vector<double> rises;
  for (size_t i = first + 1; i < last; ++i)
    if (samples[i - 1] < mean && samples[i] >= mean)
      rises.push_back(double(i - 1) + (mean - samples[i - 1]) / (samples[i] - samples[i - 1]));
  if (rises.size() < 3) return 0;
  return (rises.size() - 1) * 44100.0 / (rises.back() - rises.front());
}

// A VRC7 note with vibrato (tone_vrc7_vibrato.s): the pitch rises 0.39 % for
// one step in eight and falls as far for another, 6.06 times a second, and
// holds the note's own pitch between.
TEST(ChipToneVibrato, Vrc7StepsThePitchByTheFrequencyNumbersTopBits) {
  std::vector<int16_t> samples;
  ASSERT_NO_FATAL_FAILURE(recordTone("tone_vrc7_vibrato.nes", {}, samples));
  constexpr double note = 769.5;
  constexpr size_t window = 400, stride = 50;
  std::vector<double> pitches;
  for (size_t first = 65 * 735; first + window <= 148 * 735; first += stride)
    pitches.push_back(pitch(samples, first, first + window));
  std::vector<double> sorted = pitches;
  std::sort(sorted.begin(), sorted.end());
  const double held = sorted[sorted.size() / 2];
  EXPECT_NEAR(held, note, note * 0.0005);
  std::vector<double> deviations;  // from the held pitch, in %
  for (double p : pitches) deviations.push_back((p / held - 1) * 100);
  EXPECT_NEAR((sorted.front() / held - 1) * 100, -0.39, 0.04);
  EXPECT_NEAR((sorted.back() / held - 1) * 100, 0.39, 0.04);

  // The middles of the raised stretches lie one vibrato period apart.
  std::vector<double> middles;
  for (size_t i = 0; i < deviations.size(); ++i) {
    if (deviations[i] < 0.3) continue;
    size_t end = i;
    while (end + 1 < deviations.size() && deviations[end + 1] >= 0.3) ++end;
    middles.push_back((i + end) * stride / 2.0);
    i = end;
  }
  ASSERT_GE(middles.size(), 4u);
  const double period = (middles.back() - middles.front()) / double(middles.size() - 1);
  EXPECT_NEAR(44100 / period, 6.06, 0.05);
}

}  // namespace
