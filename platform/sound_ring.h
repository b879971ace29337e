// The looping ring of 16-bit samples that a sound device plays: where a lock
// falls in it (one part, or two when it wraps), and whether one is open.
// Every sound backend keeps its samples in one of these.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"

class SoundRing {
 public:
  // An even number of bytes, at least one sample; the ring starts silent.
  bool create(uint32_t bytes);
  // One lock at a time, of 1 to size() bytes starting inside the ring, or the
  // entire ring.
  bool lock(uint32_t offset, uint32_t bytes, bool entireRing, SoundLock& out);
  bool unlock();
  bool locked() const { return locked_; }
  // The open lock covers the entire ring: the emulator silences the ring so.
  bool wholeRingLocked() const { return locked_ && whole_; }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  uint8_t* data() { return bytes_.data(); }

 private:
  std::vector<uint8_t> bytes_;
  bool locked_ = false;
  bool whole_ = false;
};
