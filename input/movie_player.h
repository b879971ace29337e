// A movie playing: from the frame after a power-on, every frame takes its
// pads from the movie (the keyboard and controllers are not heard) and the
// resets it made; a notice tells the frame now and then. At its end the pads
// are the player's again.
#pragma once

#include <string>

#include "input/pad_movie.h"

// Plays from the next frame on; the caller has just powered the machine on.
// A movie made from another ROM (by its checksum) is warned of and plays on.
void startMoviePlayback(PadMovie movie, const std::string& name);
// The loaded image's checksum as FM2 gives it: the MD5 of its PRG and CHR ROM.
std::string loadedImageChecksum();
void stopMoviePlayback();
// Stops a movie that plays with a notice saying why and where: "State 3
// loaded: movie run.fm2 stopped at frame 120 of 160".
void stopMoviePlaybackSaying(const std::string& cause);
bool moviePlaying();
// The frames played so far.
long long movieFramesPlayed();
