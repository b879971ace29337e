// The mixer and the music player's settings in orvandine.ini: [Sound]
// CHANNELLevel and CHANNELMute (by the runner's channel names), beside the
// master Volume, and [Music] Advance, SilenceSeconds and SongSeconds. A
// setting at its default is not written.
#pragma once

void loadMixerSettings();
void keepMixerSettings();
