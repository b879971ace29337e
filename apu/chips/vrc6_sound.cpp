/*
 * Advances two pulses and a sawtooth by jumping to the nearest divider among the enabled ones,
 * then reports a changed sum. write sets periods and switches channels on or off; a new period is
 * taken up, through reload, when the running divider reaches 0. A disabled channel's divider
 * stands still and is left out of the search.
 */
#include "apu/chips/vrc6_sound.h"

#include <algorithm>

void Vrc6Sound::reset() { *this = Vrc6Sound{}; }

int32_t Vrc6Sound::Pulse::level() const {
  if (!enabled) return 0;
  const bool digitised = control & 0x80;
  const unsigned duty = (control >> 4) & 7;
  // step counts down from 15, so a duty of 3 is high for steps 3 to 0, 4 of 16.
  return digitised || step <= duty ? control & 0x0F : 0;
}

int32_t Vrc6Sound::Saw::level() const { return enabled ? accumulator >> 3 : 0; }

int32_t Vrc6Sound::mix() const { return pulses_[0].level() + pulses_[1].level() + saw_.level(); }

uint32_t Vrc6Sound::reload(uint16_t period) const {
  // Bit 2 wins over bit 1. A period of 0xABC gives 172 cycles with / 16 and 11 with / 256; the
  // added 1 keeps a divider from being 0.
  if (frequencyControl_ & 4)
    period >>= 8;
  else if (frequencyControl_ & 2)
    period >>= 4;
  return uint32_t{period} + 1;
}

void Vrc6Sound::write(uint16_t chipRegister, uint8_t value, LevelSink out) {
  const unsigned channel = (chipRegister >> 12) - 9;
  const unsigned index = chipRegister & 3;
  if (index == 3) {
    if (channel == 0) frequencyControl_ = value & 7;
  } else if (channel < 2) {
    Pulse& p = pulses_[channel];
    if (index == 0) p.control = value;
    if (index == 1) p.period = static_cast<uint16_t>((p.period & 0xF00) | value);
    if (index == 2) {
      p.period = static_cast<uint16_t>((p.period & 0xFF) | (value & 0x0F) << 8);
      p.enabled = value & 0x80;
      // Disabled, the duty counter waits at its first step.
      if (!p.enabled) p.step = 15;
    }
  } else {
    if (index == 0) saw_.rate = value & 0x3F;
    if (index == 1) saw_.period = static_cast<uint16_t>((saw_.period & 0xF00) | value);
    if (index == 2) {
      saw_.period = static_cast<uint16_t>((saw_.period & 0xFF) | (value & 0x0F) << 8);
      saw_.enabled = value & 0x80;
      if (!saw_.enabled) {
        saw_.accumulator = 0;
        saw_.step = 0;
      }
    }
  }
  output_.report(mix(), 0, out);
}

void Vrc6Sound::run(uint32_t cycles, LevelSink out) {
  // While halted, the dividers and the output stay as they are; the level does not drop to 0.
  if (halted()) return;
  uint32_t at = 0;
  while (at < cycles) {
    uint32_t next = cycles - at;
    for (const Pulse& p : pulses_)
      if (p.enabled) next = std::min(next, p.divider);
    if (saw_.enabled) next = std::min(next, saw_.divider);
    at += next;
    for (Pulse& p : pulses_) {
      if (!p.enabled) continue;
      p.divider -= next;
      if (p.divider == 0) {
        p.divider = reload(p.period);
        p.step = static_cast<uint8_t>((p.step - 1) & 15);
      }
    }
    if (saw_.enabled) {
      saw_.divider -= next;
      if (saw_.divider == 0) {
        saw_.divider = reload(saw_.period);
        if (++saw_.step == 14) {
          saw_.step = 0;
          saw_.accumulator = 0;
        } else if ((saw_.step & 1) == 0) {
          // Six additions fit between clears, on clocks 2 to 12: a rate of 42 reaches 252, while
          // 43 passes 255 and wraps to 2.
          saw_.accumulator = static_cast<uint8_t>(saw_.accumulator + saw_.rate);
        }
      }
    }
    output_.report(mix(), at, out);
  }
}
