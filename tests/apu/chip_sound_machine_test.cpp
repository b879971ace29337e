// The cartridge sound chips on the whole machine, through the tone images
// (tests/roms/tone_CHIP.s): a high note of each comes out band-limited, with
// nothing but its harmonics in the picture of its spectrum, and a state taken
// while a chip plays brings its very sound back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <tuple>
#include <vector>

#include "core/bus.h"
#include "core/machine_interface.h"
#include "core/machine_state.h"
#include "core/timing_model.h"
#include "tests/support/machine_fixture.h"

namespace {

constexpr int samplesPerFrame = 735;
// The tone images start their chip after the 2A03's second.
constexpr int chipPlaysFrom = 65;

class ChipSound : public MachineTest {
 protected:
  void boot(const std::string& image, bool exact) {
    ASSERT_EQ(startUp(), 0);
    applyTimingModel(exact);
    ASSERT_EQ(loadImageFile(image, readFileBytes(testRom(image))), 0);
    runForFrames(chipPlaysFrom);
  }
  // The samples of the next `frames` frames.
  std::vector<int16_t> play(int frames) {
    host.clearWrittenSamples();
    runForFrames(frames);
    return host.writtenSamples();
  }
};

// ---- high notes ----

struct HighNote {
  const char* name;
  const char* image;
  std::vector<std::pair<uint16_t, uint8_t>> writes;  // the chip's registers for the note
  double hertz;
};

const HighNote highNotes[] = {
    // VRC6 pulse, period 20: 1789773 / (16 x 21) Hz.
    {"vrc6", "tone_vrc6.nes", {{0x9001, 20}, {0x9002, 0x80}}, 1789773.0 / (16 * 21)},
    // MMC5 pulse, period 20.
    {"mmc5", "tone_mmc5.nes", {{0x5002, 20}, {0x5003, 0x00}}, 1789773.0 / (16 * 21)},
    // Sunsoft 5B tone A, period 10: 1789773 / (32 x 10) Hz.
    {"sunsoft5b", "tone_5b.nes", {{0xC000, 0}, {0xE000, 10}}, 1789773.0 / (32 * 10)},
    // The same at volume 4, a level of a few of the chip's fine steps.
    {"sunsoft5bQuiet",
     "tone_5b.nes",
     {{0xC000, 0}, {0xE000, 10}, {0xC000, 8}, {0xE000, 4}},
     1789773.0 / (32 * 10)},
    // Namco 163, frequency $10000 on its 16-sample square: a sample each
    // update, 1789773 / (15 x 16) Hz.
    {"n163",
     "tone_n163.nes",
     {{0xF800, 0x78},
      {0x4800, 0x00},
      {0xF800, 0x7A},
      {0x4800, 0x00},
      {0xF800, 0x7C},
      {0x4800, 0xF1}},
     1789773.0 / (15 * 16)},
    // VRC7: the tone's sine three octaves up (octave 7).
    {"vrc7", "tone_vrc7.nes", {{0x9010, 0x20}, {0x9030, 0x1E | (290 >> 8)}}, 439.3 * 8},
};

// The power of each frequency bin of a Hann-windowed stretch.
std::vector<double> spectrum(const std::vector<int16_t>& samples) {
  const size_t n = samples.size();
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = samples[i] * (0.5 - 0.5 * std::cos(2 * M_PI * i / n));
  std::vector<double> power(n / 2);
  for (size_t k = 1; k < n / 2; ++k) {
    std::complex<double> sum = 0;
    const std::complex<double> step = std::polar(1.0, -2 * M_PI * double(k) / double(n));
    std::complex<double> w = 1;
    for (size_t i = 0; i < n; ++i, w *= step) sum += x[i] * w;
    power[k] = std::norm(sum);
  }
  return power;
}

class ChipHighNote : public ChipSound, public ::testing::WithParamInterface<HighNote> {};

// A square wave's harmonics past half the sample rate would fold back as
// tones between its own; a band-limited one leaves nothing there.
TEST_P(ChipHighNote, HasNoFoldedBackTones) {
  const HighNote& note = GetParam();
  boot(note.image, false);
  for (auto [address, value] : note.writes) busWrite(value, address);
  play(5);
  std::vector<int16_t> samples = play(14);
  samples.resize(8192);
  const std::vector<double> power = spectrum(samples);
  const double binHertz = 44100.0 / 8192;
  // The tone as it sounds (the sample clock is not quite the CPU's): the
  // strongest bin within 1 % of the note, between its neighbours.
  size_t peak = 0;
  for (size_t k = static_cast<size_t>(note.hertz * 0.99 / binHertz);
       k <= static_cast<size_t>(note.hertz * 1.01 / binHertz); ++k)
    if (power[k] > power[peak]) peak = k;
  const double loudest = power[peak];
  ASSERT_GT(loudest, 0);
  const double a = std::sqrt(power[peak - 1]), b = std::sqrt(loudest),
               c = std::sqrt(power[peak + 1]);
  const double hertz = (peak + 0.5 * (a - c) / (a - 2 * b + c)) * binHertz;
  // The strongest bin that is no harmonic's, above the DC filter's reach and
  // below the kernel's own transition band (where the 2A03's channels fold
  // back just the same).
  double strayest = 0;
  size_t strayBin = 0;
  for (size_t k = static_cast<size_t>(200 / binHertz); k < static_cast<size_t>(18000 / binHertz);
       ++k) {
    const double harmonic = k * binHertz / hertz;
    if (std::abs(harmonic - std::round(harmonic)) * hertz < 4 * binHertz) continue;
    if (power[k] > strayest) {
      strayest = power[k];
      strayBin = k;
    }
  }
  const double decibels = 10 * std::log10(strayest / loudest);
  EXPECT_LT(decibels, -40) << "a stray tone at " << strayBin * binHertz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Chips, ChipHighNote, ::testing::ValuesIn(highNotes),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- states ----

using StateCase = std::tuple<const char*, bool>;  // the image, the exact model

// Frames 5-9 of a stretch: how far it swings and where it rises through
// its middle, in samples.
struct Tone {
  double swing = 0;
  std::vector<double> rises;
};

Tone toneOf(const std::vector<int16_t>& samples) {
  const auto first = samples.begin() + 5 * samplesPerFrame;
  const auto last = first + 4 * samplesPerFrame;
  const auto [low, high] = std::minmax_element(first, last);
  const double middle = (double(*low) + *high) / 2;
  Tone tone{double(*high) - *low, {}};
  for (auto at = first; at + 1 != last; ++at)
    if (at[0] < middle && at[1] >= middle)
      tone.rises.push_back(double(at - samples.begin()) + (middle - at[0]) / (at[1] - at[0]));
  return tone;
}

class ChipState : public ChipSound, public ::testing::WithParamInterface<StateCase> {};

TEST_P(ChipState, ALoadedStatePlaysOnAsTheRunDid) {
  const auto [image, exact] = GetParam();
  boot(image, exact);
  const std::vector<uint8_t> state = machineState();
  ASSERT_FALSE(state.empty());
  const std::vector<int16_t> run = play(10);
  play(7);  // the chip goes on elsewhere
  ASSERT_EQ(loadMachineState(state), 0);
  const std::vector<int16_t> resumed = play(10);
  // The mixer's filters and the fraction of a sample the sample clock stood
  // at are no part of a state: the resumed run's tone rises where the run's
  // did, give or take a sample, and swings as far.
  const Tone before = toneOf(run), after = toneOf(resumed);
  ASSERT_GT(before.swing, 1000) << "the chip plays";
  EXPECT_NEAR(after.swing, before.swing, before.swing * 0.02);
  ASSERT_GT(before.rises.size(), 10u);
  ASSERT_EQ(after.rises.size(), before.rises.size());
  for (size_t i = 0; i < before.rises.size(); ++i)
    EXPECT_NEAR(after.rises[i], before.rises[i], 1.0) << "rise " << i;
}

INSTANTIATE_TEST_SUITE_P(Chips, ChipState,
                         ::testing::Combine(::testing::Values("tone_vrc6.nes", "tone_vrc7.nes",
                                                              "tone_n163.nes", "tone_5b.nes",
                                                              "tone_mmc5.nes"),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           const std::string image = std::get<0>(info.param);
                           return image.substr(5, image.size() - 9) +
                                  (std::get<1>(info.param) ? "Exact" : "");
                         });

}  // namespace
