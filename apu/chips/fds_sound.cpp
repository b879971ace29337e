/*
 * Runs a 64-step wavetable voice whose pitch a second table bends, jumping from event to event
 * instead of cycle by cycle. run asks cyclesToNextEvent how long nothing can change, advance moves
 * the accumulators and envelope timers by that much, and report passes a changed mix to the sink.
 * Register writes alter the same state between runs. advance relies on being given no more cycles
 * than the next event allows.
 */
#include "apu/chips/fds_sound.h"

#include <algorithm>

namespace {

constexpr uint32_t stepBytes = 0x10000;  // an accumulator's step: 16 bits of fraction
constexpr int8_t modSteps[8] = {0, 1, 2, 4, 0, -4, -2, -1};
constexpr int32_t modReset = 4;
// The master volume's 2/2, 2/3, 2/4, 2/5, in thirtieths.
constexpr int32_t masterThirtieths[4] = {30, 20, 15, 12};

// Rounds up, so the step is crossed on the last cycle counted: with 256 units left and a pitch of
// 96, 2 cycles cover only 192, so the answer is 3. The pitch must not be 0, which the callers
// check.
uint32_t cyclesUntil(uint32_t accumulator, uint32_t pitch) {
  const uint32_t left = stepBytes - (accumulator & (stepBytes - 1));
  return (left + pitch - 1) / pitch;
}

}  // namespace

void FdsSound::reset() { *this = FdsSound{}; }

void FdsSound::Envelope::step() {
  if (control & 0x80) return;
  if (control & 0x40) {
    if (gain < 32) ++gain;
  } else if (gain > 0) {
    --gain;
  }
}

bool FdsSound::envelopesRun() const { return !(waveControl_ & 0xC0) && envelopeSpeed_ != 0; }
bool FdsSound::waveRuns() const { return !(waveControl_ & 0x80) && !(masterControl_ & 0x80); }
bool FdsSound::modRuns() const { return !(modControl_ & 0x80) && modPitch_ != 0; }

// The wave's pitch bent by the modulator: the counter times the gain, with
// the hardware's own rounding, scales the pitch.
uint32_t FdsSound::pitch() const {
  if (modControl_ & 0x80) return wavePitch_;
  // For a counter of 10, a gain of 20 and a wave pitch of 400, the product 200 gives 12 with 8
  // left over, the rounding makes it 14, and 14 x 400 / 64 is 87.5, rounded to 88: the pitch is
  // 488.
  int32_t bend = modCounter_ * mod_.gain;
  const int32_t low = bend & 0x0F;
  bend >>= 4;
  if (low > 0 && (bend & 0x80) == 0) bend += modCounter_ < 0 ? -1 : 2;
  // Folds the bend into -64 to 191. At -64 it cancels the wave's pitch altogether, so pitch() can
  // return 0 for a nonzero wavePitch_.
  if (bend >= 192)
    bend -= 256;
  else if (bend < -64)
    bend += 256;
  bend *= wavePitch_;
  const int32_t rest = bend & 0x3F;
  bend >>= 6;
  if (rest >= 32) ++bend;
  return static_cast<uint32_t>(std::clamp<int32_t>(wavePitch_ + bend, 0, 0xFFFF));
}

uint32_t FdsSound::cyclesToNextEvent() const {
  uint32_t next = chipIdle;
  const uint32_t wavePitch = pitch();
  if (waveRuns() && wavePitch) next = std::min(next, cyclesUntil(waveAccumulator_, wavePitch));
  if (modRuns()) next = std::min(next, cyclesUntil(modAccumulator_, modPitch_));
  if (envelopesRun()) {
    if (!(volume_.control & 0x80)) next = std::min(next, volume_.timer);
    if (!(mod_.control & 0x80)) next = std::min(next, mod_.timer);
  }
  return next;
}

