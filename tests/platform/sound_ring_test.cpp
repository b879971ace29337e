// The sample ring both sound backends share: where a lock falls, and the
// answers to locks that cannot be given.
#include "platform/sound_ring.h"

#include <gtest/gtest.h>

// Checks how a lock on a ring of sound bytes splits at the ring's end, that a second lock is
// refused while one is held, and that a new ring is silent. Each row gives a request and the parts
// expected from a 1000-byte ring; a second part, if there is one, starts again at the ring's first
// byte.
struct LockCase {
  uint32_t offset, bytes;
  bool entireRing;
  bool granted;
  uint32_t part1Offset, bytes1, bytes2;
};

class SoundRingLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(SoundRingLock, FallsInOneOrTwoParts) {
  const LockCase& c = GetParam();
  SoundRing ring;
  ASSERT_TRUE(ring.create(1000));
  SoundLock parts;
  ASSERT_EQ(ring.lock(c.offset, c.bytes, c.entireRing, parts), c.granted);
  EXPECT_EQ(ring.locked(), c.granted);
  if (!c.granted) return;
  EXPECT_EQ(parts.part1, ring.data() + c.part1Offset);
  EXPECT_EQ(parts.bytes1, c.bytes1);
  EXPECT_EQ(parts.bytes2, c.bytes2);
  EXPECT_EQ(parts.part2, c.bytes2 ? ring.data() : nullptr);
}

// From offset 999, 1000 bytes split into 1 up to the end and 999 from the start. With entireRing
// set, offset 500 and length 7 are ignored.
INSTANTIATE_TEST_SUITE_P(Cases, SoundRingLock,
                         ::testing::Values(LockCase{0, 400, false, true, 0, 400, 0},
                                           LockCase{800, 400, false, true, 800, 200, 200},
                                           LockCase{999, 1000, false, true, 999, 1, 999},
                                           LockCase{500, 7, true, true, 0, 1000, 0},
                                           LockCase{0, 0, false, false, 0, 0, 0},
                                           LockCase{1000, 2, false, false, 0, 0, 0},
                                           LockCase{0, 1002, false, false, 0, 0, 0}));

TEST(SoundRing, OneLockAtATime) {
  SoundRing ring;
  ASSERT_TRUE(ring.create(64));
  SoundLock first, second;
  ASSERT_TRUE(ring.lock(0, 8, false, first));
  // Bytes 8-15 do not overlap the held 0-7, so the refusal comes from the held lock alone.
  EXPECT_FALSE(ring.lock(8, 8, false, second));
  EXPECT_TRUE(ring.unlock());
  EXPECT_FALSE(ring.unlock());
  EXPECT_TRUE(ring.lock(8, 8, false, second));
}

TEST(SoundRing, HoldsWholeSamplesAndStartsSilent) {
  SoundRing ring;
  EXPECT_FALSE(ring.create(1));
  SoundLock parts;
  EXPECT_FALSE(ring.lock(0, 1, false, parts));
  ASSERT_TRUE(ring.create(7));
  // 7 bytes round down to three two-byte samples.
  EXPECT_EQ(ring.size(), 6u);
  for (uint8_t byte : ring.bytes()) EXPECT_EQ(byte, 0);
}
