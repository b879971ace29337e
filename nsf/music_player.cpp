#include "nsf/music_player.h"

#include <algorithm>

#include "apu/apu_channels.h"
#include "apu/sound_mixer.h"
#include "core/bus.h"
#include "core/machine_interface.h"
#include "core/machine_state.h"
#include "input/pads.h"
#include "mappers/board_state.h"
#include "nsf/music_board.h"
#include "nsf/music_screen.h"

namespace {

// The keys, by scan code.
constexpr int keyLeft = 0xCB;
constexpr int keyRight = 0xCD;
constexpr int keySpace = 0x39;
constexpr int keyHome = 0xC7;
constexpr int playerKeys[] = {keyLeft, keyRight, keySpace, keyHome};

struct Player {
  MusicSettings settings;
  bool loaded = false;
  MusicFile music;
  MusicStart start;
  // Frames of the song so far, and of the silence it ends with.
  int64_t frames = 0;
  int32_t silentFrames = 0;
  int32_t lastDac = 0;
  bool paused = false;
  std::vector<uint8_t> pausedState;
  bool takingPauseBack = false;
  bool keysDown[std::size(playerKeys)] = {};
};

Player player;

double framesPerSecond() { return tvSystem() == tvPal ? 50.0 : 60.0; }

// Whether the song makes a sound, whatever the mixer lets through: a 2A03
// channel that can be heard, a DMC sample or a change of the DMC's level
// (the samples games write to $4011 themselves), a chip whose output moved.
bool songSounds() {
  const ApuState& a = apuState;
  auto pulse = [](const PulseChannel& p) {
    return p.lengthCounter && p.volume && p.period >= 8 &&
           p.period + ((p.period >> p.sweepShift) ^ p.sweepNegate) < 0x800;
  };
  const bool triangle =
      a.triangle.lengthCounter && a.triangle.linearCounter && a.triangle.period >= 2;
  const bool noise = a.noise.lengthCounter && a.noise.volume;
  const bool dmc = !(a.dmc.silence && a.dmc.bufferEmpty) || a.dmc.dac != player.lastDac;
  player.lastDac = a.dmc.dac;
  const bool chips = musicChipsChanged();
  return pulse(a.pulse1) || pulse(a.pulse2) || triangle || noise || dmc || chips;
}

bool keyPressed(int index) {
  const bool down = keyDownAtLastPoll(playerKeys[index]);
  const bool pressed = down && !player.keysDown[index];
  player.keysDown[index] = down;
  return pressed;
}

void takeKeys() {
  const bool pressed[] = {keyPressed(0), keyPressed(1), keyPressed(2), keyPressed(3)};
  if (pressed[2]) setMusicPaused(!player.paused);
  if (pressed[0]) previousSong();
  if (pressed[1]) nextSong();
  if (pressed[3]) selectSong(player.start.song);
}

// The fade after the file's length of the song, 0 when it gives none.
int64_t fadeMilliseconds() {
  const size_t index = static_cast<size_t>(player.start.song - 1);
  return index < player.music.tracks.size() ? std::max(player.music.tracks[index].fadeMs, 0) : 0;
}

bool songIsOver() {
  const MusicSettings& s = player.settings;
  if (!s.advance) return false;
  const int64_t length = songLengthMilliseconds();
  if (length >= 0) return songMilliseconds() >= length + fadeMilliseconds();
  return s.silenceSeconds > 0 && player.silentFrames >= s.silenceSeconds * framesPerSecond();
}

// From the song's length on, its fade takes the sound down to nothing.
void fadeAtTheEnd() {
  const int64_t length = songLengthMilliseconds(), fade = fadeMilliseconds();
  const int64_t into = songMilliseconds() - length;
  const bool fading = player.settings.advance && length >= 0 && fade > 0 && into > 0;
  fadeSoundMix(fading ? 1.0 - double(into) / double(fade) : 1.0);
}

void describe(StateIo& io) {
  uint8_t song = static_cast<uint8_t>(player.start.song);
  io(song)(player.frames)(player.silentFrames);
  player.start.song = std::clamp<int>(song, 1, std::max(player.music.songCount, 1));
}

}  // namespace

