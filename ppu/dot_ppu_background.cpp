#include "ppu/dot_ppu_background.h"

#include <algorithm>
#include <cstring>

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

void fetchName(unsigned dot, uint64_t tick, const FetchListeners& listeners) {
  uint16_t address = nameAddress(ppu.vramAddress);
  if (listeners.announce) announceAddress(tick, address);
  dotPpu.nameByte = readNameTable(address);
  if (listeners.noted) noteFetch(dot, address, dotPpu.nameByte);
}

void fetchAttribute(unsigned dot, uint64_t tick, const FetchListeners& listeners) {
  uint16_t v = ppu.vramAddress;
  uint16_t address = attributeAddress(v);
  if (listeners.announce) announceAddress(tick, address);
  const uint8_t byte = readNameTable(address);
  dotPpu.attributeBits = (byte >> attributeShiftOf(v)) & 3;
  if (listeners.noted) noteFetch(dot, address, byte);
}

void fetchPatternLow(unsigned dot, uint64_t tick, const FetchListeners& listeners) {
  uint16_t v = ppu.vramAddress;
  unsigned address = patternAddress(dotPpu.nameByte, v);
  if (listeners.announce)
    announceAddress(tick, static_cast<uint16_t>(address));
  else if (listeners.hook)
    listeners.hook((ppu.control >> 4) & 1, dotPpu.nameByte, v & 0x3FF);
  dotPpu.patternLow = readPattern(address);
  if (listeners.noted) noteFetch(dot, static_cast<uint16_t>(address), dotPpu.patternLow);
}

void fetchPatternHigh(unsigned dot, uint64_t tick, const FetchListeners& listeners) {
  unsigned address = patternAddress(dotPpu.nameByte, ppu.vramAddress) + 8;
  if (listeners.announce) announceAddress(tick, static_cast<uint16_t>(address));
  const uint8_t high = readPattern(address);
  dotPpu.tiles[tileIndex(dot)] = DotTile{dotPpu.patternLow, high, dotPpu.attributeBits};
  if (listeners.noted) noteFetch(dot, static_cast<uint16_t>(address), high);
}

// The tiles of columns [column, end) of one name-table row. Most boards map
// the four pages of a pattern half back to back, so that a tile's row is one
// offset from the first. Two columns side by side from an even one share
// their attribute bits.
template <bool BackToBack>
DotTile* fetchRow(DotTile* out, const uint8_t* page, unsigned coarseY, unsigned column,
                  unsigned end, const uint8_t* const* patterns, uint8_t& name) {
  const uint8_t* names = page + coarseY * 32;
  const uint8_t* attributes = page + 0x3C0 + ((coarseY >> 2) << 3);
  const unsigned shiftY = (coarseY & 2) << 1;
  auto attributeOf = [&](unsigned c) {
    return static_cast<uint8_t>((attributes[c >> 2] >> (shiftY | (c & 2))) & 3);
  };
  auto tile = [&](unsigned c, uint8_t attribute) {
    name = names[c];
    const uint8_t* row =
        BackToBack ? patterns[0] + name * 16 : patterns[name >> 6] + (name & 0x3F) * 16;
    *out++ = DotTile{row[0], row[8], attribute};
  };
  unsigned c = column;
  if ((c & 1) && c < end) tile(c, attributeOf(c)), ++c;
  for (; c + 2 <= end; c += 2) {
    const uint8_t attribute = attributeOf(c);
    tile(c, attribute);
    tile(c + 1, attribute);
  }
  if (c < end) tile(c, attributeOf(c));
  return out;
}

