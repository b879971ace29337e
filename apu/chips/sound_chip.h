// What the cartridge sound chips share. Each chip is fed the register writes
// its board decodes and clocked in CPU cycles; it reports every change of its
// output, as a level in its own steps, to a sink with the cycle of the change
// counted from the start of the run. The host mixes those steps band-limited
// after the 2A03, each chip at its hardware level. The chips know nothing of
// boards, so a music player can drive them from its own register writes.
#pragma once

#include <cstdint>

using LevelSink = void (*)(uint32_t cycle, int32_t level);

// Cycles a chip may run without anything happening: "not before you need to".
constexpr uint32_t chipIdle = 0xFFFFFFFFu;

// A chip's output as it last reported it: only a change goes to the sink.
struct ChipOutput {
  int32_t level = 0;
  void report(int32_t now, uint32_t cycle, LevelSink out) {
    if (now == level) return;
    level = now;
    if (out) out(cycle, now);
  }
};
