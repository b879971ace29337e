// The fields an NES 2.0 header adds to iNES 1 (bytes 7-15). An image is NES
// 2.0 when bits 2-3 of byte 7 read 10; its bytes 8-15 are then header, never
// junk.
#pragma once

#include <cstdint>
#include <string>

struct Nes2Fields {
  bool present = false;
  uint16_t mapperHigh = 0;  // mapper bits 8-11
  uint8_t submapper = 0;
  uint32_t prgRomBytes = 0;
  uint32_t chrRomBytes = 0;
  uint32_t prgRamBytes = 0;
  uint32_t prgNvramBytes = 0;
  uint32_t chrRamBytes = 0;
  uint32_t chrNvramBytes = 0;
  uint8_t timing = 0;       // nes2Ntsc ... nes2Dendy
  uint8_t consoleType = 0;  // nes2Famicom ... (byte 7, or byte 13 when extended)
  uint8_t miscRoms = 0;
  uint8_t expansionDevice = 0;
  uint8_t raw[16] = {};  // the header as read, for writing it back
};

enum Nes2Timing : uint8_t { nes2Ntsc = 0, nes2Pal = 1, nes2MultiRegion = 2, nes2Dendy = 3 };
enum Nes2Console : uint8_t { nes2Famicom = 0, nes2VsSystem = 1, nes2PlayChoice = 2 };

bool isNes2Header(const uint8_t header[16]);
// The NES 2.0 fields of a header (all zero when it is iNES 1).
Nes2Fields readNes2Fields(const uint8_t header[16]);

// "64 bytes", "2 KB", "32 KB": a memory size as Header Information shows it.
std::string memorySizeText(uint32_t bytes);
const char* timingName(uint8_t timing);
std::string consoleName(uint8_t consoleType);
