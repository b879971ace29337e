// Two game pads played from the keyboard and game controllers.
#pragma once

#include <cstdint>

extern uint8_t keyMap[4][8];
extern uint8_t padMode[2];
extern uint16_t PadBits[2];
extern bool neverHoldOpposite;
extern const char* const keyNames[256];

void applyDefaultKeyMap();
int initInput();
void closeInput();
void pollPads();
// A script's buttons (bit i = button i, in the pads' order): `pressed` are
// held and `released` let go whatever the keys and controllers say, from now
// until clearPadOverride.
void setPadOverride(int pad, uint8_t pressed, uint8_t released);
void clearPadOverride();
// Whether the key was down (or tapped) at the latest poll.
bool keyDownAtLastPoll(int scanCode);
// The words before the latest poll: at the end of a frame, those the frame read.
uint16_t padBitsOfLastFrame(int pad);
void setPadMode(int pad, int mode);
void captureKey(uint8_t (&workingKeyMap)[4][8], int mode, int button);

// The pad port's section of a state file: strobe step and read counts.
constexpr int padPortSectionBytes = 4;
void savePadPort(uint8_t (&bytes)[padPortSectionBytes]);
void loadPadPort(const uint8_t (&bytes)[padPortSectionBytes]);
