#include "apu/expansion_sound.h"

#include <cmath>

#include "apu/sample_buffer.h"

namespace {

constexpr int chipVoices = soundChannelCount - firstSoundChip;
// The voice of a board whose chip the mixer does not know.
constexpr int unnamedVoice = chipVoices;

// The synthesiser's kernel holds its weights as whole numbers scaled to one
// unit; scaled to a chip's small unit (a level of many fine steps) they would
// lose the precision that keeps folded-back tones out. So every voice shares
// one kernel scaled to a unit of 2^14 and weighs each step of its own exactly.
constexpr int32_t kernelShift = 14;

const StepSynth& preciseKernel() {
  static const StepSynth kernel = [] {
    StepSynth synth{12};
    synth.setVolumeUnit(std::ldexp(1.0, kernelShift - 16));
    return synth;
  }();
  return kernel;
}

// A step of `step` buffer units at CPU time `time`, its shares rounded each
// and the rounding put back into the centre, so that every step is whole.
void addStep(int32_t time, int32_t step, SampleBuffer& buffer) {
  constexpr int32_t width = 12;
  const StepSynth& kernel = preciseKernel();
  const uint32_t r = static_cast<uint32_t>(time) * buffer.factor + buffer.offset;
  const uint32_t s = (r >> 16) & ~1u;
  if (s >= static_cast<uint32_t>(buffer.capacity)) return;
  const uint16_t* row = kernel.phaseTable[(r >> 11) & 63];
  uint16_t* out = buffer.samples.get() + s + 12 - width / 2;
  int32_t placed = 0;
  for (int32_t t = 0; t < width; ++t) {
    const int32_t share =
        ((int32_t{row[t]} - kernel.unit) * step + (1 << (kernelShift - 1))) >> kernelShift;
    out[t] = static_cast<uint16_t>(out[t] + share);
    placed += share;
  }
  out[width / 2 - 1] = static_cast<uint16_t>(out[width / 2 - 1] + (step - placed));
}

struct Voice {
  double unit = 0;
  // One level step in the buffer's units with the mixer's factor, in 16.16.
  int64_t bufferUnit = 0;
  int32_t level = 0;
  int32_t placed = 0;  // the level in the buffer's units, as the steps so far left it
  bool audible = false;

  int32_t inBuffer(int32_t value) const {
    return static_cast<int32_t>((value * bufferUnit + 0x8000) >> 16);
  }
  void apply(std::optional<SoundChannel> chip) {
    bufferUnit = std::llround(unit * (chip ? channelFactor(*chip) : 1.0) * 65536.0 * 65536.0);
    audible = bufferUnit > 0;
    placed = inBuffer(level);
  }
  void change(int32_t time, int32_t now) {
    if (now == level) return;
    level = now;
    const int32_t target = inBuffer(now);
    const int32_t step = target - placed;
    placed = target;
    if (audible && step && sampleBuffer.capacity) addStep(time, step, sampleBuffer);
  }
};

Voice voices[chipVoices + 1];
int boardVoice = unnamedVoice;

int voiceOf(SoundChannel chip) {
  const int index = static_cast<int>(chip) - firstSoundChip;
  return index >= 0 && index < chipVoices ? index : unnamedVoice;
}

void apply(int voice) {
  voices[voice].apply(voice < chipVoices
                          ? std::optional(static_cast<SoundChannel>(firstSoundChip + voice))
                          : std::nullopt);
}

}  // namespace

void setExpansionUnit(double unit, std::optional<SoundChannel> chip) {
  for (int i = 0; i <= chipVoices; ++i) {
    voices[i].unit = 0;
    apply(i);
  }
  boardVoice = chip ? voiceOf(*chip) : unnamedVoice;
  voices[boardVoice].unit = unit;
  apply(boardVoice);
}

void expansionLevel(int32_t time, int32_t level) { voices[boardVoice].change(time, level); }

int32_t expansionLevelNow() { return voices[boardVoice].level; }

void setChipUnit(SoundChannel chip, double unit) {
  const int voice = voiceOf(chip);
  voices[voice].unit = unit;
  apply(voice);
}

void chipLevel(SoundChannel chip, int32_t time, int32_t level) {
  voices[voiceOf(chip)].change(time, level);
}

int32_t chipLevelNow(SoundChannel chip) { return voices[voiceOf(chip)].level; }

void resetExpansionSound() {
  for (Voice& voice : voices) voice.level = voice.placed = 0;
}

void refreshExpansionUnits() {
  for (int i = 0; i <= chipVoices; ++i) apply(i);
}
