// The Sunsoft 5B's sound, a relative of the AY-3-8910 that runs on half the
// CPU clock: three square tones, one noise generator and one envelope, each
// channel with a logarithmic volume. Registers 0-15 (the board's $C000
// selects one, $E000 writes it):
//   0-1, 2-3, 4-5  tone A, B, C period (12 bits): the square flips every
//                  16 x period CPU cycles
//   6  noise period (5 bits): the 17-bit noise shifts every 32 x period cycles
//   7  mixer: bits 0-2 tone off, bits 3-5 noise off (A, B, C)
//   8-10  channel volume: bits 0-3, or bit 4 the envelope's level
//   11-12  envelope period (16 bits): one of its 32 steps every 16 x period cycles
//   13  envelope shape (continue, attack, alternate, hold); writing restarts it
// A channel sounds while its enabled tone and noise are both high; its level
// is 1.5 dB per step of 32 (a volume v is step 2v + 1, 0 silent).
#pragma once

#include <cstdint>

#include "apu/chips/sound_chip.h"

class Sunsoft5bSound {
 public:
  static constexpr int32_t loudest = 255;  // a channel's level at volume 15
  // A tone at volume 15 swings about one and a half times as far as a 2A03
  // pulse at volume 15.
  static constexpr double unit = 1.5 * 15 * 0.00752 / loudest;

  void reset();
  void write(uint8_t chipRegister, uint8_t value, LevelSink out);
  void run(uint32_t cycles, LevelSink out);
  int32_t level() const { return output_.level; }

  template <class Io>
  void describe(Io& io) {
    io(registers_)(toneCounter_)(
        toneHigh_)(noiseCounter_)(noise_)(envelopeCounter_)(envelopeStep_)(envelopeHolding_)(output_
                                                                                                 .level);
  }

 private:
  uint32_t tonePeriod(unsigned channel) const;
  uint32_t noisePeriod() const;
  uint32_t envelopePeriod() const;
  unsigned envelopeLevel() const;
  void stepEnvelope();
  int32_t mix() const;

  uint8_t registers_[16] = {};
  uint32_t toneCounter_[3] = {1, 1, 1};
  bool toneHigh_[3] = {};
  uint32_t noiseCounter_ = 1;
  uint32_t noise_ = 1;
  uint32_t envelopeCounter_ = 1;
  uint8_t envelopeStep_ = 0;  // 0-31 within the current ramp
  bool envelopeHolding_ = false;
  ChipOutput output_;
};