MusicSettings& musicSettings() { return player.settings; }

bool musicLoaded() { return player.loaded; }

const MusicFile& loadedMusic() { return player.music; }

void startMusic(MusicFile music) {
  setMusicPaused(false);
  player.music = std::move(music);
  // A reset while paused (Hard Reset, a new song) plays on from it.
  player.start =
      MusicStart{&player.music, player.music.startingSong, [] { setMusicPaused(false); }};
  player.loaded = true;
  player.frames = 0;
  player.silentFrames = 0;
  useMusicBoard(&player.start);
  setPictureOverlay(drawMusicScreen);
}

void leaveMusic() {
  setMusicPaused(false);
  if (!player.loaded) return;
  player.loaded = false;
  fadeSoundMix(1.0);
  useMusicBoard(nullptr);
  setPictureOverlay(nullptr);
}

int currentSong() { return player.start.song; }

void selectSong(int song) {
  if (!player.loaded) return;
  setMusicPaused(false);
  const int count = player.music.songCount;
  player.start.song = ((song - 1) % count + count) % count + 1;
  player.frames = 0;
  player.silentFrames = 0;
  fadeSoundMix(1.0);
  hardReset();
}

namespace {

// The song `step` (1 or -1) from the current one: in the file's playlist when
// it has one (from a song not in it, its first or last), else by number.
int songBeside(int step) {
  const std::vector<int>& list = player.music.playlist;
  const int song = player.start.song;
  if (list.empty()) return song + step;
  const auto at = std::find(list.begin(), list.end(), song);
  const int count = static_cast<int>(list.size());
  if (at == list.end()) return step > 0 ? list.front() : list.back();
  return list[static_cast<size_t>((at - list.begin() + step + count) % count)];
}

}  // namespace

void nextSong() { selectSong(songBeside(1)); }

void previousSong() { selectSong(songBeside(-1)); }

bool musicPaused() { return player.paused; }

// A paused song stands at the state it was paused in: every frame after it
// is taken back, and the mix is held silent.
void setMusicPaused(bool paused) {
  if (paused == player.paused) return;
  if (paused && (!player.loaded || !machineHasImage())) return;
  player.paused = paused;
  if (paused) player.pausedState = machineState();
  holdSoundMix(paused);
}

int64_t songMilliseconds() {
  return static_cast<int64_t>(player.frames * 1000 / framesPerSecond());
}

int64_t songLengthMilliseconds() {
  const size_t index = static_cast<size_t>(player.start.song - 1);
  if (index < player.music.tracks.size() && player.music.tracks[index].lengthMs >= 0)
    return player.music.tracks[index].lengthMs;
  return player.settings.songSeconds > 0 ? int64_t{player.settings.songSeconds} * 1000 : -1;
}

void musicFrameEnded() {
  if (!player.loaded || !machineHasImage()) return;
  if (player.paused) {
    player.takingPauseBack = true;
    loadMachineState(player.pausedState);
    player.takingPauseBack = false;
  } else {
    ++player.frames;
    player.silentFrames = songSounds() ? 0 : player.silentFrames + 1;
  }
  takeKeys();
  if (player.paused) return;
  if (songIsOver()) nextSong();
  fadeAtTheEnd();
}

std::vector<uint8_t> saveMusicPlayer() {
  StateIo measure = StateIo::measuring();
  describe(measure);
  std::vector<uint8_t> bytes(measure.used());
  StateIo io = StateIo::saving(bytes.data(), bytes.size());
  describe(io);
  return bytes;
}

bool musicPlayerStateFits(const uint8_t*, size_t size) {
  StateIo measure = StateIo::measuring();
  describe(measure);
  return player.loaded && size == measure.used();
}

void loadMusicPlayer(const uint8_t* bytes, size_t size) {
  StateIo io = StateIo::loading(bytes, size);
  describe(io);
  // Another state than the paused one (a load, rewind) goes on playing from there.
  if (!player.takingPauseBack) setMusicPaused(false);
}
