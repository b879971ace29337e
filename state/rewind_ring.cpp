/*
 * Keeps machine states in a circular array: push fills the slot after the newest, or overwrites
 * the oldest when full. Restoring leaves the newest in place, so going further back needs
 * dropNewest.
 */
#include "state/rewind_ring.h"

#include "core/machine_interface.h"

RewindRing::RewindRing(size_t capacity) : states_(capacity) {}

bool RewindRing::push(int64_t frame) {
  const size_t length = writeMachineState(scratch_);
  if (length == 0 || states_.empty()) return false;
  size_t slot;
  if (count_ < states_.size()) {
    slot = (first_ + count_) % states_.size();
    ++count_;
  } else {
    // With 3 slots full and first_ at 2, the new state takes slot 2 and first_ wraps to 0, the
    // next oldest.
    slot = first_;
    first_ = (first_ + 1) % states_.size();
  }
  states_[slot].frame = frame;
  states_[slot].bytes.assign(scratch_.begin(), scratch_.begin() + static_cast<ptrdiff_t>(length));
  return true;
}

bool RewindRing::restoreNewest() {
  return count_ != 0 && loadMachineState(states_[newestIndex()].bytes) == 0;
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
