// Band-limited step synthesis: channels add amplitude changes at exact CPU
// times into a buffer of difference samples; reading integrates them into
// 16-bit levels through a leaky integrator that removes DC.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

struct SampleBuffer {
  static constexpr int32_t storageCapacity = 65447;
  static constexpr int32_t guardSamples = 24;
  static constexpr uint16_t silentSample = 0x7F7F;

  uint32_t factor = 0xFFFFFFFFu;  // samples per CPU cycle, 16.16
  uint32_t offset = 0;            // start of the current frame, 16.16 samples from the first unread
  std::unique_ptr<uint16_t[]>
      samples;  // capacity + guardSamples differences, biased by silentSample
  int32_t capacity = 0;
  int32_t integrator = 0;
  int32_t bassShift = 0;
  int32_t sampleRate = 44100;
  int32_t clockRate = 0;
  int32_t bassFrequency = 16;

  // Returns an error text, or nullptr on success.
  const char* setSampleRate(int32_t rate);
  void setClockRate(int32_t rate);
  void setBassFrequency(int32_t hz);
  void clear();
  void endFrame(int32_t time);
  int32_t samplesAvailable() const { return static_cast<int32_t>(offset >> 16); }
  int32_t readSamples(int16_t* out, int32_t max, bool interleaved);
  void removeSamples(int32_t n);
  void releaseStorage();
};

extern SampleBuffer sampleBuffer;

class StepSynth {
 public:
  static constexpr int32_t maxWidth = 12;
  static constexpr int32_t kernelRows = 17;
  static constexpr int32_t phaseRows = 64;

  explicit StepSynth(int32_t kernelWidth) : width(kernelWidth) {}

  void setTrebleEq(double treble, int32_t cutoff, int32_t rate);
  void setVolumeUnit(double v);

  // An amplitude change of delta at CPU time `time` of the current frame.
  void addDelta(int32_t time, int32_t delta, SampleBuffer& buffer) const {
    const uint32_t r = static_cast<uint32_t>(time) * buffer.factor + buffer.offset;
    const uint32_t s = (r >> 16) & ~1u;
    // Past the end only when the frame overran the buffer; the change is dropped.
    if (s >= static_cast<uint32_t>(buffer.capacity)) return;
    const uint16_t* row = phaseTable[(r >> 11) & 63];
    uint16_t* out = buffer.samples.get() + s + 12 - width / 2;
    // Each tap's share, (row - unit) * delta, wraps at 16 bits like the sample
    // it is added to; eight taps at a time.
    const uint16_t d = static_cast<uint16_t>(delta);
    const uint16_t u = static_cast<uint16_t>(unit);
    addTaps<8>(out, row, u, d);
    if (width == 12) addTaps<4>(out + 8, row + 8, u, d);
  }

  int32_t width;
  int32_t resolution = 32;
  double trebleDb = 0;
  int32_t cutoffHz = 0;
  int32_t eqSampleRate = 0;
  bool regenerate = true;
  double volumeUnit = -1;
  int32_t unit = 0;
  uint16_t masterKernel[kernelRows][maxWidth] = {};
  uint16_t phaseTable[phaseRows][maxWidth] = {};

 private:
  template <int Taps>
  static void addTaps(uint16_t* out, const uint16_t* row, uint16_t u, uint16_t d) {
    using Lanes [[gnu::vector_size(Taps * sizeof(uint16_t))]] = uint16_t;
    Lanes samples, shares;
    std::memcpy(&samples, out, sizeof samples);
    std::memcpy(&shares, row, sizeof shares);
    samples += (shares - u) * d;
    std::memcpy(out, &samples, sizeof samples);
  }
  void buildPhaseTable();
};
