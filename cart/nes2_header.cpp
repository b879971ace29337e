#include "cart/nes2_header.h"

#include <algorithm>

namespace {

// A ROM size: a 12-bit count of `unit`-byte banks, or, with the count's top
// nibble 0xF, 2^E * (2M + 1) bytes from the low byte EEEEEEMM. Sizes past
// 4 GB cannot be placed anyway and read as the largest 32-bit size.
uint32_t romBytes(uint8_t low, uint8_t highNibble, uint32_t unit) {
  if (highNibble != 0x0F) return (uint32_t{highNibble} << 8 | low) * unit;
  const unsigned exponent = low >> 2;
  const uint64_t multiplier = (low & 3) * 2 + 1;
  if (exponent > 31) return UINT32_MAX;
  return static_cast<uint32_t>(std::min<uint64_t>(multiplier << exponent, UINT32_MAX));
}

// A RAM size nibble: 0 none, else 64 << n bytes.
uint32_t ramBytes(unsigned shift) { return shift == 0 ? 0 : uint32_t{64} << shift; }

}  // namespace

bool isNes2Header(const uint8_t header[16]) { return (header[7] & 0x0C) == 0x08; }

Nes2Fields readNes2Fields(const uint8_t header[16]) {
  Nes2Fields f;
  if (!isNes2Header(header)) return f;
  f.present = true;
  std::copy(header, header + 16, f.raw);
  f.mapperHigh = header[8] & 0x0F;
  f.submapper = header[8] >> 4;
  f.prgRomBytes = romBytes(header[4], header[9] & 0x0F, 16384);
  f.chrRomBytes = romBytes(header[5], header[9] >> 4, 8192);
  f.prgRamBytes = ramBytes(header[10] & 0x0F);
  f.prgNvramBytes = ramBytes(header[10] >> 4);
  f.chrRamBytes = ramBytes(header[11] & 0x0F);
  f.chrNvramBytes = ramBytes(header[11] >> 4);
  f.timing = header[12] & 3;
  f.consoleType = header[7] & 3;
  // Type 3 is "extended": byte 13 names the console, with the same first three numbers.
  if (f.consoleType == 3) f.consoleType = header[13] & 0x0F;
  f.miscRoms = header[14] & 3;
  f.expansionDevice = header[15] & 0x3F;
  return f;
}

std::string memorySizeText(uint32_t bytes) {
  if (bytes == 0) return "none";
  if (bytes < 1024 || bytes % 1024 != 0) return std::to_string(bytes) + " bytes";
  return std::to_string(bytes / 1024) + " KB";
}

const char* timingName(uint8_t timing) {
  switch (timing) {
    case nes2Ntsc:
      return "NTSC";
    case nes2Pal:
      return "PAL";
    case nes2MultiRegion:
      return "Multiple regions";
    default:
      return "Dendy";
  }
}

std::string consoleName(uint8_t consoleType) {
  switch (consoleType) {
    case nes2Famicom:
      return "NES/Famicom";
    case nes2VsSystem:
      return "Vs. System";
    case nes2PlayChoice:
      return "PlayChoice-10";
    default:
      return "Extended console type " + std::to_string(consoleType);
  }
}
