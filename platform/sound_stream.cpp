#include "platform/sound_stream.h"

#include <algorithm>
#include <cmath>

namespace {
// The fill is averaged over about half a second of callbacks, so the frame
// loop's bursts of one frame of samples do not modulate the rate.
constexpr double fillSmoothing = 0.02;
// A fill off the target by this share of it asks for the largest rate change
// at once; what remains of a steady offset is taken up slowly by the drift term.
constexpr double fullCorrectionAt = 0.25;
constexpr double driftGain = 0.00002;
// A fade to silence takes a few milliseconds.
constexpr double fadeFactor = 0.97;
}  // namespace

SoundStream::SoundStream(uint32_t targetSamples)
    : ring_(4 * static_cast<size_t>(targetSamples) + 1),
      target_(targetSamples),
      averageFill_(targetSamples) {}

uint32_t SoundStream::fill() const {
  return static_cast<uint32_t>(written_ - static_cast<uint64_t>(position_));
}

void SoundStream::write(const int16_t* samples, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) ring_[(written_ + i) % ring_.size()] = samples[i];
  written_ += count;
  // A reader that stalled (a stopped device, a busy machine) would otherwise
  // play a long-gone backlog: it starts again at the target fill.
  const uint64_t most = ring_.size() - 1;
  if (written_ - static_cast<uint64_t>(position_) > most) {
    position_ = static_cast<double>(written_ - target_);
    averageFill_ = target_;
  }
}

void SoundStream::silence() {
  position_ = static_cast<double>(written_);
  playing_ = false;
  averageFill_ = target_;
}

int16_t SoundStream::fadeOut() {
  last_ *= fadeFactor;
  return static_cast<int16_t>(std::lround(last_));
}

void SoundStream::adjustRate() {
  averageFill_ += fillSmoothing * (fill() - averageFill_);
  const double error = (averageFill_ - target_) / target_;
  drift_ = std::clamp(drift_ + driftGain * error, -maxRateChange, maxRateChange);
  const double correction = error / fullCorrectionAt * maxRateChange + drift_;
  rate_ = 1 + std::clamp(correction, -maxRateChange, maxRateChange);
}

void SoundStream::read(int16_t* out, uint32_t count) {
  if (playing_) adjustRate();
  for (uint32_t i = 0; i < count; ++i) {
    if (!playing_ && fill() >= target_) playing_ = true;
    // Interpolation needs the sample after the current one.
    if (playing_ && fill() < 2) playing_ = false;
    if (!playing_) {
      out[i] = fadeOut();
      continue;
    }
    const auto index = static_cast<uint64_t>(position_);
    const double fraction = position_ - static_cast<double>(index);
    last_ = sampleAt(index) + fraction * (sampleAt(index + 1) - sampleAt(index));
    out[i] = static_cast<int16_t>(std::lround(last_));
    position_ += rate_;
  }
}
