// The keyboard as polled: taps between two reads are seen once.
#include "platform/key_state.h"

#include <gtest/gtest.h>

TEST(KeyState, ATapBetweenReadsIsSeenOnceAndAHeldKeyAlways) {
  KeyState keys;
  uint8_t state[256];
  keys.press(30);
  keys.release(30);
  keys.read(state);
  EXPECT_EQ(state[30], 0x80);
  keys.read(state);
  EXPECT_EQ(state[30], 0);

  keys.press(200);
  for (int poll = 0; poll < 3; ++poll) {
    keys.read(state);
    EXPECT_EQ(state[200], 0x80);
  }
  keys.press(31);
  keys.clear();  // focus lost: nothing held, nothing pending
  keys.read(state);
  EXPECT_EQ(state[200], 0);
  EXPECT_EQ(state[31], 0);
}
