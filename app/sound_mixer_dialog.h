// The "Sound" tool window (Options > Sound...): a level (0-100 %) and a mute
// for each of the 2A03's channels and each cartridge sound chip, the master
// volume, and how a music file moves from one song to the next. Every
// change takes effect at once.
#pragma once

#include "platform/platform.h"

namespace soundMixerDialog {
enum Control {
  closeButton = 1,
  defaultsButton = 1100,
  masterEdit = 1101,
  advanceBox = 1102,
  silenceBox = 1103,
  songSecondsEdit = 1104,
  firstLevelEdit = 1110,  // then the mute box: two ids a channel
};
constexpr int levelEdit(int channel) { return firstLevelEdit + 2 * channel; }
constexpr int muteBox(int channel) { return firstLevelEdit + 2 * channel + 1; }
}  // namespace soundMixerDialog

DialogTemplate soundMixerTemplate();
void soundMixerProc(Dialog& dialog, const DialogEvent& event);
