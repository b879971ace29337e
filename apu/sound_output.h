// The sample stream played through the platform's sound device.
#pragma once

#include <cstdint>

extern bool soundEnabled;

int initSound();
void closeSound();
void fillSoundBuffer();
void silenceSound();
void setSoundPlaying(bool on);
// Byte offset in the sound ring where the next frame's samples go.
uint32_t soundWritePosition();
