// The sound unit in the exact machine. The channels are the classic ones;
// what depends on the exact CPU cycle runs here: the frame counter's steps
// and its IRQ, the delayed $4017 write, the length counters' halt and reload
// races, and the moment the DMC asks for its next sample byte. Times are CPU
// cycles since power-up; the channels count from `base`, the cycle the
// current frame began at.
#pragma once

#include <cstdint>

struct ExactFrameCounter {
  uint64_t base = 0;
  uint64_t sequenceStart = 0;
  uint8_t step = 0;
  bool fiveStep = false;
  bool irqInhibit = false;
  bool irqFlag = false;
  bool pal = false;
  uint8_t lastWrite = 0;        // written again at every reset
  bool triangleHalted = false;  // $4008 bit 7, which a reset leaves as it is
  // A $4017 write takes effect 3 or 4 cycles after it.
  uint64_t writeAt = ~uint64_t{0};  // never
  uint8_t writeValue = 0;
  // The last half-frame step, and the length counters it found, for a
  // reload written in the same cycle.
  uint64_t lengthClockedAt = ~uint64_t{0};  // never
  int32_t lengthBefore[4] = {};
};

extern ExactFrameCounter exactFrameCounter;

// After initApu: the counter as if $4017 had been written 0 at `cycle`.
void exactApuPowerUp(uint64_t cycle, bool pal);
// After apuReset: $4017 written again with its last value at `cycle`.
void exactApuReset(uint64_t cycle);
void exactApuWrite(uint64_t cycle, uint16_t address, uint8_t value);
// $4015 as read at `cycle`, without the open-bus bit 5.
uint8_t exactApuReadStatus(uint64_t cycle);
// Everything due up to the end of `cycle`.
void exactApuRunThrough(uint64_t cycle);
// The earliest cycle at whose end the APU needs a look.
uint64_t exactApuNextEvent();
// IRQ sources asserted now (IrqSource bits).
uint8_t exactApuIrqSources();
// After a state load: the channels' classic sequencer parked again.
void exactApuStateRestored();
// The channels' frame ends at `cycle`, which becomes their time 0; returns
// the frame's length in the channels' time, for the sample buffer's end of frame.
int32_t exactApuEndFrame(uint64_t cycle);
