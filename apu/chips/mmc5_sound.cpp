/*
 * Steps two pulses and a PCM level one CPU cycle at a time, reporting a change of their mix at the
 * cycle it happens. A counter inside run calls quarterFrame, which clocks the envelopes each time
 * and the length counters every second time, while the pulse timers count on alternate cycles.
 * Register writes set the state these clocks then work on, and report at cycle 0.
 */
#include "apu/chips/mmc5_sound.h"

namespace {

constexpr uint8_t dutySteps[4] = {0x02, 0x06, 0x1E, 0xF9};  // bit 7 first
constexpr uint8_t lengths[32] = {10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
                                 12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30};
// A quarter of the 2A03's NTSC frame, the rate of the MMC5's own sequencer.
constexpr uint16_t quarterFrameCycles = 7457;

}  // namespace

void Mmc5Sound::reset() { *this = Mmc5Sound{}; }

int32_t Mmc5Sound::Pulse::level() const {
  if (!enabled || length == 0) return 0;
  if (!((dutySteps[control >> 6] >> (7 - step)) & 1)) return 0;
  return (control & 0x10) ? control & 0x0F : envelopeLevel;
}

// A write to a pulse's fourth register only sets envelopeStart; the level jumps to 15 at the next
// clock here. A divider of 3 makes each level last 4 clocks, and control bit 5 loops the envelope
// as well as holding the length counter.
void Mmc5Sound::Pulse::clockEnvelope() {
  if (envelopeStart) {
    envelopeStart = false;
    envelopeLevel = 15;
    envelopeDivider = control & 0x0F;
  } else if (envelopeDivider == 0) {
    envelopeDivider = control & 0x0F;
    if (envelopeLevel)
      --envelopeLevel;
    else if (control & 0x20)
      envelopeLevel = 15;
  } else {
    --envelopeDivider;
  }
}

int32_t Mmc5Sound::mix() const {
  return (pulses_[0].level() + pulses_[1].level()) * pulseStep + pcm_;
}

uint8_t Mmc5Sound::status() const {
  return static_cast<uint8_t>((pulses_[0].length ? 1 : 0) | (pulses_[1].length ? 2 : 0));
}

void Mmc5Sound::write(uint16_t address, uint8_t value, LevelSink out) {
  if (address == 0x5011) {
    if (value) pcm_ = value;
  } else if (address == 0x5015) {
    for (unsigned k = 0; k < 2; ++k) {
      pulses_[k].enabled = value & (1 << k);
      if (!pulses_[k].enabled) pulses_[k].length = 0;
    }
  } else if (address >= 0x5000 && address < 0x5008) {
    Pulse& p = pulses_[(address >> 2) & 1];
    switch (address & 3) {
      case 0:
        p.control = value;
        break;
      case 2:
        p.period = static_cast<uint16_t>((p.period & 0x700) | value);
        break;
      case 3:
        p.period = static_cast<uint16_t>((p.period & 0xFF) | (value & 7) << 8);
        // A disabled pulse keeps a length of 0, so its bit in status() stays clear.
        if (p.enabled) p.length = lengths[value >> 3];
        p.step = 0;
        p.envelopeStart = true;
        break;
      default:
        break;
    }
  }
  output_.report(mix(), 0, out);
}

void Mmc5Sound::quarterFrame() {
  for (Pulse& p : pulses_) p.clockEnvelope();
  halfFrame_ = !halfFrame_;
  if (!halfFrame_) return;
  for (Pulse& p : pulses_)
    if (p.length && !(p.control & 0x20)) --p.length;
}

void Mmc5Sound::run(uint32_t cycles, LevelSink out) {
  for (uint32_t at = 1; at <= cycles; ++at) {
    if (++frameCounter_ == quarterFrameCycles) {
      frameCounter_ = 0;
      quarterFrame();
    }
    odd_ = !odd_;
    // A step lasts 2 x (period + 1) cycles: with a period of 253, 508 a step and 4064 a full wave.
    if (odd_) {
      for (Pulse& p : pulses_) {
        if (p.timer == 0) {
          p.timer = p.period;
          p.step = (p.step + 1) & 7;
        } else {
          --p.timer;
        }
      }
    }
    output_.report(mix(), at, out);
  }
}
