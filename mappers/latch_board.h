// Boards whose whole state is one register that any write to a range of CPU
// pages replaces; an apply function maps everything from its value.
#pragma once

#include <cstring>

#include "mappers/board.h"
#include "mappers/mapper_registry.h"

struct LatchBoardConfig {
  int number;
  uintptr_t firstPage;  // writes to pages firstPage..lastPage set the register
  uintptr_t lastPage;
  bool workRam;          // 8 KB of work RAM at $6000
  bool headerMirroring;  // mirroring wired as the header says
  void (*apply)(uint8_t latch);
  // Only writes whose address AND addressMask equals addressMatch reach the register.
  uint16_t addressMask = 0;
  uint16_t addressMatch = 0;
};

// State bytes: 0 the register.
template <const LatchBoardConfig& config>
class LatchBoard {
 public:
  static constexpr MapperDefinition definition() {
    return {config.number, reset, nullptr, nullptr, nullptr, saveState, loadState};
  }

 private:
  static inline uint8_t latch = 0;

  static void write(uintptr_t page, uintptr_t offset, uintptr_t value) {
    if ((board::address(page, offset) & config.addressMask) != config.addressMatch) return;
    latch = static_cast<uint8_t>(value);
    config.apply(latch);
  }
  // The reset button does not reach the board: a soft reset keeps the register.
  static void reset(uintptr_t*, uintptr_t powerOn) {
    if (powerOn) latch = 0;
    if (config.workRam) host::mapWram8k(6, 0);
    if (config.headerMirroring) host::mirrorFromHeader();
    board::setWriteHandlers(config.firstPage, config.lastPage, write);
    config.apply(latch);
  }
  static void saveState(uint8_t* bytes) {
    std::memset(bytes, 0, MAPPER_STATE_BYTES);
    bytes[0] = latch;
  }
  static void loadState(uint8_t* bytes) {
    latch = bytes[0];
    config.apply(latch);
  }
};
