/*
 * Plays wavetable channels straight out of the RAM: run picks the channel and reports the value
 * from updateChannel, which writes the advanced phase back to the channel's registers, so the RAM
 * is both input and state.
 */
#include "apu/chips/namco163_sound.h"

#include <algorithm>
#include <cmath>

double Namco163Sound::unitFor(double decibels) {
  const double pulseSwing = 15 * 0.00752;
  return pulseSwing * std::pow(10.0, decibels / 20) / (15 * 15);
}

void Namco163Sound::reset() {
  // The assignment below points ram_ back at ownRam_, so a shared RAM is remembered first.
  uint8_t* shared = ram_ == ownRam_ ? nullptr : ram_;
  *this = Namco163Sound{};
  useRam(shared);
  std::fill(ram_, ram_ + ramBytes, 0);
}

int32_t Namco163Sound::updateChannel(unsigned channel) {
  uint8_t* r = ram_ + 0x40 + channel * 8;
  const uint32_t frequency = r[0] | r[2] << 8 | (r[4] & 3) << 16;
  uint32_t phase = r[1] | r[3] << 8 | r[5] << 16;
  // At least 4 samples, so the modulo never divides by 0, and at most 256, so the phase fits its
  // three bytes.
  const uint32_t length = (256 - (r[4] & 0xFC)) << 16;
  phase = (phase + frequency) % length;
  r[1] = static_cast<uint8_t>(phase);
  r[3] = static_cast<uint8_t>(phase >> 8);
  r[5] = static_cast<uint8_t>(phase >> 16);
  const unsigned sample = ((phase >> 16) + r[6]) & 0xFF;
  const unsigned nibble = (ram_[sample >> 1] >> ((sample & 1) * 4)) & 0x0F;
  return (static_cast<int32_t>(nibble) - 8) * (r[7] & 0x0F);
}

void Namco163Sound::run(uint32_t cycles, LevelSink out) {
  uint32_t at = 0;
  while (cycles - at >= countdown_) {
    at += countdown_;
    countdown_ = 15;
    const int32_t now = updateChannel(channel_);
    const unsigned first = 8 - enabledChannels();
    // With 3 channels enabled, first is 5 and the order is 7, 6, 5, 7; a channel_ left below first
    // by a smaller count also returns to 7.
    channel_ = channel_ <= first ? 7 : channel_ - 1;
    output_.report(now, at, out);
  }
  countdown_ = static_cast<uint8_t>(countdown_ - (cycles - at));
}
