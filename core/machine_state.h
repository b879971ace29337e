// The console outside the PPU and the APU: CPU registers and cycle counters,
// run flags, and the CPU's view of its 64 KB address space.
#pragma once

#include <cstdint>

#include "cart/plugin_abi.h"

struct CpuRegisters {
  uint8_t a = 0;
  uint8_t x = 0;
  uint8_t y = 0;
  uint8_t s = 0;
  uint16_t pc = 0;
  uint8_t negative = 0;          // N is bit 7
  uint8_t overflow = 0;          // V while not 0
  uint8_t decimal = 0;           // 0x08 or 0
  uint8_t interruptDisable = 0;  // 0x04 or 0
  uint8_t notZero = 0;           // Z while 0
  uint8_t carry = 0;             // 1 or 0
  bool operator==(const CpuRegisters&) const = default;
};

enum StatusFlags : uint8_t {
  tvSystemBits = 0x03,  // 0 NTSC, 1 PAL
  inFrameLoop = 0x08,
  restartRequest = 0x10,
};

constexpr uint8_t tvNtsc = 0;
constexpr uint8_t tvPal = 1;

struct MachineState {
  CpuRegisters cpu;
  uint32_t cycleCount = 0;
  uint32_t cycleTarget = 0;
  uint32_t effectiveAddress = 0;
  int32_t badOpcodeAddress = -1;
  // A jam opcode stopped the CPU; only a reset starts it again.
  bool cpuJammed = false;
  bool running = false;
  bool imageLoaded = false;
  uint8_t statusFlags = 0;
  bool exactTiming = false;  // the cycle-stepped machine runs (core/timing_model.h)
  uint8_t* readPages[32] = {};
  uint8_t* writePages[32] = {};
  MapperWriteHandler writeHandlers[16] = {};
  MapperReadHandler readHandlers[16] = {};
  uint8_t padStrobeStep = 0;
  uint8_t padReadCount[2] = {};
  uint8_t dummyPage[2048] = {};
  uint8_t openBusTable[16384] = {};
};

extern MachineState machine;

inline uint8_t tvSystem() { return machine.statusFlags & tvSystemBits; }
