/*
 * Two byte tables, keys held and keys pressed since the last read, are ORed on reading, which then
 * forgets the taps but keeps holds.
 */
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
  for (int code = 0; code < 256; ++code) state[code] = down_[code] | tapped_[code];
  std::memset(tapped_, 0, sizeof tapped_);
}
