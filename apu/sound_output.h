// The sample stream played through the platform's sound device.
#pragma once

extern bool soundEnabled;

int initSound();
void closeSound();
void fillSoundBuffer();
void silenceSound();
void setSoundPlaying(bool on);