void FdsSound::advance(uint32_t cycles) {
  // The wave moves first because the cycles now passing ran at the old bend; the modulator's
  // counter and gain change only at their end.
  if (waveRuns()) {
    const uint32_t before = waveAccumulator_ >> 16;
    waveAccumulator_ = (waveAccumulator_ + pitch() * cycles) & (64 * stepBytes - 1);
    // A new turn of the wave takes up the volume of the moment.
    if ((waveAccumulator_ >> 16) != before && (waveAccumulator_ >> 16) == 0)
      latchedGain_ = std::min<uint8_t>(volume_.gain, 32);
  }
  if (modRuns()) {
    modAccumulator_ += modPitch_ * cycles;
    while (modAccumulator_ >= stepBytes) {
      modAccumulator_ -= stepBytes;
      const uint8_t step = modTable_[modPosition_];
      const int counter = step == modReset ? 0 : modCounter_ + modSteps[step];
      // Wraps in 7 signed bits: 62 + 4 gives 66, which becomes -62.
      modCounter_ = static_cast<int8_t>(((counter + 64) & 127) - 64);
      modPosition_ = (modPosition_ + 1) & 63;
    }
  }
  if (envelopesRun()) {
    for (Envelope* e : {&volume_, &mod_}) {
      if (e->control & 0x80) continue;
      e->timer -= std::min(e->timer, cycles);
      if (e->timer == 0) {
        e->step();
        e->timer = e->period(envelopeSpeed_);
      }
    }
  }
}

int32_t FdsSound::mix() const {
  if (masterControl_ & 0x80) return output_;  // the wave is being written: the output holds
  const uint8_t gain = waveRuns() ? latchedGain_ : std::min<uint8_t>(volume_.gain, 32);
  const int32_t sample = wave_[(waveAccumulator_ >> 16) & 63];
  return sample * gain * masterThirtieths[masterControl_ & 3] / 30;
}

void FdsSound::report(uint32_t cycle, LevelSink out) {
  const int32_t now = mix();
  if (now == output_) return;
  output_ = now;
  if (out) out(cycle, now);
}

void FdsSound::write(uint16_t address, uint8_t value, LevelSink out) {
  if (address >= 0x4040 && address < 0x4080) {
    if (masterControl_ & 0x80) wave_[address - 0x4040] = value & 0x3F;
    return;
  }
  switch (address) {
    case 0x4080:
    case 0x4084: {
      Envelope& e = address == 0x4080 ? volume_ : mod_;
      e.control = value;
      if (value & 0x80) e.gain = value & 0x3F;
      // The period reads the control just stored, so this comes after it. The reload keeps an
      // enabled envelope's timer above 0; at 0, run would stall on an event no cycles away.
      e.timer = e.period(envelopeSpeed_);
      break;
    }
    case 0x4082:
      wavePitch_ = static_cast<uint16_t>((wavePitch_ & 0xF00) | value);
      break;
    case 0x4083:
      wavePitch_ = static_cast<uint16_t>((wavePitch_ & 0xFF) | (value & 0x0F) << 8);
      waveControl_ = value & 0xC0;
      if (value & 0x80) {
        waveAccumulator_ = 0;
        // advance latches only on turns it completes itself, so a restart from here must take up
        // the gain too.
        latchedGain_ = std::min<uint8_t>(volume_.gain, 32);
      }
      break;
    case 0x4085:
      modCounter_ = static_cast<int8_t>(((value & 0x7F) ^ 0x40) - 0x40);
      break;
    case 0x4086:
      modPitch_ = static_cast<uint16_t>((modPitch_ & 0xF00) | value);
      break;
    case 0x4087:
      modPitch_ = static_cast<uint16_t>((modPitch_ & 0xFF) | (value & 0x0F) << 8);
      modControl_ = value & 0xC0;
      if (value & 0x80) modAccumulator_ = 0;
      break;
    case 0x4088:
      if (modControl_ & 0x80) {
        modTable_[modPosition_] = value & 7;
        // Each write fills two of the 64 places, so 32 writes fill the table and bring the
        // position back to where it began.
        modTable_[(modPosition_ + 1) & 63] = value & 7;
        modPosition_ = (modPosition_ + 2) & 63;
      }
      break;
    case 0x4089:
      masterControl_ = value & 0x83;
      break;
    case 0x408A:
      envelopeSpeed_ = value;
      break;
    default:
      return;
  }
  report(0, out);
}

int FdsSound::read(uint16_t address) const {
  if (address >= 0x4040 && address < 0x4080) return wave_[address - 0x4040];
  if (address == 0x4090) return volume_.gain;
  if (address == 0x4092) return mod_.gain;
  return -1;
}

void FdsSound::run(uint32_t cycles, LevelSink out) {
  uint32_t at = 0;
  while (at < cycles) {
    const uint32_t step = std::min(cyclesToNextEvent(), cycles - at);
    advance(step);
    at += step;
    report(at, out);
  }
}
