/*
 * Moves the channel mix and the music player's settings between the running program and the
 * settings store. Loading checks each text and falls back to the default when it is missing or
 * unusable; keeping writes only what differs from the default. Both directions therefore have to
 * use the same names and defaults, or an unset value would come back changed.
 */
#include "app/mixer_settings.h"

#include <charconv>
#include <string>

#include "apu/sound_mixer.h"
#include "nsf/music_player.h"
#include "platform/platform.h"

namespace {

std::string key(const char* group, const std::string& name) {
  return std::string(group) + "/" + name;
}

int number(const std::string& setting, int low, int high, int fallback) {
  const std::string text = platform().setting(setting);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be a number: "80" is taken, "80%" stops short of the end and gives the
  // fallback. A value out of range is replaced by the fallback too, not clamped, so a level of 101
  // becomes 100.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return fallback;
  return value < low || value > high ? fallback : value;
}

bool flag(const std::string& setting, bool fallback) {
  const std::string text = platform().setting(setting);
  // Any text other than "true" counts as false, even where the fallback is true.
  return text.empty() ? fallback : text == "true";
}

// Written only when it is not the default; the default unsets it.
void keep(const std::string& setting, const std::string& value, const std::string& fallback) {
  platform().setSetting(setting, value == fallback ? "" : value);
}

void keep(const std::string& setting, bool value, bool fallback) {
  // The std::string around the value picks the text overload. A bare literal would rather convert
  // to bool, and this function would call itself without end.
  keep(setting, std::string(value ? "true" : "false"), fallback ? "true" : "false");
}

void keep(const std::string& setting, int value, int fallback) {
  keep(setting, std::to_string(value), std::to_string(fallback));
}

}  // namespace

void loadMixerSettings() {
  for (int i = 0; i < soundChannelCount; ++i) {
    const auto channel = static_cast<SoundChannel>(i);
    const std::string name = soundChannelName(channel);
    // The defaults 100 and false are repeated in keepMixerSettings and must stay equal there.
    setChannelMix(channel, ChannelMix{number(key("Sound", name + "Level"), 0, 100, 100),
                                      flag(key("Sound", name + "Mute"), false)});
  }
  const MusicSettings defaults;
  MusicSettings& music = musicSettings();
  music.advance = flag("Music/Advance", defaults.advance);
  music.silenceSeconds = number("Music/SilenceSeconds", 0, 3600, defaults.silenceSeconds);
  music.songSeconds = number("Music/SongSeconds", 0, 86400, defaults.songSeconds);
}

void keepMixerSettings() {
  for (int i = 0; i < soundChannelCount; ++i) {
    const auto channel = static_cast<SoundChannel>(i);
    const std::string name = soundChannelName(channel);
    const ChannelMix mix = channelMix(channel);
    keep(key("Sound", name + "Level"), mix.level, 100);
    keep(key("Sound", name + "Mute"), mix.muted, false);
  }
  const MusicSettings defaults;
  const MusicSettings& music = musicSettings();
  keep("Music/Advance", music.advance, defaults.advance);
  keep("Music/SilenceSeconds", music.silenceSeconds, defaults.silenceSeconds);
  keep("Music/SongSeconds", music.songSeconds, defaults.songSeconds);
}
