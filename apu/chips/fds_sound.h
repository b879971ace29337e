// The Famicom Disk System's sound: one wavetable channel (64 steps of 6 bits)
// whose pitch a second wavetable, the modulator, bends, each with an
// envelope of its own. Registers:
//   $4040-$407F  the wave, written while $4089 bit 7 is set
//   $4080  volume envelope: bit 7 off (bits 0-5 are the gain), bit 6 up,
//          bits 0-5 speed
//   $4082-$4083  wave pitch (12 bits); $4083 bit 7 halts the wave at its
//          first step, bit 6 halts both envelopes
//   $4084  modulator envelope, as $4080
//   $4085  modulator counter (7 bits, signed)
//   $4086-$4087  modulator pitch (12 bits); $4087 bit 7 halts the modulator
//          and lets $4088 append steps to its table
//   $4088  a modulator step: 0, +1, +2, +4, reset, -4, -2, -1
//   $4089  bit 7 wave write (the output holds), bits 0-1 master volume
//          2/2, 2/3, 2/4, 2/5
//   $408A  the envelopes' clock multiplier (0 stops them)
// Reads: $4040-$407F the wave, $4090 the volume gain, $4092 the modulator's.
// The output is the wave's step times the volume gain (at most 32) times the
// master volume, taken up at the start of each turn of the wave.
#pragma once

#include <cstdint>

#include "apu/chips/sound_chip.h"

class FdsSound {
 public:
  static constexpr int32_t loudest = 63 * 32;
  // The channel at full volume swings about 2.4 times as far as a 2A03
  // pulse at volume 15.
  static constexpr double unit = 2.4 * 15 * 0.00752 / loudest;

  void reset();
  void write(uint16_t address, uint8_t value, LevelSink out);
  // The register's bits 0-5 (the rest of the byte is the open bus), or -1
  // for an address that does not read.
  int read(uint16_t address) const;
  void run(uint32_t cycles, LevelSink out);
  int32_t level() const { return output_; }

  template <class Io>
  void describe(Io& io) {
    io(wave_)(modTable_)(volume_.control)(volume_.gain)(volume_.timer)(mod_.control)(mod_.gain)(
        mod_.timer)(
        wavePitch_)(waveControl_)(waveAccumulator_)(modPitch_)(modControl_)(modAccumulator_)(modPosition_)(modCounter_)(masterControl_)(envelopeSpeed_)(latchedGain_)(output_);
  }

 private:
  struct Envelope {
    uint8_t control = 0x80;  // as $4080 / $4084
    uint8_t gain = 0;
    uint32_t timer = 0;  // cycles to the next step
    uint32_t period(uint8_t speed) const { return 8u * (speed + 1u) * ((control & 0x3F) + 1u); }
    void step();
  };

  bool envelopesRun() const;
  bool waveRuns() const;
  bool modRuns() const;
  uint32_t pitch() const;
  uint32_t cyclesToNextEvent() const;
  void advance(uint32_t cycles);
  int32_t mix() const;
  void report(uint32_t cycle, LevelSink out);

  uint8_t wave_[64] = {};
  uint8_t modTable_[64] = {};
  Envelope volume_;
  Envelope mod_;
  uint16_t wavePitch_ = 0;
  uint8_t waveControl_ = 0;  // $4083 bits 6-7
  uint32_t waveAccumulator_ = 0;
  uint16_t modPitch_ = 0;
  uint8_t modControl_ = 0x80;  // $4087 bits 6-7
  uint32_t modAccumulator_ = 0;
  uint8_t modPosition_ = 0;  // 0-63
  int8_t modCounter_ = 0;    // -64 to 63
  uint8_t masterControl_ = 0;
  uint8_t envelopeSpeed_ = 0xE8;
  uint8_t latchedGain_ = 0;  // the volume the current turn of the wave plays at
  int32_t output_ = 0;
};
