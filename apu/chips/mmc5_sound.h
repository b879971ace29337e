// The MMC5's sound: two pulses as the 2A03's (duty, envelope, length counter;
// no sweep, and no silencing of short periods) clocked by a frame counter of
// its own at about 240 Hz, and an 8-bit PCM level. Registers:
//   $5000-$5003 pulse 1 as $4000-$4003 ($5001 has no sweep)
//   $5004-$5007 pulse 2
//   $5011 PCM level (a write of 0 is ignored)
//   $5015 bits 0-1 pulses enabled (clearing one empties its length counter)
// The output, in steps of a PCM step: five per pulse step, as a pulse at
// volume 15 is as loud as a 2A03 pulse; the PCM's 256 steps span what the
// 2A03's DMC's 128 do.
#pragma once

#include <cstdint>

#include "apu/chips/sound_chip.h"

class Mmc5Sound {
 public:
  static constexpr int32_t pulseStep = 5;
  static constexpr double unit = 0.00752 / pulseStep;

  void reset();
  void write(uint16_t address, uint8_t value, LevelSink out);
  uint8_t status() const;  // $5015
  void run(uint32_t cycles, LevelSink out);
  int32_t level() const { return output_.level; }

  template <class Io>
  void describe(Io& io) {
    for (Pulse& p : pulses_)
      io(p.control)(p.period)(p.timer)(p.step)(p.length)(p.enabled)(p.envelopeStart)(
          p.envelopeDivider)(p.envelopeLevel);
    io(pcm_)(frameCounter_)(odd_)(output_.level);
  }

 private:
  struct Pulse {
    uint8_t control = 0;
    uint16_t period = 0;
    uint16_t timer = 0;
    uint8_t step = 0;
    uint8_t length = 0;
    bool enabled = false;
    bool envelopeStart = false;
    uint8_t envelopeDivider = 0;
    uint8_t envelopeLevel = 0;
    int32_t level() const;
    void clockEnvelope();
  };
  void quarterFrame();
  int32_t mix() const;

  Pulse pulses_[2];
  uint8_t pcm_ = 0;
  uint16_t frameCounter_ = 0;
  bool odd_ = false;  // the pulses' timers count every second CPU cycle
  bool halfFrame_ = false;
  ChipOutput output_;
};
