/*
 * Turns level changes, stored as difference samples, into 16-bit output, and builds the filtered
 * step shapes held by StepSynth. setSampleRate has to succeed first, as it allocates the storage,
 * and setClockRate fixes how many samples a clock is worth. endFrame then moves offset, a sample
 * position with 16 fraction bits, and readSamples sums the differences up to there and removes
 * them. integrator lives on between reads, so a block continues at the level where the last one
 * ended.
 */
#include "apu/sample_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

SampleBuffer sampleBuffer;

const char* SampleBuffer::setSampleRate(int32_t rate) {
  sampleRate = rate;
  if (clockRate != 0) setClockRate(clockRate);
  setBassFrequency(bassFrequency);
  // Releasing sets capacity to 0, so after a failed allocation the next call tries again.
  if (capacity != storageCapacity) {
    releaseStorage();
    offset = 0;
    samples.reset(new (std::nothrow) uint16_t[storageCapacity + guardSamples]);
    if (!samples) return "Out of memory";
    capacity = storageCapacity;
  }
  clear();
  return nullptr;
}

void SampleBuffer::setClockRate(int32_t rate) {
  clockRate = rate;
  // Samples per clock with 16 fraction bits: 44100 Hz from a 1789773 Hz clock gives 1614.8,
  // rounded to 1615.
  factor =
      static_cast<uint32_t>(std::floor(static_cast<double>(sampleRate) / rate * 65536.0 + 0.5));
}

void SampleBuffer::setBassFrequency(int32_t hz) {
  bassFrequency = hz;
  if (hz == 0) {
    bassShift = 31;
    return;
  }
  // 1.4427 is 1 / ln 2, so this takes a base-2 logarithm. A rate of 44100 and 16 Hz give 1 +
  // floor(8.4) = 9; a larger shift leaks more slowly and so keeps lower frequencies.
  const double shift = 1 + std::floor(1.442695041 * std::log(0.124 * sampleRate / hz));
  bassShift = static_cast<int32_t>(std::clamp(shift, 0.0, 24.0));
}

void SampleBuffer::clear() {
  offset = 0;
  integrator = 0;
  if (samples) std::fill_n(samples.get(), capacity + guardSamples, silentSample);
}

void SampleBuffer::endFrame(int32_t time) {
  if (time <= 0) return;
  // A frame that would run past the storage (samples never read) drops the
  // oldest samples instead of letting later frames write beyond it.
  const uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(factor) * time;
  const uint64_t limit = static_cast<uint64_t>(capacity) << 16;
  if (end > limit) {
    // One more than the whole samples over the limit, so that the fraction fits too: 2.5 over
    // drops 3.
    const uint64_t excess = ((end - limit) >> 16) + 1;
    if (excess <= static_cast<uint64_t>(samplesAvailable())) {
      removeSamples(static_cast<int32_t>(excess));
    } else {
      clear();
      return;
    }
  }
  offset += factor * static_cast<uint32_t>(time);
}

namespace {

// Integrates n difference samples into levels written `Step` apart: each
// level is the integrator before its sample, clamped to 16 bits; the
// integrator leaks 1 / 2^bassShift of itself per sample and is never clamped.
template <int Step>
uint32_t integrate(const uint16_t* in, int32_t n, int16_t* out, uint32_t sum, int32_t bassShift) {
  for (const uint16_t* end = in + n; in != end; ++in, out += Step) {
    int32_t level = static_cast<int32_t>(sum) >> 15;
    // One unsigned test catches overflow at both ends; the sign then picks 0x7FFF or -0x8000.
    if (static_cast<uint32_t>(level + 0x8000) > 0xFFFF) [[unlikely]]
      level = (level >> 31) ^ 0x7FFF;
    *out = static_cast<int16_t>(level);
    // Wrapping arithmetic throughout.
    const uint32_t leak = static_cast<uint32_t>(static_cast<int32_t>(sum) >> bassShift);
    sum += (static_cast<uint32_t>(*in - SampleBuffer::silentSample) << 15) - leak;
  }
  return sum;
}

}  // namespace

int32_t SampleBuffer::readSamples(int16_t* out, int32_t max, bool interleaved) {
  const int32_t n = std::min(samplesAvailable(), max);
  if (n <= 0) return 0;
  const uint32_t sum = static_cast<uint32_t>(integrator);
  integrator =
      static_cast<int32_t>(interleaved ? integrate<2>(samples.get(), n, out, sum, bassShift)
                                       : integrate<1>(samples.get(), n, out, sum, bassShift));
  removeSamples(n);
  return n;
}

void SampleBuffer::removeSamples(int32_t n) {
  n = std::min(n, samplesAvailable());
  if (n <= 0) return;
  offset -= static_cast<uint32_t>(n) << 16;
  // Taken after offset has moved, so it counts the unread samples plus the guard entries, which
  // move down with them.
  const int32_t remain = samplesAvailable() + guardSamples;
  uint16_t* data = samples.get();
  std::memmove(data, data + n, static_cast<size_t>(remain) * sizeof(uint16_t));
  std::fill_n(data + remain, n, silentSample);
}

