// Where the machine's memories begin inside their shared blocks. Null until
// the blocks exist (start-up for the first four, every image load for PRG/CHR).
#pragma once

#include <cstdint>

struct MemoryAreas {
  uint8_t* internalRam = nullptr;  // 2 KB
  uint8_t* workRam = nullptr;      // 64 KB
  uint8_t* nameTables = nullptr;   // 8 KB, screens 0-3 in the first 4 KB
  uint8_t* chrRam = nullptr;       // chrRamBytes, 16 KB unless the image asks for more
  uint32_t chrRamBytes = 0;
  uint8_t* chrRamTileField = nullptr;  // tile-count field of the "chrram" descriptor
  uint8_t* chrRomTileField = nullptr;  // tile-count field of the "chrrom" descriptor
};

extern MemoryAreas memoryAreas;

constexpr uint32_t internalRamSize = 2048;
constexpr uint32_t workRamSize = 65536;
constexpr uint32_t nameTableMemorySize = 8192;
constexpr uint32_t chrRamSize = 16384;  // the CHR RAM made at start-up
constexpr uint32_t largestChrRamSize = 512 * 1024;
