#include "apu/expansion_sound.h"

#include "apu/sample_buffer.h"

namespace {

constexpr int chipVoices = soundChannelCount - firstSoundChip;
// The voice of a board whose chip the mixer does not know.
constexpr int unnamedVoice = chipVoices;

struct Voice {
  StepSynth synth{12};
  double unit = 0;
  int32_t level = 0;
  bool audible = false;

  void apply(std::optional<SoundChannel> chip) {
    const double scaled = unit * (chip ? channelFactor(*chip) : 1.0);
    audible = scaled > 0;
    if (audible) synth.setVolumeUnit(scaled);
  }
  void change(int32_t time, int32_t now) {
    const int32_t delta = now - level;
    if (delta == 0) return;
    level = now;
    if (audible && sampleBuffer.capacity) synth.addDelta(time, delta, sampleBuffer);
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
  for (Voice& voice : voices) voice.level = 0;
}

void refreshExpansionUnits() {
  for (int i = 0; i <= chipVoices; ++i) apply(i);
}
