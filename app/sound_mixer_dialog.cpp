/*
 * Lays out the sound window and connects it to the mixer, the platform's volume and the music
 * settings. The window keeps no values of its own: show fills the controls from those three
 * places, and command writes each change straight back. Text edits report while the user types, so
 * a half-typed or out-of-range number is ignored until it becomes valid. Closing only hides the
 * window, and it is filled again when shown.
 */
#include "app/sound_mixer_dialog.h"

#include <charconv>
#include <string>

#include "apu/sound_mixer.h"
#include "nsf/music_player.h"

namespace {

using namespace soundMixerDialog;

constexpr int rowHeight = 14;
constexpr int firstRow = 24;
constexpr int silenceSeconds = 3;

SoundChannel channelAt(int i) { return static_cast<SoundChannel>(i); }

// The whole text as a whole number within [low, high].
bool numberIn(const std::string& text, int low, int high, int& out) {
  // For 0 to 100, "75" is accepted, while "", "75%" and "101" are refused. A refused number may
  // already be stored in out, as 101 is, so callers pass a local variable and copy it only on
  // success.
  const char* end = text.data() + text.size();
  auto [last, problem] = std::from_chars(text.data(), end, out);
  return !text.empty() && problem == std::errc() && last == end && out >= low && out <= high;
}

void show(Dialog& dialog) {
  for (int i = 0; i < soundChannelCount; ++i) {
    const ChannelMix mix = channelMix(channelAt(i));
    dialog.setText(levelEdit(i), std::to_string(mix.level));
    dialog.setChecked(muteBox(i), mix.muted);
  }
  dialog.setText(masterEdit, std::to_string(platform().soundVolume()));
  const MusicSettings& music = musicSettings();
  dialog.setChecked(advanceBox, music.advance);
  // The box tells only whether the silence limit is on; the number of seconds is not shown.
  dialog.setChecked(silenceBox, music.silenceSeconds > 0);
  dialog.setText(songSecondsEdit, std::to_string(music.songSeconds));
}

// A channel's row as the user left it; a level that is not a number yet
// leaves the level as it was.
void takeChannel(Dialog& dialog, int i) {
  ChannelMix mix = channelMix(channelAt(i));
  int level;
  if (numberIn(dialog.text(levelEdit(i)), 0, 100, level)) mix.level = level;
  mix.muted = dialog.checked(muteBox(i));
  setChannelMix(channelAt(i), mix);
}

void takeMusicSettings(Dialog& dialog) {
  MusicSettings& music = musicSettings();
  music.advance = dialog.checked(advanceBox);
  // The box stands for two values, 3 s when checked and 0 when not.
  music.silenceSeconds = dialog.checked(silenceBox) ? silenceSeconds : 0;
  int seconds;
  // Up to 86400 s, which is one day; text outside the range leaves the former limit.
  if (numberIn(dialog.text(songSecondsEdit), 0, 86400, seconds)) music.songSeconds = seconds;
}

void command(Dialog& dialog, const DialogEvent& event) {
  const int control = event.control;
  if (control == closeButton) return dialog.hide();
  if (control == defaultsButton) {
    // Sets all three stores back, then refills the controls from them, so the window shows the
    // values really in force.
    resetSoundMixer();
    platform().setSoundVolume(100);
    musicSettings() = MusicSettings{};
    return show(dialog);
  }
  if (control == masterEdit) {
    int volume;
    if (numberIn(dialog.text(masterEdit), 0, 100, volume)) platform().setSoundVolume(volume);
    return;
  }
  if (control == advanceBox || control == silenceBox || control == songSecondsEdit)
    return takeMusicSettings(dialog);
  // Two ids belong to a channel: 1110 and 1111 give 0, 1112 and 1113 give 1. The lower bound must
  // be tested on the id itself, because division rounds toward zero and 1109 would also give
  // channel 0.
  const int channel = (control - firstLevelEdit) / 2;
  if (control >= firstLevelEdit && channel < soundChannelCount) takeChannel(dialog, channel);
}

ControlTemplate notifyingEdit(int id, int x, int y) {
  ControlTemplate edit{id, ControlKind::edit, "", x, y, 28, 12};
  // Without this flag, typing would not reach command() as it happens.
  edit.notifiesTextChanges = true;
  return edit;
}

}  // namespace

DialogTemplate soundMixerTemplate() {
  using enum ControlKind;
  DialogTemplate form;
  form.number = 150;
  form.caption = "Sound";
  form.width = 220;
  // Leaves room for the channel rows and one more for the master volume. Five channels, for
  // example, would put it at 24 + 6 * 14 + 10 = 118 and make the form 190 high.
  const int musicTop = firstRow + (soundChannelCount + 1) * rowHeight + 10;
  form.height = musicTop + 72;
  form.controls = {
      {-1, groupBox, "Mixer", 7, 4, 206, musicTop - 8},
      {-2, label, "Level (%)", 82, 12, 50, 9},
  };
  for (int i = 0; i < soundChannelCount; ++i) {
    const int y = firstRow + i * rowHeight;
    // Labels and group boxes have negative ids, which match no branch in command(). Those of the
    // channels count down from -10, clear of the fixed -1 to -5.
    form.controls.push_back({-10 - i, label, soundChannelCaption(channelAt(i)), 15, y + 2, 64, 9});
    form.controls.push_back(notifyingEdit(levelEdit(i), 82, y));
    form.controls.push_back({muteBox(i), checkBox, "Mute", 122, y + 1, 40, 10});
  }
  const int masterY = firstRow + soundChannelCount * rowHeight + 2;
  form.controls.push_back({-3, label, "Master volume", 15, masterY + 2, 64, 9});
  form.controls.push_back(notifyingEdit(masterEdit, 82, masterY));
  form.controls.push_back({-4, groupBox, "Music files", 7, musicTop, 206, 48});
  form.controls.push_back(
      {advanceBox, checkBox, "Go on to the next song at a song's end", 15, musicTop + 12, 190, 10});
  form.controls.push_back(
      {silenceBox, checkBox, "A song ends after 3 s of silence", 15, musicTop + 24, 190, 10});
  form.controls.push_back({-5, label, "or after (s, 0 for never):", 15, musicTop + 37, 100, 9});
  form.controls.push_back(notifyingEdit(songSecondsEdit, 118, musicTop + 35));
  form.controls.push_back({defaultsButton, button, "Defaults", 109, form.height - 20, 50, 14});
  form.controls.push_back({closeButton, defaultButton, "Close", 163, form.height - 20, 50, 14});
  return form;
}

void soundMixerProc(Dialog& dialog, const DialogEvent& event) {
  switch (event.kind) {
    case DialogEventKind::shown:
      show(dialog);
      break;
    case DialogEventKind::command:
      command(dialog, event);
      break;
    case DialogEventKind::close:
      dialog.hide();
      break;
    default:
      break;
  }
}
