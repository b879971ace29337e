// The keyboard as the emulator polls it: 256 bytes by scan code, non-zero =
// down. A key pressed since the last poll reads as down at that poll even
// when it was released before it, so taps shorter than a frame reach the game.
#pragma once

#include <cstdint>

class KeyState {
 public:
  void press(int scanCode);
  void release(int scanCode);
  void clear();  // everything up, nothing pending (focus lost)
  // What the keys were since the last read, taps included.
  void read(uint8_t state[256]);

 private:
  uint8_t down_[256] = {};
  uint8_t tapped_[256] = {};
};
