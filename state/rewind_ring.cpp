/*
 * Keeps machine states in memory by pointing the save-state reader and writer at memory streams. A
 * push writes into one scratch buffer and copies just the used bytes into a ring slot; restoring
 * reads the newest slot back and leaves it in the ring until dropNewest.
 */
#include "state/rewind_ring.h"

#include <cstdio>

#include "state/save_state.h"

namespace {

// Writes the machine's state into `buffer`, made largestStateBytes long;
// returns the state's length, or 0 when it could not be written.
size_t writeStateInto(std::vector<uint8_t>& buffer) {
  buffer.resize(largestStateBytes);
  std::FILE* file = fmemopen(buffer.data(), buffer.size(), "wb");
  if (!file) return 0;
  const int code = writeState(file);
  // The position is the state's length, and must be read before fclose, which also flushes the
  // last bytes into `buffer`.
  const long length = std::ftell(file);
  std::fclose(file);
  return code == 0 && length > 0 ? static_cast<size_t>(length) : 0;
}

}  // namespace

std::vector<uint8_t> stateBytes() {
  std::vector<uint8_t> bytes;
  bytes.resize(writeStateInto(bytes));
  return bytes;
}

int loadStateBytes(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return errorRam;
  std::FILE* file = fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb");
  if (!file) return errorRam;
  const int code = readState(file);
  std::fclose(file);
  return code;
}

RewindRing::RewindRing(size_t capacity) : states_(capacity) {}

bool RewindRing::push(int64_t frame) {
  const size_t length = writeStateInto(scratch_);
  // Leaves the ring untouched on failure; the empty test also keeps the modulo below from dividing
  // by zero.
  if (length == 0 || states_.empty()) return false;
  size_t slot;
  if (count_ < states_.size()) {
    slot = (first_ + count_) % states_.size();
    ++count_;
  } else {
    // Full, so the oldest slot is reused: with capacity 3 and first_ 0, slot 0 is overwritten and
    // first_ becomes 1.
    slot = first_;
    first_ = (first_ + 1) % states_.size();
  }
  states_[slot].frame = frame;
  states_[slot].bytes.assign(scratch_.begin(), scratch_.begin() + static_cast<ptrdiff_t>(length));
  return true;
}

bool RewindRing::restoreNewest() {
  // The count is tested first, as newestIndex has no meaning for an empty ring.
  return count_ != 0 && loadStateBytes(states_[newestIndex()].bytes) == 0;
}

void RewindRing::dropNewest() {
  if (count_ != 0) --count_;
}

int64_t RewindRing::newestFrame() const { return count_ ? states_[newestIndex()].frame : -1; }

const std::vector<uint8_t>& RewindRing::newestBytes() const {
  static const std::vector<uint8_t> none;
  return count_ ? states_[newestIndex()].bytes : none;
}

size_t RewindRing::storedBytes() const {
  size_t total = 0;
  for (size_t i = 0; i < count_; ++i) total += states_[(first_ + i) % states_.size()].bytes.size();
  return total;
}
