// Arbitrary bytes as the dot PPU's state chunk: the check, and for a chunk
// it takes, the load and a frame of rendering from the state it left.
#include <cstdint>
#include <cstring>

#include "core/machine_state.h"
#include "ppu/dot_ppu.h"
#include "ppu/dot_ppu_chunk.h"
#include "ppu/ppu_state.h"

namespace {

uint8_t patterns[8192];
uint8_t screens[4096];
uint32_t picture[256 * 240];

void setUpMemory() {
  for (int k = 0; k < 8; ++k) ppu.chrPages[k] = patterns + k * 1024;
  for (int i = 0; i < 4; ++i) ppu.nameTablePages[i] = screens + i * 1024;
  for (size_t i = 0; i < sizeof patterns; ++i) patterns[i] = static_cast<uint8_t>(i * 7);
  for (size_t i = 0; i < sizeof screens; ++i) screens[i] = static_cast<uint8_t>(i * 13);
  for (int i = 0; i < 256; ++i) ppu.spriteRam[i] = static_cast<uint8_t>(i * 5);
}

// About a frame with rendering on, reading the status register now and then.
void runFrame(size_t size) {
  dotPpuSetPicture(picture, 256);
  ppu.mask = 0x1E;
  ppu.control = static_cast<uint8_t>(size * 3);
  uint64_t start = dotPpuTickOfNextDot();
  for (uint64_t tick = start; tick < start + 400000; tick += 9973) {
    dotPpuRunTo(tick);
    dotPpuReadRegister(static_cast<uint16_t>(0x2002 + (tick & 7)));
  }
  dotPpuSetPicture(nullptr, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (setUpMemory(), true);
  (void)ready;
  // A chunk is taken only by a machine of its own TV system.
  for (uint8_t tv : {tvNtsc, tvPal}) {
    machine.statusFlags = static_cast<uint8_t>((machine.statusFlags & ~tvSystemBits) | tv);
    dotPpuPowerUp();
    if (checkDotPpuChunk(data, size)) {
      loadDotPpuChunk(data, size);
      runFrame(size);
    }
  }
  return 0;
}
