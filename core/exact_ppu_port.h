// The dot-based PPU as the exact machine drives it. Time is in master-clock
// ticks since power-up. The PPU is installed through this table, so that the
// machine's tests can drive the CPU with a PPU of their own.
#pragma once

#include <cstdint>

struct DotPpuPort {
  void (*powerUp)() = nullptr;
  void (*reset)() = nullptr;
  // Runs every dot whose time is at most `tick`.
  void (*runTo)(uint64_t tick) = nullptr;
  uint8_t (*readRegister)(uint16_t address) = nullptr;
  void (*writeRegister)(uint16_t address, uint8_t value) = nullptr;
  // /NMI at the time run to; true while asserted.
  bool (*nmiLine)() = nullptr;
  // The earliest tick at which /NMI can change or the frame ends.
  uint64_t (*nextEvent)() = nullptr;
  // True once for every finished picture.
  bool (*takeFrameEnd)() = nullptr;
  int (*scanline)() = nullptr;
  int (*dot)() = nullptr;
};

extern DotPpuPort dotPpu;
