// The sound device over SDL2 and the scan-code table of the keyboard.
#include <gtest/gtest.h>

#include <Qt>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/qt/scan_codes.h"
#include "platform/qt/sdl_sound.h"

namespace {

class SoundTest : public ::testing::Test {
 protected:
  // Set again for each test, because one test below changes the variable for the whole process.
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
  // Only two bytes remain between offset 5878 and the end at 5880; the other 1468 of the 1470
  // continue at the start of the ring.
  ASSERT_TRUE(sound.lock(5878, 1470, false, parts));
  EXPECT_EQ(parts.bytes1, 2u);
  ASSERT_NE(parts.part2, nullptr);
  EXPECT_EQ(parts.bytes2, 1468u);
  // The second part begins at offset 0, so adding 5878 to it gives the first part.
  EXPECT_EQ(parts.part2 + 5878, parts.part1);
  SoundLock second;
  EXPECT_FALSE(sound.lock(0, 2, false, second));  // one lock at a time
  EXPECT_TRUE(sound.unlock(parts));
  // The lock was already given back, so a second unlock has nothing to release.
  EXPECT_FALSE(sound.unlock(parts));

  // With the flag set, position 100 and length 7 are ignored and the whole ring comes as one part.
  ASSERT_TRUE(sound.lock(100, 7, true, parts));
  EXPECT_EQ(parts.bytes1, 5880u);
  EXPECT_EQ(parts.part2, nullptr);
  EXPECT_TRUE(sound.unlock(parts));

  // Valid positions end at 5879, and a length may not exceed the ring.
  EXPECT_FALSE(sound.lock(5880, 2, false, parts));
  EXPECT_FALSE(sound.lock(0, 5882, false, parts));
  sound.stop();
}

// Frames of samples written through the ring, as the emulator writes them.
void writeFrames(SdlSoundDevice& sound, int frames, int16_t first) {
  uint32_t position = 0;
  int16_t value = first;
  for (int frame = 0; frame < frames; ++frame) {
    SoundLock parts;
    ASSERT_TRUE(sound.lock(position, 1470, false, parts));
    for (uint32_t i = 0; i < 1470; i += 2) {
      // The sample index runs over both parts as if they were joined; past bytes1 it is counted
      // from the start of part2.
      std::memcpy(i < parts.bytes1 ? parts.part1 + i : parts.part2 + (i - parts.bytes1), &value, 2);
      ++value;
    }
    ASSERT_TRUE(sound.unlock(parts));
    // Four frames of 1470 bytes fill the ring, so the position runs 0, 1470, 2940, 4410 and back
    // to 0.
    position = (position + 1470) % 5880;
  }
}

std::vector<int16_t> play(SdlSoundDevice& sound, int samples) {
  std::vector<int16_t> out(static_cast<size_t>(samples));
  // Calls the stream callback directly, so a test decides how many samples are taken and when. The
  // length is in bytes, two per sample.
  sound.fillFromStream(reinterpret_cast<uint8_t*>(out.data()), samples * 2);
  return out;
}

TEST_F(SoundTest, CallbackPlaysEverySampleOnceInOrderThenFades) {
  SdlSoundDevice sound;
  ASSERT_TRUE(sound.open());
  ASSERT_TRUE(sound.createRing(5880));
  // Eight frames are 11760 bytes, twice the ring. The first half survives only if it is taken out
  // of the ring before the second pass overwrites it.
  writeFrames(sound, 8, 1);  // 5880 samples: 1, 2, 3, ...
  std::vector<int16_t> out = play(sound, 5000);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], static_cast<int16_t>(i + 1)) << i;
  // The ring's earlier contents are never played again: the end fades to zero.
  out = play(sound, 3000);
  // 880 samples are left, 5001 to 5880; the rest of the 3000 is the fade.
  EXPECT_EQ(out.front(), 5001);
  EXPECT_EQ(out.back(), 0);
  // Values still rise up to index 879, so the check for a falling curve starts a little after it.
  for (size_t i = 900; i < out.size(); ++i) ASSERT_LE(out[i], out[i - 1]);
}

TEST_F(SoundTest, VolumeScalesEverySample) {
  for (int volume : {0, 40, 100}) {
    SCOPED_TRACE(volume);
    SdlSoundDevice sound(volume);
    ASSERT_TRUE(sound.open());
    ASSERT_TRUE(sound.createRing(5880));
    writeFrames(sound, 8, 1000);
    const std::vector<int16_t> out = play(sound, 100);
    // The division truncates: at volume 40 the second sample is 1001 * 40 / 100 = 400.
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], static_cast<int16_t>((1000 + static_cast<int>(i)) * volume / 100)) << i;
  }
}

TEST_F(SoundTest, SilencingTheRingDropsWhatWaits) {
  SdlSoundDevice sound;
  ASSERT_TRUE(sound.open());
  ASSERT_TRUE(sound.createRing(5880));
  writeFrames(sound, 6, 1000);
  ASSERT_EQ(play(sound, 10)[9], 1009);
  SoundLock parts;
  // Of the 4410 samples written, 4400 still wait. Locking the whole ring, clearing it and
  // unlocking must empty the stream too, not just the ring.
  ASSERT_TRUE(sound.lock(0, 0, true, parts));
  std::memset(parts.part1, 0, parts.bytes1);
  ASSERT_TRUE(sound.unlock(parts));
  EXPECT_EQ(sound.stream().fill(), 0u);
  EXPECT_EQ(play(sound, 2000).back(), 0);
}

TEST_F(SoundTest, NoUsableDriverFallsBackToSilence) {
  // Replaces the driver name from SetUp. open() must still succeed, with the dummy driver in its
  // place.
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
  // In the main block the result is the X11 code less 8, as 53 - 8 = 45 for X. Extended keys have
  // 128 added to their scan code: keypad Enter is 28 + 128 = 156. The last three entries have no
  // key and give 0.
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
  // The second argument says whether the key is on the keypad; Qt uses the same key value for both
  // eights.
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_8, false), 9);
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_8, true), 72);
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_Up, true), 72);  // keypad 8 without Num Lock
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_Up, false), 200);
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_Enter, true), 156);
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_Return, false), 28);
  // The two slashes share scan code 53, and the keypad one is extended: 53 + 128 = 181.
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_Slash, true), 181);
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_Slash, false), 53);
  EXPECT_EQ(scanCodeFromQtKey(Qt::Key_unknown, false), 0);
}

}  // namespace
