// The Namco 163's sound: up to eight wavetable channels in its 128 bytes of
// internal RAM, which also hold the wave samples (4 bits each, low nibble
// first). The chip updates one channel every 15 CPU cycles, the enabled ones
// in turn, and its output is the channel it updated last: with more channels
// each is heard a smaller share of the time, as on the cartridge.
// Channel n's registers at $78 - 8n ... $7F - 8n:
//   +0 frequency low   +1 phase low   +2 frequency middle   +3 phase middle
//   +4 bits 0-1 frequency high, bits 2-7 length: 256 - (value AND $FC) samples
//   +5 phase high      +6 the wave's first sample   +7 bits 0-3 volume
// $7F bits 4-6: the number of enabled channels - 1 (channels 7 down).
// A channel's output is (sample - 8) x volume.
#pragma once

#include <algorithm>
#include <cstdint>

#include "apu/chips/sound_chip.h"

class Namco163Sound {
 public:
  // One output step, when the board mixes the chip `decibels` louder than a
  // 2A03 pulse: a channel at volume 15 swinging all 15 sample steps is that
  // much louder than a pulse at volume 15.
  static double unitFor(double decibels);

  Namco163Sound() = default;
  // A copy keeps its own RAM when the original used its own.
  Namco163Sound(const Namco163Sound& other) { *this = other; }
  Namco163Sound& operator=(const Namco163Sound& other) {
    std::copy(other.ownRam_, other.ownRam_ + ramBytes, ownRam_);
    ram_ = other.ram_ == other.ownRam_ ? ownRam_ : other.ram_;
    countdown_ = other.countdown_;
    channel_ = other.channel_;
    output_ = other.output_;
    return *this;
  }

  void reset();
  // The chip's RAM is `memory` (128 bytes the board shares) from now on.
  void useRam(uint8_t* memory) { ram_ = memory ? memory : ownRam_; }
  // The RAM the CPU reaches through $4800 and $F800.
  uint8_t* ram() { return ram_; }
  void run(uint32_t cycles, LevelSink out);
  int32_t level() const { return output_.level; }

  template <class Io>
  void describe(Io& io) {
    io.bytes(ram_, ramBytes);
    io(countdown_)(channel_)(output_.level);
  }

  static constexpr unsigned ramBytes = 128;

 private:
  unsigned enabledChannels() const { return ((ram_[0x7F] >> 4) & 7) + 1; }
  int32_t updateChannel(unsigned channel);

  uint8_t ownRam_[ramBytes] = {};
  uint8_t* ram_ = ownRam_;
  uint8_t countdown_ = 15;
  uint8_t channel_ = 7;  // the channel updated next
  ChipOutput output_;
};
