#include "apu/chips/vrc7_sound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace {

// The chip's built-in instruments 1-15, eight bytes each as registers $00-$07.
constexpr uint8_t builtIn[15][8] = {
    {0x03, 0x21, 0x05, 0x06, 0xE8, 0x81, 0x42, 0x27},
    {0x13, 0x41, 0x14, 0x0D, 0xD8, 0xF6, 0x23, 0x12},
    {0x11, 0x11, 0x08, 0x08, 0xFA, 0xB2, 0x20, 0x12},
    {0x31, 0x61, 0x0C, 0x07, 0xA8, 0x64, 0x61, 0x27},
    {0x32, 0x21, 0x1E, 0x06, 0xE1, 0x76, 0x01, 0x28},
    {0x02, 0x01, 0x06, 0x00, 0xA3, 0xE2, 0xF4, 0xF4},
    {0x21, 0x61, 0x1D, 0x07, 0x82, 0x81, 0x11, 0x07},
    {0x23, 0x21, 0x22, 0x17, 0xA2, 0x72, 0x01, 0x17},
    {0x35, 0x11, 0x25, 0x00, 0x40, 0x73, 0x72, 0x01},
    {0xB5, 0x01, 0x0F, 0x0F, 0xA8, 0xA5, 0x51, 0x02},
    {0x17, 0xC1, 0x24, 0x07, 0xF8, 0xF8, 0x22, 0x12},
    {0x71, 0x23, 0x11, 0x06, 0x65, 0x74, 0x18, 0x16},
    {0x01, 0x02, 0xD3, 0x05, 0xC9, 0x95, 0x03, 0x02},
    {0x61, 0x63, 0x0C, 0x00, 0x94, 0xC0, 0x33, 0xF6},
    {0x21, 0x72, 0x0D, 0x00, 0xC1, 0xD5, 0x56, 0x06},
};

// Multipliers, doubled (0 is a half).
constexpr uint8_t multipliers[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
// Key scale levels by the frequency number's top four bits, in 0.75 dB.
constexpr int32_t keyScaleBase[16] = {0,  24, 32, 37, 40, 43, 45, 47,
                                      48, 50, 51, 52, 53, 54, 55, 56};

enum Stage : uint8_t { released, attack, decay, sustain };
constexpr int32_t silent = 127 << 8;
// One step of the envelope (0.375 dB) in the log-sine's units (256 an octave).
constexpr int32_t logPerStep = 16;

struct Tables {
  std::array<uint16_t, 256> logSine{};    // -log2(sin) x 256, a quarter wave
  std::array<uint16_t, 256> exponent{};   // (2^(i/256) - 1) x 1024
  std::array<int32_t, 64> decayStep{};    // envelope steps a sample, x 256
  std::array<int32_t, 64> attackShare{};  // of the distance to 0 a sample, x 65536
};

// Vibrato: the chip adds to the doubled frequency number an offset of its
// top three bits, stepping through eight values, one every 1024 samples
// (about 6.1 Hz): at most 14 cents up and down.
constexpr uint32_t vibratoShift = 10;
uint32_t vibratoIncrement(const Vrc7Sound::Channel& c, unsigned doubledMultiplier, unsigned step) {
  const int32_t top = c.number >> 6;
  constexpr int8_t shape[8] = {0, 1, 2, 1, 0, -1, -2, -1};  // in halves of `top`
  const int32_t offset = shape[step] * top / 2;
  const auto doubled = static_cast<uint32_t>(2 * c.number + offset);
  return (doubled << c.octave) * doubledMultiplier >> 2;
}

// Tremolo: a triangle of thirteen envelope steps (4.875 dB) down and back,
// one position of 210 every 64 samples (about 3.7 Hz).
constexpr uint32_t tremoloShift = 6;
constexpr uint32_t tremoloPositions = 210;
int32_t tremoloSteps(uint32_t position) {
  return static_cast<int32_t>(position < tremoloPositions / 2 ? position
                                                              : tremoloPositions - 1 - position) >>
         3;
}
// Both counters come round together after this many samples.
constexpr uint32_t lfoPeriod = std::lcm(8u << vibratoShift, tremoloPositions << tremoloShift);

const Tables tables = [] {
  Tables t;
  const double pi = 3.14159265358979323846;
  const double rate = 3579545.0 / 72;
  for (int i = 0; i < 256; ++i) {
    t.logSine[i] =
        static_cast<uint16_t>(std::lround(-std::log2(std::sin((i + 0.5) * pi / 512)) * 256));
    t.exponent[i] = static_cast<uint16_t>(std::lround((std::pow(2.0, i / 256.0) - 1) * 1024));
  }
  // 127 steps (47.6 dB) take 1.2 ms at the fastest decay rate, twice as long
  // every four rates slower.
  for (int r = 0; r < 64; ++r) {
    const double seconds = 0.0012 * std::pow(2.0, (60 - std::min(r, 60)) / 4.0);
    t.decayStep[r] = r < 4 ? 0 : static_cast<int32_t>(127 * 256 / (seconds * rate));
    const double attackSeconds = 0.0002 * std::pow(2.0, (56 - std::min(r, 56)) / 4.0);
    t.attackShare[r] =
        r < 4     ? 0
        : r >= 60 ? 65536
                  : static_cast<int32_t>(65536 * (1 - std::exp(-5.0 / (attackSeconds * rate))));
  }
  return t;
}();

// The sine at a 10-bit index, attenuated by `attenuation` log units: a
// signed level of 12 bits.
int32_t sineLevel(uint32_t index, int32_t attenuation, bool rectified) {
  index &= 1023;
  const bool negative = index & 512;
  if (negative && rectified) return 0;
  const uint32_t quarter = (index & 256) ? 255 - (index & 255) : index & 255;
  const int32_t total = tables.logSine[quarter] + attenuation;
  if (total >= 12 * 256) return 0;
  const int32_t magnitude = ((tables.exponent[(total & 0xFF) ^ 0xFF] + 1024) << 1) >> (total >> 8);
  return negative ? -magnitude : magnitude;
}

// The effective rate of an envelope stage: rate x 4 plus the key scale.
int32_t effectiveRate(unsigned rate, const Vrc7Sound::Channel& c, bool keyScaleRate) {
  if (rate == 0) return 0;
  const unsigned keyCode = c.octave << 1 | (c.number >> 8);
  return std::min<int32_t>(63, rate * 4 + (keyScaleRate ? keyCode : keyCode >> 2));
}

}  // namespace

