// The machine's recent past for rewinding: whole states kept in memory, in
// the save-state format, the oldest giving way to the newest. Nothing of it
// reaches the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class RewindRing {
 public:
  explicit RewindRing(size_t capacity);

  // Keeps the machine's state now, taken at frame `frame`; false (and
  // nothing kept) when the state could not be written.
  bool push(int64_t frame);
  // Brings the newest state back into the machine; false when there is none
  // or it does not load (the machine then stays as it was).
  bool restoreNewest();
  void dropNewest();
  void clear() { count_ = 0; }

  size_t size() const { return count_; }
  size_t capacity() const { return states_.size(); }
  int64_t newestFrame() const;
  const std::vector<uint8_t>& newestBytes() const;
  // Bytes the ring holds now (the states' lengths, not their reserve).
  size_t storedBytes() const;

 private:
  struct Entry {
    int64_t frame = 0;
    std::vector<uint8_t> bytes;
  };
  size_t newestIndex() const { return (first_ + count_ - 1) % states_.size(); }

  std::vector<Entry> states_;
  size_t first_ = 0;  // the oldest
  size_t count_ = 0;
  std::vector<uint8_t> scratch_;  // one state is written here, then copied
};
