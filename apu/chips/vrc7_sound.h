// The VRC7's sound: a six-channel FM synthesiser of the YM2413 family, two
// operators a channel (a modulator whose sine shifts the carrier's phase),
// with fifteen built-in instruments and one the game defines. The chip
// makes a sample every 36 CPU cycles. Registers (the board's $9010 selects
// one, $9030 writes it):
//   $00-$07  the game's instrument: per operator (modulator, carrier) the
//            tremolo, vibrato, sustained envelope, key scale rate and
//            multiplier bits; key scale levels, the modulator's total level,
//            the rectified waves and the feedback; attack, decay, sustain
//            and release rates
//   $10-$15  frequency number, low 8 bits
//   $20-$25  bit 5 sustain, bit 4 key on, bits 1-3 octave, bit 0 frequency bit 8
//   $30-$35  bits 4-7 instrument (0 the game's), bits 0-3 volume (3 dB steps down)
// Phases, levels and envelopes are integers in the chip's logarithmic form
// (a log-sine and an exponential table); the output is the channels' sum.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "apu/chips/sound_chip.h"

class Vrc7Sound {
 public:
  static constexpr uint32_t cyclesPerSample = 36;
  // A channel at volume 0 playing a sine swings as far as a 2A03 pulse at
  // volume 15.
  static constexpr int32_t loudestSwing = 1020;
  static constexpr double unit = 15 * 0.00752 / loudestSwing;

  void reset();
  void write(uint8_t chipRegister, uint8_t value);
  void run(uint32_t cycles, LevelSink out);
  int32_t level() const { return output_.level; }

  struct Operator {
    uint32_t phase = 0;              // 19 bits, the top 10 index the sine
    int32_t attenuation = 127 << 8;  // envelope, 1/256 of its 0.375 dB steps
    uint8_t stage = 0;               // released, attack, decay, sustain
    int32_t output = 0;
    int32_t previous = 0;  // the modulator's last two outputs, for feedback
  };
  // What an operator's registers and its channel's note make of it, worked
  // out when they change rather than every sample.
  struct OperatorSetup {
    uint32_t increment[8] = {};  // phase step a sample at each vibrato step
    int32_t attackShare = 0;
    int32_t decayStep = 0;
    int32_t sustainStep = 0;  // while the key is held at the sustain level
    int32_t releaseStep = 0;
    int32_t sustainLevel = 0;
    int32_t attenuation = 0;  // total level or volume with the key scale, in log units
    bool tremolo = false;
    bool rectified = false;
  };
  struct Channel {
    uint16_t number = 0;  // frequency number, 9 bits
    uint8_t octave = 0;
    bool keyOn = false;
    bool sustain = false;
    uint8_t instrument = 0;
    uint8_t volume = 0;
    Operator modulator;
    Operator carrier;
    OperatorSetup setup[2];
    unsigned feedback = 0;
    bool stale = true;
  };

  template <class Io>
  void describe(Io& io) {
    io(custom_)(registers_)(countdown_)(lfoStep_)(output_.level);
    for (Channel& c : channels_) {
      io(c.number)(c.octave)(c.keyOn)(c.sustain)(c.instrument)(c.volume);
      for (Operator* op : {&c.modulator, &c.carrier})
        io(op->phase)(op->attenuation)(op->stage)(op->output)(op->previous);
      c.stale = true;
    }
  }

 private:
  const uint8_t* patch(const Channel& c) const;
  void setUp(Channel& c) const;
  void keyChanged(Channel& c, bool on);
  int32_t sample();
  int32_t channelSample(Channel& c, unsigned vibratoStep, int32_t tremolo);

  uint8_t custom_[8] = {};
  uint8_t registers_[0x40] = {};
  Channel channels_[6];
  uint32_t countdown_ = cyclesPerSample;
  uint32_t lfoStep_ = 0;  // samples since vibrato and tremolo last began together
  ChipOutput output_;
};
