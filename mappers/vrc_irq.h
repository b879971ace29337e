// The IRQ counter of Konami's VRC4, VRC6 and VRC7. An 8-bit counter counts up
// from the latch and raises the IRQ when it passes $FF (taking the latch
// again); it is clocked every CPU cycle in cycle mode, or in scanline mode by
// a prescaler that loses 3 every cycle and gains 341 when it runs out, once
// every 113 2/3 cycles, a scanline's length.
//   control (bits): 0 the enable taken back on acknowledge, 1 enable, 2 cycle mode
// Writing the control with the enable set restarts the counter at the latch.
#pragma once

#include <cstdint>

#include "apu/chips/sound_chip.h"
#include "mappers/host.h"

struct VrcIrq {
  uint8_t latch = 0;
  uint8_t counter = 0;
  uint8_t control = 0;
  int16_t prescaler = 341;
  bool pending = false;

  bool enabled() const { return control & 2; }
  bool cycleMode() const { return control & 4; }

  void writeControl(uint8_t value) {
    control = value & 7;
    if (enabled()) {
      counter = latch;
      prescaler = 341;
    }
    setPending(false);
  }
  void acknowledge() {
    setPending(false);
    control = static_cast<uint8_t>((control & ~2) | (control & 1) << 1);
  }

  void run(uint32_t cycles) {
    if (!enabled()) return;
    if (cycleMode()) {
      while (cycles) {
        const uint32_t toOverflow = 0x100u - counter;
        if (cycles < toOverflow) {
          counter = static_cast<uint8_t>(counter + cycles);
          return;
        }
        cycles -= toOverflow;
        overflow();
      }
      return;
    }
    while (cycles) {
      const uint32_t toClock = (prescaler + 2) / 3;  // cycles until it runs out
      if (cycles < toClock) {
        prescaler = static_cast<int16_t>(prescaler - 3 * cycles);
        return;
      }
      cycles -= toClock;
      prescaler = static_cast<int16_t>(prescaler - 3 * toClock + 341);
      if (counter == 0xFF)
        overflow();
      else
        ++counter;
    }
  }

  // Cycles until the next request, or chipIdle.
  uint32_t untilRequest() const {
    if (!enabled()) return chipIdle;
    const uint32_t clocks = 0x100u - counter;
    if (cycleMode()) return clocks;
    uint32_t cycles = 0;
    int32_t p = prescaler;
    for (uint32_t k = 0; k < clocks; ++k) {
      const uint32_t toClock = static_cast<uint32_t>((p + 2) / 3);
      cycles += toClock;
      p = p - 3 * static_cast<int32_t>(toClock) + 341;
    }
    return cycles;
  }

  template <class Io>
  void describe(Io& io) {
    io(latch)(counter)(control)(prescaler)(pending);
  }

 private:
  void overflow() {
    counter = latch;
    setPending(true);
  }
  void setPending(bool up) {
    pending = up;
    host::setIrqLine(up);
  }
};
