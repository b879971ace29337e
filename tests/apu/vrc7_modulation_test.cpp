// The VRC7's vibrato and tremolo measured from its output, one sustained
// note of the game's instrument: the modulator silent (attack rate 0), the
// carrier a plain sine at full level that holds while the key is down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "apu/chips/vrc7_sound.h"

namespace {

constexpr double samplesPerSecond = 3579545.0 / 72;
constexpr int vibratoStepSamples = 1024;

// The chip keyed on `number` and `octave` with carrier flags `carrier`
// (register $01), run for `count` samples: its output sample by sample.
std::vector<int32_t> sustainedNote(uint8_t carrier, unsigned number, unsigned octave, int count) {
  Vrc7Sound chip;
  const uint8_t instrument[8] = {0x00, carrier, 0x3F, 0x00, 0x00, 0xF0, 0x00, 0x00};
  for (uint8_t r = 0; r < 8; ++r) chip.write(r, instrument[r]);
  chip.write(0x30, 0x00);  // the game's instrument, volume 0 (loudest)
  chip.write(0x10, number & 0xFF);
  chip.write(0x20, static_cast<uint8_t>(0x10 | octave << 1 | number >> 8));
  std::vector<int32_t> samples;
  for (int i = 0; i < count; ++i) {
    chip.run(Vrc7Sound::cyclesPerSample, nullptr);
    samples.push_back(chip.level());
  }
  return samples;
}

// Cycles a sample of samples [first, last), from the rising zero crossings
// (placed between samples by the straight line through them).
double cyclesPerSample(const std::vector<int32_t>& s, int first, int last) {
  std::vector<double> rises;
  for (int i = first + 1; i < last; ++i)
    if (s[i - 1] < 0 && s[i] >= 0) rises.push_back(i - 1 + double(-s[i - 1]) / (s[i] - s[i - 1]));
  if (rises.size() < 3) return 0;
  return (rises.size() - 1) / (rises.back() - rises.front());
}

struct VibratoCase {
  unsigned number;
  unsigned octave;
  int offsets[8];  // added to twice the number at each step of the vibrato
};

// The offset is the number's top three bits at the crests, half of them
// (rounded towards zero) between crest and middle.
const VibratoCase vibratoCases[] = {
    {448, 7, {0, 3, 7, 3, 0, -3, -7, -3}}, {511, 6, {0, 3, 7, 3, 0, -3, -7, -3}},
    {200, 7, {0, 1, 3, 1, 0, -1, -3, -1}}, {100, 7, {0, 0, 1, 0, 0, 0, -1, 0}},
    {63, 7, {0, 0, 0, 0, 0, 0, 0, 0}},  // no top bits: no vibrato at all
};

void PrintTo(const VibratoCase& v, std::ostream* os) {
  *os << "number " << v.number << ", octave " << v.octave;
}

class Vrc7Vibrato : public ::testing::TestWithParam<VibratoCase> {};

// Each of the eight steps of 1024 samples plays the frequency
// (2 x number + offset) x 2^octave x multiple / 2^20 cycles a sample.
TEST_P(Vrc7Vibrato, StepsTheFrequencyNumberByItsTopBits) {
  const VibratoCase& v = GetParam();
  const std::vector<int32_t> s =
      sustainedNote(0x61, v.number, v.octave, 2 * 8 * vibratoStepSamples);
  for (int pass = 0; pass < 2; ++pass) {
    for (int step = 0; step < 8; ++step) {
      const int first = (pass * 8 + step) * vibratoStepSamples;
      const double expected = (2.0 * v.number + v.offsets[step]) * (1 << v.octave) / (1 << 20);
      EXPECT_NEAR(cyclesPerSample(s, first, first + vibratoStepSamples - 1), expected,
                  expected * 0.0003)
          << "step " << step << " of pass " << pass;
    }
  }
}

// The same note without the vibrato bit keeps its frequency throughout.
TEST_P(Vrc7Vibrato, OnlyTheOperatorsThatAskForIt) {
  const VibratoCase& v = GetParam();
  const std::vector<int32_t> s = sustainedNote(0x21, v.number, v.octave, 8 * vibratoStepSamples);
  const double expected = 2.0 * v.number * (1 << v.octave) / (1 << 20);
  for (int step = 0; step < 8; ++step) {
    const int first = step * vibratoStepSamples;
    EXPECT_NEAR(cyclesPerSample(s, first, first + vibratoStepSamples - 1), expected,
                expected * 0.0003)
        << "step " << step;
  }
}

INSTANTIATE_TEST_SUITE_P(Notes, Vrc7Vibrato, ::testing::ValuesIn(vibratoCases),
                         [](const auto& info) {
                           return "Number" + std::to_string(info.param.number);
                         });

// Tremolo: the level falls 4.875 dB (thirteen envelope steps) and comes back
// about 3.7 times a second. The note (number 256, octave 7, multiple 2) makes
// eight samples a cycle, one of them on the sine's crest.
TEST(Vrc7Tremolo, SwingsTheLevelByItsDepthAtItsRate) {
  constexpr int window = 64;  // one position of the tremolo
  const std::vector<int32_t> s = sustainedNote(0xA2, 256, 7, 40 * 1024);
  std::vector<int32_t> crests;
  for (size_t first = 0; first + window <= s.size(); first += window)
    crests.push_back(*std::max_element(s.begin() + first, s.begin() + first + window));
  const auto [quietest, loudest] = std::minmax_element(crests.begin(), crests.end());
  EXPECT_NEAR(20 * std::log10(double(*loudest) / *quietest), 4.875, 0.1);

  // The middles of the quietest stretches lie one period apart.
  std::vector<double> middles;
  for (size_t i = 0; i < crests.size(); ++i) {
    if (crests[i] != *quietest) continue;
    size_t end = i;
    while (end + 1 < crests.size() && crests[end + 1] == *quietest) ++end;
    middles.push_back((i + end + 1) * window / 2.0);
    i = end;
  }
  ASSERT_GE(middles.size(), 2u);
  EXPECT_NEAR(samplesPerSecond / (middles[1] - middles[0]), 3.7, 0.05);
}

}  // namespace
