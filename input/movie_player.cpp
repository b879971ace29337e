/*
 * Plays a PadMovie by observing frames. startMoviePlayback fills the single playback record and
 * registers playFrame, which at the start of a frame applies the movie's resets and pads and moves
 * next on, until the frames run out and finish stops it. A nonzero observer is the mark that a
 * movie is playing, and stopping clears the whole record.
 */
#include "input/movie_player.h"

#include "cart/image.h"
#include "core/bus.h"
#include "core/front_end.h"
#include "core/machine_observers.h"
#include "input/fm2_file.h"
#include "input/pads.h"

namespace {

constexpr int noticeEvery = 60;

struct Playback {
  PadMovie movie;
  std::string name;
  size_t next = 0;  // the movie frame the next frame plays
  int observer = 0;
};

Playback playback;

void tellPosition() {
  showNotice("Movie " + playback.name + ": frame " + std::to_string(playback.next) + " of " +
             std::to_string(playback.movie.frames.size()));
}

void finish() {
  // The length is read first because stopMoviePlayback empties the record.
  const size_t length = playback.movie.frames.size();
  stopMoviePlayback();
  showNotice("Movie ended after " + std::to_string(length) + " frames");
}

// Before each frame's first cycle: the resets made before it, then its pads.
void playFrame(void*, FrameEvent event) {
  if (event != FrameEvent::starting) return;
  // The end is noticed at the start of the frame after the last one, so the last movie frame is
  // played in full.
  if (playback.next >= playback.movie.frames.size()) return finish();
  const MovieFrame& frame = playback.movie.frames[playback.next];
  if (frame.commands & moviePower) hardReset();
  if (frame.commands & movieSoftReset) softReset();
  // PadBits has a 0 for a held button: held 0x81 becomes 0x7E, and no button gives 0xFF.
  for (int pad = 0; pad < 2; ++pad) PadBits[pad] = static_cast<uint16_t>(~frame.held[pad] & 0xFF);
  ++playback.next;
  if (playback.next % noticeEvery == 0) tellPosition();
}

}  // namespace

std::string loadedImageChecksum() {
  // A missing ROM counts as zero bytes, so an image without CHR ROM is known by its PRG alone.
  return fm2Checksum(imageInfo.prgRom, imageInfo.prgRom ? imageInfo.prgBytes : 0, imageInfo.chrRom,
                     imageInfo.chrRom ? imageInfo.chrBytes : 0);
}

void startMoviePlayback(PadMovie movie, const std::string& name) {
  // Removes the observer of an earlier movie; otherwise playFrame would run twice a frame and skip
  // through the new one.
  stopMoviePlayback();
  const std::string ours = loadedImageChecksum();
  if (!movie.romChecksum.empty() && movie.romChecksum != ours)
    showBox("The movie " + name + " was made from another ROM (checksum " + movie.romChecksum +
            ", this image's is " + ours + "). It plays on, but may not go as it went.");
  playback.movie = std::move(movie);
  playback.name = name;
  playback.next = 0;
  playback.observer = addFrameObserver(playFrame, nullptr);
  tellPosition();
}

void stopMoviePlayback() {
  if (playback.observer) removeFrameObserver(playback.observer);
  playback = Playback{};
}

void stopMoviePlaybackSaying(const std::string& cause) {
  if (!moviePlaying()) return;
  // The text is built before the stop, which clears the name and the position.
  const std::string where = "movie " + playback.name + " stopped at frame " +
                            std::to_string(playback.next) + " of " +
                            std::to_string(playback.movie.frames.size());
  stopMoviePlayback();
  showNotice(cause + ": " + where);
}

bool moviePlaying() { return playback.observer != 0; }

long long movieFramesPlayed() { return static_cast<long long>(playback.next); }
