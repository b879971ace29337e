#include "ppu/dot_ppu_background.h"

#include "cart/board_lines.h"
#include "cart/mapper_plugin.h"
#include "ppu/dot_ppu_bus.h"
#include "ppu/dot_ppu_state.h"

namespace {

// The tile a fetch at `dot` fills: 2-33 across the line, 34-35 for the next.
inline unsigned tileIndex(unsigned dot) {
  return dot <= 256 ? ((dot - 1) >> 3) + 2 : 34 + ((dot - 321) >> 3);
}

inline unsigned patternAddress(uint8_t name, uint16_t v) {
  return ((ppu.control & 0x10) << 8) | (name << 4) | ((v >> 12) & 7);
}

void fetchName(uint64_t tick, const FetchListeners& listeners) {
  uint16_t address = nameAddress(ppu.vramAddress);
  if (listeners.announce) announceAddress(tick, address);
  dotPpu.nameByte = readNameTable(address);
}

void fetchAttribute(uint64_t tick, const FetchListeners& listeners) {
  uint16_t v = ppu.vramAddress;
  uint16_t address = attributeAddress(v);
  if (listeners.announce) announceAddress(tick, address);
  dotPpu.attributeBits = (readNameTable(address) >> attributeShiftOf(v)) & 3;
}

void fetchPatternLow(uint64_t tick, const FetchListeners& listeners) {
  uint16_t v = ppu.vramAddress;
  unsigned address = patternAddress(dotPpu.nameByte, v);
  if (listeners.announce)
    announceAddress(tick, static_cast<uint16_t>(address));
  else if (listeners.hook)
    listeners.hook((ppu.control >> 4) & 1, dotPpu.nameByte, v & 0x3FF);
  dotPpu.patternLow = readPattern(address);
}

void fetchPatternHigh(unsigned dot, uint64_t tick, const FetchListeners& listeners) {
  unsigned address = patternAddress(dotPpu.nameByte, ppu.vramAddress) + 8;
  if (listeners.announce) announceAddress(tick, static_cast<uint16_t>(address));
  dotPpu.tiles[tileIndex(dot)] =
      DotTile{dotPpu.patternLow, readPattern(address), dotPpu.attributeBits};
}

// A whole group with nobody listening: its four fetches and the coarse-X step.
void quietGroup(unsigned dot) {
  uint16_t v = ppu.vramAddress;
  const uint8_t* page = ppu.nameTablePages[(v >> 10) & 3];
  uint8_t name = page[v & 0x3FF];
  uint8_t attribute =
      (page[0x3C0 | ((v >> 4) & 0x38) | ((v >> 2) & 0x07)] >> attributeShiftOf(v)) & 3;
  unsigned address = patternAddress(name, v);
  const uint8_t* row = ppu.chrPages[(address >> 10) & 7] + (address & 0x3FF);
  dotPpu.nameByte = name;
  dotPpu.attributeBits = attribute;
  dotPpu.patternLow = row[0];
  dotPpu.tiles[tileIndex(dot)] = DotTile{row[0], row[8], attribute};
  stepCoarseX();
  if (dot == 249) stepFineY();
}

// One dot of a fetch group (dots 1-256 and 321-336).
void groupDot(unsigned dot, uint64_t tick, const FetchListeners& listeners) {
  switch (dot & 7) {
    case 1:
      fetchName(tick, listeners);
      break;
    case 3:
      fetchAttribute(tick, listeners);
      break;
    case 5:
      fetchPatternLow(tick, listeners);
      break;
    case 7:
      fetchPatternHigh(dot, tick, listeners);
      break;
    case 0:
      stepCoarseX();
      if (dot == 256) stepFineY();
      break;
    default:
      break;
  }
}

void groupDots(unsigned from, unsigned to, uint64_t lineTick, const FetchListeners& listeners) {
  unsigned dot = from;
  while (dot < to) {
    if ((dot & 7) == 1 && dot + 8 <= to && !listeners.announce && !listeners.hook) {
      quietGroup(dot);
      dot += 8;
      continue;
    }
    groupDot(dot, lineTick + uint64_t{dot} * dotPpu.dotTicks, listeners);
    ++dot;
  }
}

}  // namespace

FetchListeners fetchListeners() {
  if (boardLines.ppuAddress) return FetchListeners{true, nullptr};
  return FetchListeners{false, instanceEntry<MapperFetchHook>(instanceFetchHook)};
}

void backgroundDots(unsigned from, unsigned to, uint64_t lineTick,
                    const FetchListeners& listeners) {
  if (from < 257) groupDots(from < 1 ? 1 : from, to < 257 ? to : 257, lineTick, listeners);
  if (to > 321) groupDots(from > 321 ? from : 321, to < 337 ? to : 337, lineTick, listeners);
  // Two more name fetches end the line; nothing uses them.
  for (unsigned dot : {337u, 339u})
    if (from <= dot && dot < to) fetchName(lineTick + uint64_t{dot} * dotPpu.dotTicks, listeners);
}

void stepCoarseX() {
  uint16_t v = ppu.vramAddress;
  if ((v & 0x1F) == 31)
    v = static_cast<uint16_t>((v & ~0x1Fu) ^ 0x0400);
  else
    ++v;
  ppu.vramAddress = v;
}

void stepFineY() {
  uint16_t v = ppu.vramAddress;
  if ((v & 0x7000) != 0x7000) {
    ppu.vramAddress = static_cast<uint16_t>(v + 0x1000);
    return;
  }
  v &= 0x0FFF;
  unsigned coarseY = (v >> 5) & 0x1F;
  if (coarseY == 29) {
    coarseY = 0;
    v ^= 0x0800;
  } else if (coarseY == 31) {
    coarseY = 0;
  } else {
    ++coarseY;
  }
  ppu.vramAddress = static_cast<uint16_t>((v & ~0x03E0u) | (coarseY << 5));
}

void copyHorizontalScroll() {
  ppu.vramAddress =
      static_cast<uint16_t>((ppu.vramAddress & ~0x041Fu) | (ppu.tempAddress & 0x041F));
}

void copyVerticalScroll() {
  ppu.vramAddress =
      static_cast<uint16_t>((ppu.vramAddress & ~0x7BE0u) | (ppu.tempAddress & 0x7BE0));
}
