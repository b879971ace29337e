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
  // Bits the ROM's own byte under the write pulls low (a bus conflict).
  uint8_t conflictBits = 0;
  // NES 2.0 submapper 2 says the board has bus conflicts on every bit (1:
  // none; 0: not known, taken as none).
  bool conflictsBySubmapper = false;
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
    const uint8_t conflicts =
        config.conflictsBySubmapper && host::submapper() == 2 ? 0xFF : config.conflictBits;
    if (conflicts) {
      const uint8_t rom = host::getCpuPage(page)[offset & 0xFFF];
      value &= rom | static_cast<uint8_t>(~conflicts);
    }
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

// Boards whose register is the address of the write (and often its data
// too): most multicarts. `apply` maps everything from both.
struct AddressLatchConfig {
  int number;
  uintptr_t firstPage;
  uintptr_t lastPage;
  bool workRam;
  void (*apply)(uint16_t address, uint8_t data);
  // Once a write has this address bit set, later writes are ignored until a
  // reset (0: never locked).
  uint16_t lockBit = 0;
};

// State bytes: 0-1 the address, 2 the data, 3 locked.
template <const AddressLatchConfig& config>
class AddressLatchBoard {
 public:
  static constexpr MapperDefinition definition() {
    return {config.number, reset, nullptr, nullptr, nullptr, saveState, loadState};
  }

 private:
  static inline uint16_t address = 0;
  static inline uint8_t data = 0;
  static inline bool locked = false;

  static void write(uintptr_t page, uintptr_t offset, uintptr_t value) {
    if (locked) return;
    address = board::address(page, offset);
    data = static_cast<uint8_t>(value);
    if (config.lockBit && (address & config.lockBit)) locked = true;
    config.apply(address, data);
  }
  // The reset button restarts a multicart at its menu.
  static void reset(uintptr_t*, uintptr_t) {
    address = static_cast<uint16_t>(config.firstPage << 12);
    data = 0;
    locked = false;
    if (config.workRam) host::mapWram8k(6, 0);
    board::setWriteHandlers(config.firstPage, config.lastPage, write);
    config.apply(address, data);
  }
  static void saveState(uint8_t* bytes) {
    std::memset(bytes, 0, MAPPER_STATE_BYTES);
    bytes[0] = static_cast<uint8_t>(address);
    bytes[1] = static_cast<uint8_t>(address >> 8);
    bytes[2] = data;
    bytes[3] = locked;
  }
  static void loadState(uint8_t* bytes) {
    address = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    data = bytes[2];
    locked = bytes[3] & 1;
    config.apply(address, data);
  }
};
