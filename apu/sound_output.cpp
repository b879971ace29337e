// Placeholder until sound output lands.
#include "apu/sound_output.h"
bool soundEnabled = true;
int initSound() { return 0; }
void closeSound() {}
void fillSoundBuffer() {}
void silenceSound() {}
void setSoundPlaying(bool) {}