// Whole groups with nobody listening: their fetches and coarse-X steps, the
// group ending at dot 256 with the fine-Y step too. The tiles come in runs
// along one row of a name table.
void quietGroups(unsigned dot, unsigned groups) {
  uint16_t v = ppu.vramAddress;
  const uint8_t* patterns[4];
  const unsigned half = (ppu.control & 0x10) ? 4 : 0;
  for (unsigned k = 0; k < 4; ++k) patterns[k] = ppu.chrPages[half + k] + ((v >> 12) & 7);
  const bool backToBack = patterns[1] == patterns[0] + 1024 && patterns[2] == patterns[0] + 2048 &&
                          patterns[3] == patterns[0] + 3072;
  DotTile* out = dotPpu.tiles + tileIndex(dot);
  uint8_t name = 0;
  while (groups) {
    unsigned column = v & 0x1F;
    unsigned run = std::min(groups, 32 - column);
    const uint8_t* page = ppu.nameTablePages[(v >> 10) & 3];
    unsigned coarseY = (v >> 5) & 0x1F;
    out = backToBack ? fetchRow<true>(out, page, coarseY, column, column + run, patterns, name)
                     : fetchRow<false>(out, page, coarseY, column, column + run, patterns, name);
    groups -= run;
    v = column + run == 32 ? static_cast<uint16_t>((v & ~0x1Fu) ^ 0x0400)
                           : static_cast<uint16_t>(v + run);
  }
  // The latches keep what the last group fetched.
  dotPpu.nameByte = name;
  dotPpu.attributeBits = out[-1].attribute;
  dotPpu.patternLow = out[-1].low;
  ppu.vramAddress = v;
  if (out == dotPpu.tiles + 34) stepFineY();
}

