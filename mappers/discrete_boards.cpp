// Boards without a mapper chip of their own: NROM, UxROM, CNROM, AxROM.
#include <cstring>

#include "mappers/host.h"
#include "mappers/mapper_registry.h"

namespace {

uint8_t latch = 0;  // the last value written to the board's register

void saveLatch(uint8_t* bytes) {
  std::memset(bytes, 0, MAPPER_STATE_BYTES);
  bytes[0] = latch;
}

void mapCommon(uintptr_t* hostTable) {
  host::table = hostTable;
  if (host::chrSize() == 0) host::mapChrRam8k(0, 0);
  else host::mapChrRom8k(0, 0);
}

// ---- 0 NROM: 16 or 32 KB PRG, 8 KB CHR, work RAM at $6000 ----
void nromReset(uintptr_t* hostTable, uintptr_t) {
  mapCommon(hostTable);
  host::mapPrg16k(8, 0);
  host::mapPrg16k(12, host::prgSize() / 16384 - 1);  // a 16 KB image shows twice
  host::mapWram8k(6, 0);
  host::mirrorFromHeader();
}

// ---- 2 UxROM: 16 KB switchable at $8000, last bank fixed at $C000 ----
void uxromApply() { host::mapPrg16k(8, latch); }
void uxromWrite(uintptr_t, uintptr_t, uintptr_t value) {
  latch = static_cast<uint8_t>(value);
  uxromApply();
}
void uxromReset(uintptr_t* hostTable, uintptr_t powerOn) {
  mapCommon(hostTable);
  if (powerOn) latch = 0;
  uxromApply();
  host::mapPrg16k(12, host::prgSize() / 16384 - 1);
  host::mapWram8k(6, 0);
  host::mirrorFromHeader();
  for (int page = 8; page < 16; ++page) host::setWriteHandler(page, uxromWrite);
}
void uxromLoad(uint8_t* bytes) {
  latch = bytes[0];
  uxromApply();
}

// ---- 3 CNROM: 8 KB CHR switchable ----
void cnromApply() { host::mapChrRom8k(0, latch); }
void cnromWrite(uintptr_t, uintptr_t, uintptr_t value) {
  latch = static_cast<uint8_t>(value);
  cnromApply();
}
void cnromReset(uintptr_t* hostTable, uintptr_t powerOn) {
  host::table = hostTable;
  if (powerOn) latch = 0;
  host::mapPrg32k(8, 0);
  host::mapWram8k(6, 0);
  if (host::chrSize() == 0) host::mapChrRam8k(0, 0);
  else cnromApply();
  host::mirrorFromHeader();
  for (int page = 8; page < 16; ++page) host::setWriteHandler(page, cnromWrite);
}
void cnromLoad(uint8_t* bytes) {
  latch = bytes[0];
  if (host::chrSize() != 0) cnromApply();
}

// ---- 7 AxROM: 32 KB PRG switchable, single-screen mirroring by bit 4 ----
void axromApply() {
  host::mapPrg32k(8, latch & 0x0F);
  if (latch & 0x10) host::mirrorSingleHigh();
  else host::mirrorSingleLow();
}
void axromWrite(uintptr_t, uintptr_t, uintptr_t value) {
  latch = static_cast<uint8_t>(value);
  axromApply();
}
void axromReset(uintptr_t* hostTable, uintptr_t powerOn) {
  mapCommon(hostTable);
  if (powerOn) latch = 0;
  axromApply();
  for (int page = 8; page < 16; ++page) host::setWriteHandler(page, axromWrite);
}
void axromLoad(uint8_t* bytes) {
  latch = bytes[0];
  axromApply();
}

void noLoad(uint8_t*) {}

}  // namespace

extern const MapperDefinition nromBoard{0, nromReset, nullptr, nullptr, nullptr, saveLatch, noLoad};
extern const MapperDefinition uxromBoard{2, uxromReset, nullptr, nullptr, nullptr, saveLatch, uxromLoad};
extern const MapperDefinition cnromBoard{3, cnromReset, nullptr, nullptr, nullptr, saveLatch, cnromLoad};
extern const MapperDefinition axromBoard{7, axromReset, nullptr, nullptr, nullptr, saveLatch, axromLoad};
