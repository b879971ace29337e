// The sound device over SDL2 and the scan-code table of the keyboard.
#include <gtest/gtest.h>

#include <Qt>
#include <cstdlib>
#include <numeric>

#include "platform/qt/scan_codes.h"
#include "platform/qt/sdl_sound.h"

namespace {

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SoundTest, RingLocksInTwoPartsWhereItWraps) {
  SdlSoundDevice sound;
  ASSERT_TRUE(sound.open());
  EXPECT_EQ(sound.driverName(), "dummy");
  EXPECT_FALSE(sound.usesFallback());
  ASSERT_TRUE(sound.setPriority());
  ASSERT_TRUE(sound.createPrimary());
  ASSERT_TRUE(sound.setFormat());
  ASSERT_TRUE(sound.createRing(5880));
  ASSERT_TRUE(sound.play());

  SoundLock parts;
  ASSERT_TRUE(sound.lock(5878, 1470, false, parts));
  EXPECT_EQ(parts.bytes1, 2u);
  ASSERT_NE(parts.part2, nullptr);
  EXPECT_EQ(parts.bytes2, 1468u);
  EXPECT_EQ(parts.part2 + 5878, parts.part1);
  SoundLock second;
  EXPECT_FALSE(sound.lock(0, 2, false, second));  // one lock at a time
  EXPECT_TRUE(sound.unlock(parts));
  EXPECT_FALSE(sound.unlock(parts));

  ASSERT_TRUE(sound.lock(100, 7, true, parts));
  EXPECT_EQ(parts.bytes1, 5880u);
  EXPECT_EQ(parts.part2, nullptr);
  EXPECT_TRUE(sound.unlock(parts));

  EXPECT_FALSE(sound.lock(5880, 2, false, parts));
  EXPECT_FALSE(sound.lock(0, 5882, false, parts));
  sound.stop();
}

TEST_F(SoundTest, CallbackPlaysTheRingContinuouslyFromItsOwnCursor) {
  SdlSoundDevice sound;
  ASSERT_TRUE(sound.open());
  ASSERT_TRUE(sound.createRing(10));
  SoundLock parts;
  ASSERT_TRUE(sound.lock(0, 10, true, parts));
  std::iota(parts.part1, parts.part1 + 10, uint8_t{1});
  ASSERT_TRUE(sound.unlock(parts));
  uint8_t out[16] = {};
  sound.fillFromRing(out, 6);
  sound.fillFromRing(out + 6, 10);
  const uint8_t expected[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2, 3, 4, 5, 6};
  EXPECT_TRUE(std::equal(out, out + 16, expected));
  EXPECT_EQ(sound.playCursor(), 6u);
}

TEST_F(SoundTest, NoUsableDriverFallsBackToSilence) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  SdlSoundDevice sound;
  ASSERT_TRUE(sound.open());
  EXPECT_TRUE(sound.usesFallback());
  EXPECT_EQ(sound.driverName(), "dummy");
  EXPECT_TRUE(sound.createRing(5880));
  EXPECT_TRUE(sound.play());
}

TEST(ScanCodes, X11KeyCodesMapToDirectInputNumbers) {
  struct Case {
    uint32_t x11;
    int scanCode;
  };
  const Case cases[] = {
      {9, 1},      // Escape
      {10, 2},     // 1
      {24, 16},    // Q
      {36, 28},    // Return
      {37, 29},    // Left Control
      {50, 42},    // Left Shift
      {52, 44},    // Z
      {53, 45},    // X
      {60, 52},    // . (Keyboard)
      {80, 72},    // keypad 8
      {83, 75},    // keypad 4
      {90, 82},    // keypad 0
      {91, 83},    // keypad .
      {95, 87},    // F11
      {96, 88},    // F12
      {104, 156},  // keypad Enter
      {105, 157},  // Right Control
      {106, 181},  // keypad /
      {108, 184},  // Right Alt
      {110, 199},  // Home
      {111, 200},  // Up
      {112, 201},  // Page Up
      {113, 203},  // Left
      {114, 205},  // Right
      {115, 207},  // End
      {116, 208},  // Down
      {117, 209},  // Page Down
      {118, 210},  // Insert
      {119, 211},  // Delete
      {127, 197},  // Pause
      {133, 219},  // Left Win
      {135, 221},  // Menu
      {0, 0},     {7, 0}, {300, 0},
  };
  for (const Case& key : cases) EXPECT_EQ(scanCodeFromX11(key.x11), key.scanCode) << key.x11;
}

TEST(ScanCodes, KeypadKeysAreToldFromTheMainBlock) {
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_8, false), 9);
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_8, true), 72);
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_Up, true), 72);  // keypad 8 without Num Lock
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_Up, false), 200);
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_Enter, true), 156);
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_Return, false), 28);
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_Slash, true), 181);
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_Slash, false), 53);
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_unknown, false), 0);
}

}  // namespace
