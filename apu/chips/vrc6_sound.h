// The VRC6's sound: two pulses with eight duty steps of sixteen and a 4-bit
// volume (or a constant level in digitised mode), and a sawtooth whose
// accumulator adds its rate every second clock of its divider and is cleared
// on the seventh addition. Registers, by the chip's own numbering (the board
// decodes its address lines to these):
//   $9000 pulse 1: bit 7 mode, bits 4-6 duty, bits 0-3 volume
//   $9001 period low   $9002 bit 7 enable, bits 0-3 period high
//   $9003 bit 0 halt every channel, bit 1 periods / 16, bit 2 periods / 256
//   $A000-$A002 pulse 2, the same
//   $B000 sawtooth rate (bits 0-5)   $B001 period low   $B002 enable, period high
// The output is the sum: pulses 0-15 each, the sawtooth's top five
// accumulator bits 0-31.
#pragma once

#include <cstdint>

#include "apu/chips/sound_chip.h"

class Vrc6Sound {
 public:
  // One step of the output relative to the 2A03's channels: a VRC6 pulse at
  // volume 15 is as loud as a 2A03 pulse at 15.
  static constexpr double unit = 0.00752;

  void reset();
  // `chipRegister` is $9000-$9003, $A000-$A002 or $B000-$B002; a change of
  // the output it makes goes to `out` at cycle 0.
  void write(uint16_t chipRegister, uint8_t value, LevelSink out);
  // Runs `cycles` CPU cycles.
  void run(uint32_t cycles, LevelSink out);
  int32_t level() const { return output_.level; }

  template <class Io>
  void describe(Io& io) {
    for (Pulse& p : pulses_) io(p.control)(p.period)(p.enabled)(p.divider)(p.step);
    io(saw_.rate)(saw_.period)(saw_.enabled)(saw_.divider)(saw_.step)(saw_.accumulator);
    io(frequencyControl_)(output_.level);
  }

 private:
  struct Pulse {
    uint8_t control = 0;
    uint16_t period = 0;
    bool enabled = false;
    uint32_t divider = 1;  // cycles until the next duty step
    uint8_t step = 15;
    int32_t level() const;
  };
  struct Saw {
    uint8_t rate = 0;
    uint16_t period = 0;
    bool enabled = false;
    uint32_t divider = 1;
    uint8_t step = 0;  // 0-13: clocks of the divider since the clear
    uint8_t accumulator = 0;
    int32_t level() const;
  };

  uint32_t reload(uint16_t period) const;
  bool halted() const { return frequencyControl_ & 1; }
  int32_t mix() const;

  Pulse pulses_[2];
  Saw saw_;
  uint8_t frequencyControl_ = 0;
  ChipOutput output_;
};
