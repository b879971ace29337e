// The music file loaded in place of a cartridge image, and its songs: which
// one plays, for how long, when the next one starts, pause. Changing the
// song powers the machine on again with it (a hard reset), as the file's
// driver expects every song to start from a clean machine.
#pragma once

#include <cstdint>
#include <vector>

#include "nsf/nsf_file.h"

struct MusicSettings {
  // A song moves on to the next: at its length when the file gives one,
  // else after `silenceSeconds` of silence (0: never) or `songSeconds` (0: never).
  bool advance = true;
  int silenceSeconds = 3;
  int songSeconds = 0;
};
MusicSettings& musicSettings();

bool musicLoaded();
const MusicFile& loadedMusic();
// From now on the machine plays `music` (at its starting song) at every power-on.
void startMusic(MusicFile music);
// The machine's next image is a cartridge again.
void leaveMusic();

int currentSong();  // 1 up
// Plays song `song` (1 up, wrapping round the file's songs) from its start.
void selectSong(int song);
// In the file's playlist when it has one, else by number.
void nextSong();
void previousSong();

bool musicPaused();
void setMusicPaused(bool paused);

// Time the song has played, in milliseconds.
int64_t songMilliseconds();
// The length the song moves on at (the file's, or the set one), or -1.
int64_t songLengthMilliseconds();

// At the end of every frame: the time, silence, the keys and the next song.
void musicFrameEnded();

// The player's part of a state.
std::vector<uint8_t> saveMusicPlayer();
bool musicPlayerStateFits(const uint8_t* bytes, size_t size);
void loadMusicPlayer(const uint8_t* bytes, size_t size);
