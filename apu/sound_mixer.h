// The user's mix: a level (0-100 %) and a mute for each of the 2A03's five
// channels and for each cartridge sound chip, over the channels' own levels.
// At the defaults (every level 100 %, nothing muted) the mix is exactly the
// channels' own.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class SoundChannel : uint8_t {
  pulse1,
  pulse2,
  triangle,
  noise,
  dmc,
  vrc6,
  vrc7,
  fds,
  mmc5,
  n163,
  sunsoft5b,
};
constexpr int soundChannelCount = 11;
constexpr int firstSoundChip = static_cast<int>(SoundChannel::vrc6);

struct ChannelMix {
  int level = 100;  // percent
  bool muted = false;
  bool operator==(const ChannelMix&) const = default;
};

// "pulse1" ... "5b": the names the runner's --mute and the settings use.
const char* soundChannelName(SoundChannel channel);
// "Pulse 1" ... "Sunsoft 5B": as the mixer window shows them.
const char* soundChannelCaption(SoundChannel channel);
std::optional<SoundChannel> soundChannelNamed(std::string_view name);

ChannelMix channelMix(SoundChannel channel);
// Takes effect at once, for the sound from now on.
void setChannelMix(SoundChannel channel, ChannelMix mix);
// Every channel back to 100 %, none muted.
void resetSoundMixer();
// While held, every channel is silent whatever its mix (a paused song).
void holdSoundMix(bool held);
// Every channel at `level` (0-1) of its mix: a song fading out; 1 ends it.
void fadeSoundMix(double level);
// What the channel's own level is multiplied by: 0 when muted or held.
double channelFactor(SoundChannel channel);
