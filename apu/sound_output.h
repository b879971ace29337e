// The sample stream played through the platform's sound device.
#pragma once

#include <cstdint>

extern bool soundEnabled;

int initSound();
void closeSound();
void fillSoundBuffer();
void silenceSound();
// While muted, frames make their samples as usual and they are dropped;
// muting fades out what is queued, and the sound resumes with the next frame
// after unmuting.
void muteSound(bool on);
void setSoundPlaying(bool on);
// Byte offset in the sound ring where the next frame's samples go.
uint32_t soundWritePosition();
