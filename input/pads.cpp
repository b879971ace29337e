// Placeholder until the pads land.
#include "input/pads.h"
uint8_t keyMap[4][8] = {};
uint8_t padMode[2] = {0, 3};
uint16_t PadBits[2] = {0xFF, 0xFF};
bool neverHoldOpposite = true;
const char* const keyNames[256] = {};
void applyDefaultKeyMap() {}
int initInput() { return 0; }
void closeInput() {}
void pollPads() {}
void setPadMode(int, int) {}
void captureKey(uint8_t (&)[4][8], int, int) {}
