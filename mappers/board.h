// What the boards share: bank counts of the image, CHR mapping that serves
// CHR ROM and CHR RAM alike, writes into mapped work RAM, and the handler
// installation every reset repeats.
#pragma once

#include <cstdint>

#include "mappers/host.h"

namespace board {

inline uintptr_t prg8kCount() { return host::prgSize() / 8192; }
inline uintptr_t prg16kCount() { return host::prgSize() / 16384; }
inline bool chrIsRam() { return host::chrSize() == 0; }

// A board without CHR ROM carries 8 KB of CHR RAM, or what an NES 2.0
// header declares (within what the host has); its bank numbers wrap within
// it (the host ignores banks past its own CHR RAM instead).
inline uintptr_t chrRamKb() {
  const ImageFacts& facts = host::facts();
  const uintptr_t declared = (facts.chrRamBytes + facts.chrNvramBytes) / 1024;
  const uintptr_t available = facts.chrRamAvailable ? facts.chrRamAvailable / 1024 : 16;
  if (!facts.nes2 || declared < 8) return 8;
  uintptr_t kb = 8;
  while (kb * 2 <= declared && kb * 2 <= available) kb *= 2;
  return kb;
}

// An 8 KB bank of the board's CHR RAM, within what the host has (a board
// that carries more than 8 KB whatever the header says).
inline void mapChrRam8kWithin(uintptr_t bank) {
  const uintptr_t available = host::facts().chrRamAvailable / 8192;
  uintptr_t banks = 1;
  while (banks * 2 <= available) banks *= 2;
  host::mapChrRam8k(0, bank & (banks - 1));
}

inline void mapChr(uintptr_t kb, uintptr_t slot, uintptr_t bank) {
  if (chrIsRam()) {
    bank &= (kb < chrRamKb() ? chrRamKb() / kb : 1) - 1;
    switch (kb) {
      case 1:
        host::mapChrRam1k(slot, bank);
        break;
      case 2:
        host::mapChrRam2k(slot, bank);
        break;
      case 4:
        host::mapChrRam4k(slot, bank);
        break;
      default:
        host::mapChrRam8k(slot, bank);
        break;
    }
    return;
  }
  switch (kb) {
    case 1:
      host::mapChrRom1k(slot, bank);
      break;
    case 2:
      host::mapChrRom2k(slot, bank);
      break;
    case 4:
      host::mapChrRom4k(slot, bank);
      break;
    default:
      host::mapChrRom8k(slot, bank);
      break;
  }
}
inline void mapChr1k(uintptr_t slot, uintptr_t bank) { mapChr(1, slot, bank); }
inline void mapChr4k(uintptr_t slot, uintptr_t bank) { mapChr(4, slot, bank); }
inline void mapChr8k(uintptr_t bank) { mapChr(8, 0, bank); }

// The two-bit mirroring control of the MMC1 and the boards that copy it:
// one-screen low, one-screen high, vertical, horizontal.
inline void mirrorByMode(unsigned mode) {
  switch (mode & 3) {
    case 0:
      host::mirrorSingleLow();
      break;
    case 1:
      host::mirrorSingleHigh();
      break;
    case 2:
      host::mirrorVertical();
      break;
    default:
      host::mirrorHorizontal();
      break;
  }
}

// Stores a CPU write in the work RAM that the board has mapped at that slot;
// only for slots the board itself mapped to work RAM.
inline void writeWorkRam(uintptr_t slot, uintptr_t offset, uintptr_t value) {
  host::getCpuPage(slot)[offset & 0xFFF] = static_cast<uint8_t>(value);
}

// The same handler for CPU pages first..last ($N000 each).
inline void setWriteHandlers(uintptr_t first, uintptr_t last, MapperWriteHandler handler) {
  for (uintptr_t page = first; page <= last; ++page) host::setWriteHandler(page, handler);
}

// 16 KB banks at $8000 and $C000; the same bank in both when `mirrored`.
inline void mapPrg16Pair(uintptr_t bank, bool mirrored) {
  host::mapPrg16k(8, mirrored ? bank : bank & ~uintptr_t{1});
  host::mapPrg16k(12, mirrored ? bank : bank | 1);
}

inline void mirrorVerticalIf(bool vertical) {
  if (vertical)
    host::mirrorVertical();
  else
    host::mirrorHorizontal();
}

inline uint16_t address(uintptr_t page, uintptr_t offset) {
  return static_cast<uint16_t>(page * 4096 + offset);
}

}  // namespace board
