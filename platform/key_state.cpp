#include "platform/key_state.h"

#include <cstring>

void KeyState::press(int scanCode) {
  down_[scanCode & 255] = 0x80;
  tapped_[scanCode & 255] = 0x80;
}

void KeyState::release(int scanCode) { down_[scanCode & 255] = 0; }

void KeyState::clear() {
  std::memset(down_, 0, sizeof down_);
  std::memset(tapped_, 0, sizeof tapped_);
}

void KeyState::read(uint8_t state[256]) {
  // Combined in a local array, which nothing else can overlap: the compiler
  // then does it sixteen keys at a time.
  uint8_t keys[256];
  for (int code = 0; code < 256; ++code) keys[code] = down_[code] | tapped_[code];
  std::memcpy(state, keys, sizeof keys);
  std::memset(tapped_, 0, sizeof tapped_);
}