void Vrc7Sound::reset() { *this = Vrc7Sound{}; }

const uint8_t* Vrc7Sound::patch(const Channel& c) const {
  return c.instrument == 0 ? custom_ : builtIn[c.instrument - 1];
}

void Vrc7Sound::keyChanged(Channel& c, bool on) {
  if (on) {
    c.modulator.stage = c.carrier.stage = attack;
    c.modulator.phase = c.carrier.phase = 0;
  } else {
    c.modulator.stage = c.carrier.stage = released;
  }
}

void Vrc7Sound::write(uint8_t chipRegister, uint8_t value) {
  chipRegister &= 0x3F;
  registers_[chipRegister] = value;
  if (chipRegister < 8) {
    custom_[chipRegister] = value;
    for (Channel& c : channels_)
      if (c.instrument == 0) c.stale = true;
    return;
  }
  const unsigned index = chipRegister & 0x0F;
  if (index > 5) return;
  Channel& c = channels_[index];
  c.stale = true;
  switch (chipRegister >> 4) {
    case 1:
      c.number = static_cast<uint16_t>((c.number & 0x100) | value);
      break;
    case 2: {
      c.number = static_cast<uint16_t>((c.number & 0xFF) | (value & 1) << 8);
      c.octave = (value >> 1) & 7;
      c.sustain = value & 0x20;
      const bool on = value & 0x10;
      if (on != c.keyOn) keyChanged(c, on);
      c.keyOn = on;
      break;
    }
    case 3:
      c.instrument = value >> 4;
      c.volume = value & 0x0F;
      break;
    default:
      break;
  }
}

namespace {

// One operator's envelope a sample on.
void stepEnvelope(Vrc7Sound::Operator& op, const Vrc7Sound::OperatorSetup& setup) {
  switch (op.stage) {
    case attack:
      op.attenuation -= static_cast<int32_t>((int64_t{op.attenuation} * setup.attackShare) >> 16) +
                        (setup.attackShare ? 1 : 0);
      if (op.attenuation <= 0) {
        op.attenuation = 0;
        op.stage = decay;
      }
      return;
    case decay:
      op.attenuation += setup.decayStep;
      if (op.attenuation >= setup.sustainLevel) {
        op.attenuation = setup.sustainLevel;
        op.stage = sustain;
      }
      return;
    case sustain:
      op.attenuation = std::min(op.attenuation + setup.sustainStep, silent);
      return;
    default:
      op.attenuation = std::min(op.attenuation + setup.releaseStep, silent);
      return;
  }
}

}  // namespace

