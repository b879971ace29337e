/*
 * Advances three tones, a noise register and an envelope by jumping to the nearest of their five
 * countdowns. run subtracts that distance from all of them, reloads and steps those that reach 0,
 * then reports the mix if it changed. Period registers are read at a reload, so a new period waits
 * for the current countdown to end, except that writing register 13 restarts the envelope at once.
 */
#include "apu/chips/sunsoft5b_sound.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const std::array<int32_t, 32> levels = [] {
  std::array<int32_t, 32> table{};
  for (int i = 1; i < 32; ++i)
    table[i] = static_cast<int32_t>(
        std::lround(Sunsoft5bSound::loudest * std::pow(10.0, -(31 - i) * 1.5 / 20)));
  return table;
}();

}  // namespace

void Sunsoft5bSound::reset() { *this = Sunsoft5bSound{}; }

// A period of 0 counts as 1, so no reload is 0 and run moves on by at least a cycle each pass.
uint32_t Sunsoft5bSound::tonePeriod(unsigned channel) const {
  const uint32_t period = registers_[channel * 2] | (registers_[channel * 2 + 1] & 0x0F) << 8;
  return std::max<uint32_t>(period, 1) * 16;
}
uint32_t Sunsoft5bSound::noisePeriod() const {
  return std::max<uint32_t>(registers_[6] & 0x1F, 1) * 32;
}
uint32_t Sunsoft5bSound::envelopePeriod() const {
  return std::max<uint32_t>(registers_[11] | registers_[12] << 8, 1) * 16;
}

// Shapes by bits 3-0 of register 13: continue, attack, alternate, hold.
unsigned Sunsoft5bSound::envelopeLevel() const {
  const uint8_t shape = registers_[13];
  const bool attack = shape & 4;
  if (envelopeHolding_) {
    // Where the ramp ended and stayed: shapes without continue fall to 0.
    if (!(shape & 8)) return 0;
    const bool alternate = shape & 2;
    // Shape 11 falls, then holds at 31, as alternate differs from attack; shape 13 rises and stays
    // at 31.
    const bool endsHigh = attack != alternate;
    return endsHigh ? 31 : 0;
  }
  return attack ? envelopeStep_ : 31 - envelopeStep_;
}

void Sunsoft5bSound::stepEnvelope() {
  if (envelopeHolding_) return;
  if (++envelopeStep_ < 32) return;
  const uint8_t shape = registers_[13];
  if (!(shape & 8) || (shape & 1)) {
    envelopeHolding_ = true;
    envelopeStep_ = 31;
    return;
  }
  envelopeStep_ = 0;
  // The turn is kept in the register itself: shape 14 becomes 10 after its first ramp, then 14
  // again.
  if (shape & 2) registers_[13] ^= 4;  // alternate: the next ramp turns round
}

int32_t Sunsoft5bSound::mix() const {
  const uint8_t mixer = registers_[7];
  const bool noiseHigh = noise_ & 1;
  int32_t sum = 0;
  for (unsigned c = 0; c < 3; ++c) {
    // A set mixer bit forces its input high; with both set the channel gives a steady level.
    const bool tone = toneHigh_[c] || (mixer & (1 << c));
    const bool noise = noiseHigh || (mixer & (8 << c));
    if (!tone || !noise) continue;
    const uint8_t volume = registers_[8 + c];
    const unsigned step =
        (volume & 0x10) ? envelopeLevel() : ((volume & 0x0F) ? (volume & 0x0F) * 2 + 1 : 0);
    sum += levels[step];
  }
  return sum;
}

void Sunsoft5bSound::write(uint8_t chipRegister, uint8_t value, LevelSink out) {
  chipRegister &= 0x0F;
  registers_[chipRegister] = value;
  if (chipRegister == 13) {
    registers_[13] = value & 0x0F;
    envelopeStep_ = 0;
    envelopeHolding_ = false;
    envelopeCounter_ = envelopePeriod();
  }
  output_.report(mix(), 0, out);
}

void Sunsoft5bSound::run(uint32_t cycles, LevelSink out) {
  uint32_t at = 0;
  while (at < cycles) {
    uint32_t next = std::min({cycles - at, toneCounter_[0], toneCounter_[1], toneCounter_[2],
                              noiseCounter_, envelopeCounter_});
    at += next;
    for (unsigned c = 0; c < 3; ++c) {
      toneCounter_[c] -= next;
      if (toneCounter_[c] == 0) {
        toneCounter_[c] = tonePeriod(c);
        toneHigh_[c] = !toneHigh_[c];
      }
    }
    noiseCounter_ -= next;
    if (noiseCounter_ == 0) {
      noiseCounter_ = noisePeriod();
      // The new top bit is the exclusive or of bits 0 and 3. The value never becomes 0: only 1
      // would shift down to 0, and it feeds back a 1.
      const uint32_t feedback = (noise_ ^ (noise_ >> 3)) & 1;
      noise_ = (noise_ >> 1) | feedback << 16;
    }
    envelopeCounter_ -= next;
    if (envelopeCounter_ == 0) {
      envelopeCounter_ = envelopePeriod();
      stepEnvelope();
    }
    output_.report(mix(), at, out);
  }
}