// One dot of a fetch group (dots 1-256 and 321-336).
void groupDot(unsigned dot, uint64_t tick, const FetchListeners& listeners) {
  switch (dot & 7) {
    case 1:
      fetchName(dot, tick, listeners);
      break;
    case 3:
      fetchAttribute(dot, tick, listeners);
      break;
    case 5:
      fetchPatternLow(dot, tick, listeners);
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

// Quiet dots of a group nobody hears, done at group granularity.
void quietDots(unsigned from, unsigned to) {
  static const FetchListeners nobody{false, nullptr, false};
  for (unsigned dot = from; dot < to; ++dot) groupDot(dot, 0, nobody);
}

// A group nobody hears that a stretch began but did not finish. Its dots
// are owed: done whole with the rest of the group when a later stretch
// finishes it, or one by one when something that shapes the fetches is
// about to change first. The pages are kept in case a bank switch comes
// between, so that the owed fetches read what they would have read.
struct OwedGroup {
  bool owed = false;
  unsigned from = 0;
  unsigned to = 0;
  // The pages the group reads: the name table v is in and the four pattern
  // pages of the background's half.
  unsigned nameSlot = 0;
  unsigned patternSlot = 0;
  uint8_t* names = nullptr;
  uint8_t* patterns[4] = {};

  void owe(unsigned a, unsigned b) {
    owed = true;
    from = a;
    to = b;
    nameSlot = (ppu.vramAddress >> 10) & 3;
    patternSlot = (ppu.control & 0x10) ? 4 : 0;
    names = ppu.nameTablePages[nameSlot];
    std::memcpy(patterns, ppu.chrPages + patternSlot, sizeof patterns);
  }
  bool pagesKept() const {
    const uint8_t* const* now = ppu.chrPages + patternSlot;
    return names == ppu.nameTablePages[nameSlot] && patterns[0] == now[0] &&
           patterns[1] == now[1] && patterns[2] == now[2] && patterns[3] == now[3];
  }
  // Does the owed dots now, with the pages they would have seen.
  void pay() {
    owed = false;
    if (pagesKept()) return quietDots(from, to);
    uint8_t* namesNow = ppu.nameTablePages[nameSlot];
    uint8_t* patternsNow[4];
    std::memcpy(patternsNow, ppu.chrPages + patternSlot, sizeof patternsNow);
    ppu.nameTablePages[nameSlot] = names;
    std::memcpy(ppu.chrPages + patternSlot, patterns, sizeof patterns);
    quietDots(from, to);
    ppu.nameTablePages[nameSlot] = namesNow;
    std::memcpy(ppu.chrPages + patternSlot, patternsNow, sizeof patternsNow);
  }
};

OwedGroup owedGroup;

// A whole group someone hears: its four fetches at their dots, then the
// steps. A board hears each address before its byte is read, so that a bank
// it switches on what it hears is the one read.
void heardGroup(unsigned dot, uint64_t lineTick, const FetchListeners& listeners) {
  if (!listeners.announce) {
    const uint64_t tick = lineTick + uint64_t{dot} * dotPpu.dotTicks;
    fetchName(dot, tick, listeners);
    fetchAttribute(dot + 2, tick, listeners);
    fetchPatternLow(dot + 4, tick, listeners);
    fetchPatternHigh(dot + 6, tick, listeners);
  } else {
    const uint64_t dotTicks = dotPpu.dotTicks;
    uint64_t tick = lineTick + uint64_t{dot} * dotTicks;
    void (*const hear)(uint16_t) = boardLines.ppuAddress;
    const uint16_t v = ppu.vramAddress;
    const uint16_t nameAt = nameAddress(v);
    dotBusTick = tick;
    hear(nameAt);
    const uint8_t name = readNameTable(nameAt);
    const uint16_t attributeAt = attributeAddress(v);
    dotBusTick = tick += 2 * dotTicks;
    hear(attributeAt);
    const uint8_t attribute = (readNameTable(attributeAt) >> attributeShiftOf(v)) & 3;
    const unsigned patternAt = patternAddress(name, v);
    dotBusTick = tick += 2 * dotTicks;
    hear(static_cast<uint16_t>(patternAt));
    const uint8_t low = readPattern(patternAt);
    dotBusTick = tick += 2 * dotTicks;
    hear(static_cast<uint16_t>(patternAt + 8));
    dotPpu.nameByte = name;
    dotPpu.attributeBits = attribute;
    dotPpu.patternLow = low;
    dotPpu.tiles[tileIndex(dot)] = DotTile{low, readPattern(patternAt + 8), attribute};
  }
  stepCoarseX();
  if (dot == 249) stepFineY();
}

void heardDots(unsigned from, unsigned to, uint64_t lineTick, const FetchListeners& listeners) {
  unsigned dot = from;
  auto oneDot = [&] {
    groupDot(dot, lineTick + uint64_t{dot} * dotPpu.dotTicks, listeners);
    ++dot;
  };
  // The debugger is told of each fetch at its dot.
  if (!listeners.noted) {
    while (dot < to && (dot & 7) != 1) oneDot();
    for (; dot + 8 <= to; dot += 8) heardGroup(dot, lineTick, listeners);
  }
  while (dot < to) oneDot();
}

void groupDots(unsigned from, unsigned to, uint64_t lineTick, const FetchListeners& listeners) {
  unsigned dot = from;
  if (listeners.announce || listeners.hook || listeners.noted)
    return heardDots(from, to, lineTick, listeners);
  if (owedGroup.owed) {
    if (!owedGroup.pagesKept()) {
      owedGroup.pay();
    } else if (to < owedGroup.from + 8) {
      owedGroup.to = to;  // still within the owed group
      return;
    } else {
      dot = owedGroup.from;
      owedGroup.owed = false;
    }
  }
  for (; dot < to && (dot & 7) != 1; ++dot) quietDots(dot, dot + 1);
  if (unsigned groups = dot < to ? (to - dot) / 8 : 0) {
    quietGroups(dot, groups);
    dot += 8 * groups;
  }
  if (dot < to) owedGroup.owe(dot, to);
}

}  // namespace

void settleBackgroundFetches() {
  if (owedGroup.owed) owedGroup.pay();
}

void forgetOwedFetches() { owedGroup.owed = false; }

FetchListeners fetchListeners() {
  const bool noted = fetchesNoted();
  if (boardLines.ppuAddress) return FetchListeners{true, nullptr, noted};
  return FetchListeners{false, instanceEntry<MapperFetchHook>(instanceFetchHook), noted};
}

void backgroundDots(unsigned from, unsigned to, uint64_t lineTick,
                    const FetchListeners& listeners) {
  if (from < 257) groupDots(from < 1 ? 1 : from, to < 257 ? to : 257, lineTick, listeners);
  if (to > 321) groupDots(from > 321 ? from : 321, to < 337 ? to : 337, lineTick, listeners);
  // Two more name fetches end the line; nothing uses them.
  if (to > 337)
    for (unsigned dot : {337u, 339u})
      if (from <= dot && dot < to)
        fetchName(dot, lineTick + uint64_t{dot} * dotPpu.dotTicks, listeners);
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
