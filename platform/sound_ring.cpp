/*
 * Hands out one region of a byte ring at a time, as one or two pointers into the ring's own
 * storage, and refuses another until unlock.
 */
#include "platform/sound_ring.h"

#include <algorithm>

bool SoundRing::create(uint32_t bytes) {
  if (bytes < 2) return false;
  bytes_.assign(bytes & ~1u, 0);
  locked_ = false;
  return true;
}

bool SoundRing::lock(uint32_t offset, uint32_t bytes, bool entireRing, SoundLock& out) {
  const uint32_t ringBytes = size();
  if (ringBytes == 0 || locked_) return false;
  if (entireRing) {
    offset = 0;
    bytes = ringBytes;
  }
  if (offset >= ringBytes || bytes > ringBytes || bytes == 0) return false;
  out = SoundLock{};
  out.part1 = bytes_.data() + offset;
  // In a 100-byte ring, offset 80 with 30 bytes gives 20 here and 10 at the start.
  out.bytes1 = std::min(bytes, ringBytes - offset);
  if (out.bytes1 < bytes) {
    out.part2 = bytes_.data();
    out.bytes2 = bytes - out.bytes1;
  }
  locked_ = true;
  whole_ = entireRing;
  return true;
}

bool SoundRing::unlock() {
  if (!locked_) return false;
  locked_ = false;
  return true;
}
