#include "ppu/dot_ppu_registers.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "core/machine_observers.h"
#include "ppu/dot_ppu_background.h"
#include "ppu/dot_ppu_bus.h"
#include "ppu/dot_ppu_sprites.h"
#include "ppu/dot_ppu_state.h"
#include "ppu/ppu_registers.h"

namespace {

// A bit of the open bus that nothing drives fades to 0 after about 600 ms.
constexpr uint64_t decayTicksNtsc = 12886363;  // 0.6 s of the 21.477 MHz master clock
constexpr uint64_t decayTicksPal = 15961027;   // 0.6 s of 26.602 MHz

// The second $2006 write reaches v this many dots after the write.
constexpr uint64_t addressCopyDots = 3;

// A $2007 read's byte reaches the read buffer this many dots after the read:
// later than the next CPU cycle, sooner than the one after.
constexpr uint64_t bufferFillDots = 4;

// The dot grid's time, for what happens at dots, and the CPU's, for the fade.
inline uint64_t now() { return dotPpu.nextDotTick; }
inline uint64_t cpuNow() { return dotPpu.askedTick; }

// No bit of the latch fades before this tick: a bound kept low, so that a
// check of every bit is needed only now and then.
uint64_t noFadeBefore = 0;

uint8_t decayedLatch() {
  if (cpuNow() < noFadeBefore) return ppu.dataLatch;
  uint64_t limit = dotPpu.pal ? decayTicksPal : decayTicksNtsc;
  uint8_t latch = ppu.dataLatch;
  uint64_t earliest = UINT64_MAX;
  for (int bit = 0; bit < 8; ++bit) {
    if (!((latch >> bit) & 1)) continue;
    if (cpuNow() - dotPpu.latchRefresh[bit] > limit)
      latch = static_cast<uint8_t>(latch & ~(1u << bit));
    else
      earliest = std::min(earliest, dotPpu.latchRefresh[bit] + limit);
  }
  noFadeBefore = earliest;
  ppu.dataLatch = latch;
  return latch;
}

// The bits in `Driven` take their value from `value` and start fading anew.
template <uint8_t Driven, size_t... Bits>
void refreshBits(uint64_t tick, std::index_sequence<Bits...>) {
  ((((Driven >> Bits) & 1) ? void(dotPpu.latchRefresh[Bits] = tick) : void()), ...);
}

template <uint8_t Driven>
void driveLatch(uint8_t value) {
  ppu.dataLatch = static_cast<uint8_t>((ppu.dataLatch & ~Driven) | (value & Driven));
  refreshBits<Driven>(cpuNow(), std::make_index_sequence<8>{});
  noFadeBefore = std::min(noFadeBefore, cpuNow() + (dotPpu.pal ? decayTicksPal : decayTicksNtsc));
}

// The dot that ran last, on the current line (dot 0 stands for the line's start).
inline unsigned lastDot() { return dotPpu.dot ? dotPpu.dot - 1u : 0u; }

inline bool renderingNow() { return dotRendering() && fetchLine(dotPpu.line); }

// The 2C07 refreshes OAM through the later part of vertical blank, where
// OAM is as busy as while rendering.
inline bool oamBusy() {
  if (renderingNow()) return true;
  return dotPpu.pal && dotRendering() && dotPpu.line >= 265;
}

inline uint8_t attributeMasked(unsigned address, uint8_t value) {
  return (address & 3) == 2 ? static_cast<uint8_t>(value & 0xE3) : value;
}

// After a $2007 access v moves on by 1 or 32; while rendering the access
// instead steps it as the fetches do, coarse X and fine Y together.
void stepAfterData() {
  if (renderingNow()) {
    stepCoarseX();
    stepFineY();
    return;
  }
  unsigned increment = (ppu.control & 0x04) ? 32 : 1;
  ppu.vramAddress = static_cast<uint16_t>((ppu.vramAddress + increment) & 0x7FFF);
  announceAddress(now(), ppu.vramAddress);
}

uint8_t readPpuStatus() {
  // Read the dot before the flag would be set, it stays clear this frame.
  if (dotPpu.line == vblankLine && dotPpu.dot == 1) dotPpu.vblankSuppressed = true;
  uint8_t result = static_cast<uint8_t>(ppu.vblankFlag | ppu.spriteZeroHit | ppu.spriteOverflow |
                                        (decayedLatch() & 0x1F));
  driveLatch<0xE0>(result);
  ppu.vblankFlag = 0;
  ppu.writeToggle = 0;
  return result;
}

uint8_t readOam() {
  uint8_t value = oamBusy() ? oamBusDuringRendering(lastDot())
                            : attributeMasked(ppu.oamAddress, ppu.spriteRam[ppu.oamAddress]);
  driveLatch<0xFF>(value);
  return value;
}

// Palette bytes arrive at once, in the low six bits; the buffer takes the
// name-table byte underneath them. Everything else is one read behind. A
// read on the cycle after another finds the buffer as it was before that
// one, whose byte is still on its way; its own byte, read from the address
// that one stepped on to, takes the place of the byte in flight.
uint8_t readPpuData() {
  unsigned address = ppu.vramAddress & 0x3FFF;
  if (!renderingNow()) announceAddress(now(), static_cast<uint16_t>(address));
  const uint8_t buffered = cpuNow() < dotPpu.bufferFillTick ? dotPpu.bufferBefore : ppu.readBuffer;
  dotPpu.bufferBefore = buffered;
  dotPpu.bufferFillTick = cpuNow() + bufferFillDots * dotPpu.dotTicks;
  uint8_t result;
  if (address >= 0x3F00) {
    result = static_cast<uint8_t>(vramRead() | (decayedLatch() & 0xC0));
    driveLatch<0x3F>(result);
    ppu.readBuffer = readNameTable(address & 0x2FFF);
  } else {
    result = buffered;
    ppu.readBuffer = address < 0x2000 ? readPattern(address) : readNameTable(address);
    driveLatch<0xFF>(result);
  }
  noteMachineEvent(MachineEvent::ppuRead, static_cast<uint16_t>(address),
                   address >= 0x3F00 ? result : ppu.readBuffer);
  stepAfterData();
  return result;
}

void writeOam(uint8_t value) {
  if (oamBusy()) {
    // OAM is not written; the address moves on a whole sprite.
    ppu.oamAddress = static_cast<uint8_t>(ppu.oamAddress + 4);
    return;
  }
  ppu.spriteRam[ppu.oamAddress] = attributeMasked(ppu.oamAddress, value);
  ++ppu.oamAddress;
}

void writeAddressRegister(uint8_t value) {
  if (ppu.writeToggle == 0) {
    ppu.tempAddress = static_cast<uint16_t>(((value & 0x3F) << 8) | (ppu.tempAddress & 0xFF));
    ppu.writeToggle = 1;
    return;
  }
  ppu.tempAddress = static_cast<uint16_t>((ppu.tempAddress & 0xFF00) | value);
  ppu.writeToggle = 0;
  dotPpu.copyPending = true;
  dotPpu.copyTick = now() + (addressCopyDots - 1) * dotPpu.dotTicks;
}

void writePpuData(uint8_t value) {
  // While rendering the PPU's bus is busy with fetches and the byte is lost.
  if (!renderingNow()) {
    announceAddress(now(), ppu.vramAddress);
    noteMachineEvent(MachineEvent::ppuWrite, ppu.vramAddress & 0x3FFF, value);
    vramWrite(value);
  }
  stepAfterData();
}

}  // namespace

