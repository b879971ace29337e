/*
 * Gives each test a freshly set up APU and turns emulated frames into vectors of samples. Ending a
 * frame closes it on the APU first, so that its output is in the sample buffer before the buffer
 * closes the same frame and is drained. The DMC reader is a plain callback, so its memory and
 * fetch log are static and are cleared for each test.
 */
#include "tests/apu/apu_fixture.h"

#include <algorithm>

#include "core/machine_state.h"

uint8_t ApuTest::memory[0x10000];
std::vector<uint16_t> ApuTest::fetches;

uint8_t ApuTest::fetch(void*, uint16_t address) {
  fetches.push_back(address);
  return memory[address];
}

void ApuTest::SetUp() {
  machine.statusFlags = 0;
  ASSERT_EQ(initApu(), 0);
  apuState.dmc.reader = fetch;
  std::fill(std::begin(memory), std::end(memory), 0);
  fetches.clear();
}

void ApuTest::TearDown() {
  apuState.dmc.reader = nullptr;
  // The buffer outlives the test, and some tests switch the bass filter off.
  sampleBuffer.setBassFrequency(16);
}

std::vector<int16_t> ApuTest::endFrame(int32_t time) {
  apuEndFrame(time);
  sampleBufferEndFrame(time);
  std::vector<int16_t> samples(static_cast<size_t>(sampleBuffer.samplesAvailable()));
  const int32_t read =
      sampleBuffer.readSamples(samples.data(), static_cast<int32_t>(samples.size()), false);
  samples.resize(static_cast<size_t>(read));
  return samples;
}

std::vector<int16_t> ApuTest::runFrames(int frames) {
  std::vector<int16_t> all;
  for (int i = 0; i < frames; ++i) {
    // Three frames make 29781 + 29781 + 29780 = 89342 clocks, an average of 29780 2/3.
    std::vector<int16_t> frame = endFrame(i % 3 == 2 ? 29780 : 29781);
    all.insert(all.end(), frame.begin(), frame.end());
  }
  return all;
}

int ApuTest::settledLevel(int32_t time) {
  std::vector<int16_t> samples = endFrame(time);
  return samples.empty() ? 0 : samples.back();
}

int peakToPeak(const std::vector<int16_t>& samples) {
  if (samples.empty()) return 0;
  auto [low, high] = std::minmax_element(samples.begin(), samples.end());
  return *high - *low;
}
