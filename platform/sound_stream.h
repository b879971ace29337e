// The stream of samples between the emulator and the sound card. The frame
// loop writes each frame's samples once; the card's callback reads at its own
// clock. The reader keeps the stream near a target fill by stretching or
// squeezing its reading rate a little (never more than maxRateChange), so the
// two clocks never drift apart, and nothing is played twice or skipped. When
// the stream runs dry, or is silenced, the output fades to zero instead of
// repeating old sound, and waits for a full target again before it plays.
#pragma once

#include <cstdint>
#include <vector>

class SoundStream {
 public:
  static constexpr double maxRateChange = 0.0075;

  explicit SoundStream(uint32_t targetSamples = 2646);  // 60 ms at 44100 Hz

  void write(const int16_t* samples, uint32_t count);
  void read(int16_t* out, uint32_t count);
  // Drops what waits; the output fades out from where it is.
  void silence();

  uint32_t fill() const;  // samples written and not yet read
  uint32_t target() const { return target_; }
  double readPosition() const { return position_; }  // samples read since the start
  double rate() const { return rate_; }              // input samples per output sample
  bool playing() const { return playing_; }

 private:
  int16_t fadeOut();
  int16_t sampleAt(uint64_t index) const { return ring_[index % ring_.size()]; }
  void adjustRate();

  std::vector<int16_t> ring_;
  uint32_t target_;
  uint64_t written_ = 0;
  double position_ = 0;
  double rate_ = 1;
  double drift_ = 0;  // the steady part of the rate change: the two clocks' ratio
  double averageFill_;
  double last_ = 0;
  bool playing_ = false;
};
