/*
 * Keeps a level and mute per channel, plus one hold and one fade shared by them all, and turns
 * them into a single multiplier per channel. Setters store the new state first and then call
 * applyMix, because the expansion voices read it back through channelFactor when they refresh.
 */
#include "apu/sound_mixer.h"

#include <algorithm>

#include "apu/apu.h"
#include "apu/expansion_sound.h"

namespace {

struct ChannelNames {
  const char* name;
  const char* caption;
};

// Indexed by SoundChannel's value, so the rows must keep the enum's order.
constexpr ChannelNames names[soundChannelCount] = {
    {"pulse1", "Pulse 1"}, {"pulse2", "Pulse 2"}, {"triangle", "Triangle"}, {"noise", "Noise"},
    {"dmc", "DMC"},        {"vrc6", "VRC6"},      {"vrc7", "VRC7"},         {"fds", "FDS"},
    {"mmc5", "MMC5"},      {"n163", "Namco 163"}, {"5b", "Sunsoft 5B"},
};

ChannelMix mixes[soundChannelCount];
bool held = false;
double fade = 1.0;

size_t indexOf(SoundChannel channel) { return static_cast<size_t>(channel); }

void applyMix() {
  apuSetVolume(1.0);
  refreshExpansionUnits();
}

}  // namespace

const char* soundChannelName(SoundChannel channel) { return names[indexOf(channel)].name; }

const char* soundChannelCaption(SoundChannel channel) { return names[indexOf(channel)].caption; }

// The match is exact and case-sensitive; an unknown name gives nullopt.
std::optional<SoundChannel> soundChannelNamed(std::string_view name) {
  for (int i = 0; i < soundChannelCount; ++i)
    if (name == names[i].name) return static_cast<SoundChannel>(i);
  return std::nullopt;
}

ChannelMix channelMix(SoundChannel channel) { return mixes[indexOf(channel)]; }

void setChannelMix(SoundChannel channel, ChannelMix mix) {
  // Clamped before the comparison, so 150 on an unmuted channel already at 100 changes nothing.
  mix.level = std::clamp(mix.level, 0, 100);
  if (mixes[indexOf(channel)] == mix) return;
  mixes[indexOf(channel)] = mix;
  applyMix();
}

// Ends a fade too, but a hold stays in force.
void resetSoundMixer() {
  std::fill(std::begin(mixes), std::end(mixes), ChannelMix{});
  fade = 1.0;
  applyMix();
}

void holdSoundMix(bool on) {
  if (held == on) return;
  held = on;
  applyMix();
}

void fadeSoundMix(double level) {
  level = std::clamp(level, 0.0, 1.0);
  if (fade == level) return;
  fade = level;
  applyMix();
}

// Level 50 at fade 0.5 gives 0.25.
double channelFactor(SoundChannel channel) {
  const ChannelMix& mix = mixes[indexOf(channel)];
  if (held || mix.muted) return 0.0;
  // 100 % unfaded multiplies by exactly 1: the default mix is the channels' own.
  return (mix.level == 100 ? 1.0 : mix.level / 100.0) * fade;
}