uint8_t readDotRegister(uint16_t address) {
  switch (address & 7) {
    case 2:
      return readPpuStatus();
    case 4:
      return readOam();
    case 7:
      return readPpuData();
    default:
      return decayedLatch();
  }
}

void writeDotRegister(uint16_t address, uint8_t value) {
  driveLatch<0xFF>(value);
  // Until the PPU's reset period ends these registers ignore writes.
  bool blocked = dotPpu.writesBlocked;
  switch (address & 7) {
    case 0:
      if (blocked) break;
      ppu.control = value;
      ppu.tempAddress = static_cast<uint16_t>((ppu.tempAddress & 0xF3FF) | ((value & 3) << 10));
      break;
    case 1:
      if (!blocked) ppu.mask = value;
      break;
    case 3:
      ppu.oamAddress = value;
      break;
    case 4:
      writeOam(value);
      break;
    case 5:
      if (!blocked) writeScroll(value);
      break;
    case 6:
      if (!blocked) writeAddressRegister(value);
      break;
    case 7:
      writePpuData(value);
      break;
    default:
      break;
  }
}

void applyAddressCopy() {
  dotPpu.copyPending = false;
  ppu.vramAddress = ppu.tempAddress;
  if (!renderingNow()) announceAddress(dotPpu.nextDotTick, ppu.vramAddress);
}

void refreshOpenBus() { driveLatch<0xFF>(ppu.dataLatch); }

void recheckOpenBus() { noFadeBefore = 0; }