void SampleBuffer::releaseStorage() {
  samples.reset();
  capacity = 0;
}

// ---- StepSynth ----

void StepSynth::setTrebleEq(double treble, int32_t cutoff, int32_t rate) {
  if (!regenerate && treble == trebleDb && cutoff == cutoffHz && rate == eqSampleRate) return;

  double gain = std::max(std::pow(10.0, treble * 0.05), 5e-6);
  const double pt = 44100.0 / rate;
  double cut = cutoff * 2.0 / rate;
  // A cutoff close to the limit gets a flat response: with a gain of 1, rolloff is 1 whatever the
  // exponent.
  if (cut >= 0.95 * pt || cut >= 0.95) {
    cut = 0.5;
    gain = 1.0;
  }
  const double nc = 4096.0 * cut;
  const double rolloff = std::pow(gain, 1.0 / (4096.0 * pt - nc));
  const double rescale = 1.0 / std::pow(rolloff, nc);
  const double powN = rescale * std::pow(rolloff, 4096.0);
  const double powNc = rescale * std::pow(rolloff, nc);

  const int32_t size = (width - 2) * 16;
  float half[(maxWidth - 2) * 16];
  double total = 0;
  for (int32_t i = size - 1; i >= 0; --i) {
    // Odd multiples keep the angle off zero, where b would be 0 and y undefined.
    const double angle = (2.0 * i + 1.0) * M_PI / 262144.0;
    const double cosAngle = std::cos(angle);
    const double b = 2.0 - 2.0 * cosAngle;
    const double a = 1.0 - cosAngle - std::cos(nc * angle) + std::cos((nc - 1.0) * angle);
    const double d = 1.0 + rolloff * (rolloff - 2.0 * cosAngle);
    const double c = powN * rolloff * std::cos(4095.0 * angle) - powN * std::cos(4096.0 * angle) -
                     powNc * rolloff * std::cos((nc - 1.0) * angle) + powNc * std::cos(nc * angle);
    // Equals a / b + c / d: the cosine harmonics up to about nc at full strength, plus those up to
    // 4095 shrinking by rolloff from one to the next.
    const double y = (a * d + c * b) / (b * d);
    half[i] = static_cast<float>(y);
    total += y;
  }
  const double scale = 16384.0 / total;

  for (int32_t n = 0; n < kernelRows; ++n) {
    const int32_t shift = 32 - n;
    for (int32_t t = 0; t < width; ++t) {
      const int32_t q = t - width / 2;
      double sum = 0;
      for (int32_t i = 31; i >= 0; --i) {
        const int32_t k = q * 32 + shift + i;
        // half holds one side of a symmetric impulse, so -1 maps to 0 and -2 to 1.
        const int32_t mirrored = k >= 0 ? k : -k - 1;
        if (mirrored < size) sum += half[mirrored];
      }
      masterKernel[n][t] =
          static_cast<uint16_t>(static_cast<int32_t>(std::floor(sum * scale + 16384.5)));
    }
  }
  regenerate = false;
  trebleDb = treble;
  cutoffHz = cutoff;
  eqSampleRate = rate;
  if (volumeUnit >= 0) buildPhaseTable();
}

void StepSynth::setVolumeUnit(double v) {
  if (v == volumeUnit) return;
  if (regenerate) setTrebleEq(-8.87, 8800, 44100);
  volumeUnit = v;
  unit = static_cast<int32_t>(std::floor(v * 65536.0 + 0.5));
  buildPhaseTable();
}

void StepSynth::buildPhaseTable() {
  const int32_t w = width;
  const int64_t u = unit;
  uint16_t flat[phaseRows * maxWidth];
  for (int32_t n = 0; n < kernelRows; ++n) {
    int64_t shares = 0;
    for (int32_t t = 0; t < w; ++t) {
      // Kernel entries are offset by 16384, so this equals u plus the rounded share of the step;
      // an entry of u therefore means no change.
      const int64_t e = (masterKernel[n][t] * u + (u + 1) * 16384) >> 15;
      flat[n * w + t] = static_cast<uint16_t>(e);
      shares += e - u;
    }
    // Every row adds exactly one step of height u.
    const int64_t error = u - shares;
    uint16_t& centre = flat[n * w + w / 2 - 1];
    centre = static_cast<uint16_t>(centre + error);
  }
  // The impulse is symmetric, so the later rows are earlier ones read backwards. For w = 12,
  // flat[204] takes flat[190] and flat[382] takes flat[12].
  for (int32_t m = 0; m <= 15 * w - 2; ++m) flat[17 * w + m] = flat[16 * w - 2 - m];
  flat[32 * w - 1] = static_cast<uint16_t>(u);
  // Odd sample positions: the same rows one sample later.
  for (int32_t m = 32 * w - 2; m >= 0; --m) flat[32 * w + 1 + m] = flat[m];
  flat[32 * w] = static_cast<uint16_t>(u);
  for (int32_t row = 0; row < phaseRows; ++row)
    for (int32_t t = 0; t < w; ++t) phaseTable[row][t] = flat[row * w + t];
}