// A sustained instrument holds its sustain level while the key is down; the
// others fall away at their release rate. Released, the channel's sustain
// bit gives rate 5, else a sustained instrument its release rate and the
// others rate 7.
void Vrc7Sound::setUp(Channel& c) const {
  const uint8_t* p = patch(c);
  const int32_t keyScale = std::max<int32_t>(0, keyScaleBase[c.number >> 5] - 8 * (7 - c.octave));
  for (unsigned which = 0; which < 2; ++which) {
    const uint8_t flags = p[which];
    const bool keyScaleRate = flags & 0x10;
    const bool sustained = flags & 0x20;
    const unsigned releaseRate = p[6 + which] & 0x0F;
    OperatorSetup& s = c.setup[which];
    for (unsigned step = 0; step < 8; ++step)
      s.increment[step] = vibratoIncrement(c, multipliers[flags & 0x0F], flags & 0x40 ? step : 0);
    s.attackShare = tables.attackShare[effectiveRate(p[4 + which] >> 4, c, keyScaleRate)];
    s.decayStep = tables.decayStep[effectiveRate(p[4 + which] & 0x0F, c, keyScaleRate)];
    s.sustainStep = sustained ? 0 : tables.decayStep[effectiveRate(releaseRate, c, keyScaleRate)];
    const unsigned afterKey = c.sustain ? 5 : (sustained ? releaseRate : 7);
    s.releaseStep = tables.decayStep[effectiveRate(afterKey, c, keyScaleRate)];
    s.sustainLevel = (p[6 + which] >> 4) * 8 << 8;
    const unsigned ksl = p[2 + which] >> 6;
    s.attenuation = which ? c.volume * 128 : (p[2] & 0x3F) * 32;
    if (ksl) s.attenuation += (keyScale * 32) >> (3 - ksl);
    s.tremolo = flags & 0x80;
    s.rectified = p[3] & (which ? 0x10 : 0x08);
  }
  c.feedback = p[3] & 7;
  c.stale = false;
}

int32_t Vrc7Sound::channelSample(Channel& c, unsigned vibratoStep, int32_t tremolo) {
  if (c.carrier.stage == released && c.carrier.attenuation >= silent) return 0;
  if (c.stale) setUp(c);
  int32_t levels[2];
  for (unsigned which = 0; which < 2; ++which) {
    Operator& op = which ? c.carrier : c.modulator;
    const OperatorSetup& s = c.setup[which];
    op.phase = (op.phase + s.increment[vibratoStep]) & 0x7FFFF;
    stepEnvelope(op, s);
    levels[which] = (op.attenuation >> 8) * logPerStep + s.attenuation + (s.tremolo ? tremolo : 0);
  }
  Operator& m = c.modulator;
  const int32_t self = c.feedback ? (m.output + m.previous) >> (9 - c.feedback) : 0;
  const int32_t modulatorLevel = sineLevel((m.phase >> 9) + self, levels[0], c.setup[0].rectified);
  m.previous = m.output;
  m.output = modulatorLevel;
  Operator& k = c.carrier;
  k.output = sineLevel((k.phase >> 9) + (modulatorLevel >> 1), levels[1], c.setup[1].rectified);
  return k.output;
}

int32_t Vrc7Sound::sample() {
  if (++lfoStep_ >= lfoPeriod) lfoStep_ = 0;
  const unsigned vibratoStep = lfoStep_ >> vibratoShift & 7;
  const int32_t tremolo = tremoloSteps((lfoStep_ >> tremoloShift) % tremoloPositions) * logPerStep;
  int32_t sum = 0;
  for (Channel& c : channels_) sum += channelSample(c, vibratoStep, tremolo);
  return sum >> 3;
}

void Vrc7Sound::run(uint32_t cycles, LevelSink out) {
  uint32_t at = 0;
  while (cycles - at >= countdown_) {
    at += countdown_;
    countdown_ = cyclesPerSample;
    const int32_t now = sample();
    output_.report(now, at, out);
  }
  countdown_ -= cycles - at;
}
