// 5 MMC5 (ExROM, Nintendo). Registers at $5000-$5FFF:
//   $5000-$5015 sound (apu/chips/mmc5_sound.h; $5015 reads the length status)
//   $5100 PRG mode: 0 one 32 KB bank, 1 two 16 KB, 2 16 + 8 + 8 KB, 3 four 8 KB
//   $5101 CHR mode: 0 8 KB, 1 4 KB, 2 2 KB, 3 1 KB banks
//   $5102, $5103 work RAM writes allowed while they hold 2 and 1
//   $5104 ExRAM mode: 0 a name table, 1 extended attributes, 2 RAM, 3 RAM read-only
//   $5105 name tables, two bits a quarter: CIRAM page 0, page 1, ExRAM, fill
//   $5106, $5107 fill tile and fill palette
//   $5113 8 KB work RAM bank at $6000
//   $5114-$5117 PRG banks at $8000-$E000 (bit 7 set: ROM, else work RAM;
//         $5117 always ROM), used as the PRG mode groups them
//   $5120-$5127 CHR set A, $5128-$512B set B, $5130 their upper bits
//   $5200 vertical split: bit 7 on, bit 6 the right side, bits 0-4 the column
//         (in the exact model the chip's view: the first two tiles of line 0,
//         fetched before the frame is seen to begin, are not split)
//   $5201 the split's vertical scroll, $5202 its 4 KB CHR bank
//   $5203 IRQ line, $5204 bit 7 IRQ enable (read: bit 7 pending, cleared by
//         the read, bit 6 in frame)
//   $5205, $5206 multiplier: write the factors, read the product low, high
//   $5C00-$5FFF ExRAM (1 KB, a board memory block "mmc5 exram")
// CHR sets: with 8x16 sprites, set A serves the sprites and set B the
// background; with 8x8 sprites the set written last serves both. Extended
// attributes give each background tile its own 4 KB CHR bank and palette
// from the ExRAM byte of its name-table position. The scanline counter sees
// the start of every rendered line (the line hooks, or in the exact model
// the three fetches of one name-table address that begin each line): the
// first line starts the frame at 0, each later one counts on and requests
// the IRQ when it reaches $5203. In the exact model the board counts the
// line's fetches, as the chip does, to tell sprites from background.
// Work RAM: the header's size, or 64 KB (in 8 KB banks) for iNES 1 images.
#include <cstring>

#include "apu/chips/mmc5_sound.h"
#include "mappers/board.h"
#include "mappers/board_state.h"
#include "mappers/mapper_registry.h"

namespace {

// A tile of the vertical split: what its fetches read.
struct SplitTile {
  uint8_t tile = 0;
  uint8_t fineY = 0;
  uint8_t palette = 0;
};

struct Mmc5 {
  uint8_t prgMode = 3;
  uint8_t chrMode = 0;
  uint8_t ramProtect[2] = {};
  uint8_t exramMode = 0;
  uint8_t nameTables = 0;
  uint8_t fillTile = 0;
  uint8_t fillPalette = 0;
  uint8_t ramBank = 0;
  uint8_t prg[4] = {0xFF, 0xFF, 0xFF, 0xFF};  // $5114-$5117
  uint16_t chr[12] = {};                      // $5120-$512B with $5130's bits
  uint8_t chrHigh = 0;
  bool lastSetB = false;
  uint8_t split[3] = {};
  uint8_t irqLine = 0;
  bool irqEnabled = false;
  bool irqPending = false;
  bool inFrame = false;
  uint8_t scanline = 0;
  uint8_t factors[2] = {0xFF, 0xFF};
  // What the renderer is fetching: -1 unknown, 0 background, 1 sprites.
  int8_t fetching = -1;
  // Exact model: the last name-table address heard and how often in a row.
  uint16_t lastNameAddress = 0;
  uint8_t sameNameFetches = 0;
  uint64_t lastFetchTick = 0;
  uint16_t fetchIndex = 0;  // the fetch of the line, counted from its start
  uint8_t lineTile = 0;     // scanline model: the background fetch of the line
  uint8_t tilePalette = 0;
  bool attributeShown = false;
  bool patternShown = false;
  bool splitting = false;
  SplitTile splitFetch{};
  Mmc5Sound sound;
} mmc5;

uint8_t* exram = nullptr;
uint8_t exramFallback[1024];
uint8_t fillPage[1024];
uint8_t attributePage[1024];
uint8_t splitNamePage[1024];
uint8_t splitPatternPage[1024];

bool ramWritable() { return mmc5.ramProtect[0] == 2 && mmc5.ramProtect[1] == 1; }
bool spritesTall() { return (host::ppuRegisters() & 0x20) != 0; }

// ---- PRG ----
// Maps 8 KB at CPU slot `slot` from register value `value` (bit 7 ROM).
void map8k(uintptr_t slot, uint8_t value, bool rom) {
  if (rom)
    host::mapPrg8k(slot, value & 0x7F);
  else
    host::mapWram8k(slot, value & 0x07);
}

void applyPrg() {
  map8k(6, mmc5.ramBank, false);
  const uint8_t* r = mmc5.prg;
  const auto isRom = [](uint8_t value) { return (value & 0x80) != 0; };
  switch (mmc5.prgMode & 3) {
    case 0:
      for (unsigned k = 0; k < 4; ++k)
        map8k(8 + 2 * k, static_cast<uint8_t>((r[3] & 0x7C) + k), true);
      break;
    case 1:
      map8k(8, static_cast<uint8_t>(r[1] & ~1), isRom(r[1]));
      map8k(10, static_cast<uint8_t>(r[1] | 1), isRom(r[1]));
      map8k(12, static_cast<uint8_t>(r[3] & ~1), true);
      map8k(14, static_cast<uint8_t>(r[3] | 1), true);
      break;
    case 2:
      map8k(8, static_cast<uint8_t>(r[1] & ~1), isRom(r[1]));
      map8k(10, static_cast<uint8_t>(r[1] | 1), isRom(r[1]));
      map8k(12, r[2], isRom(r[2]));
      map8k(14, r[3], true);
      break;
    default:
      for (unsigned k = 0; k < 3; ++k) map8k(8 + 2 * k, r[k], isRom(r[k]));
      map8k(14, r[3], true);
      break;
  }
}

// The register of a PRG slot holds RAM (writes go there) while its bit 7 is clear.
bool slotIsRam(uintptr_t slot) {
  if (slot < 8) return true;
  const uint8_t* r = mmc5.prg;
  switch (mmc5.prgMode & 3) {
    case 0:
      return false;
    case 1:
      return slot < 12 && !(r[1] & 0x80);
    case 2:
      return slot < 12 ? !(r[1] & 0x80) : slot < 14 && !(r[2] & 0x80);
    default:
      return slot < 14 && !(r[(slot - 8) / 2] & 0x80);
  }
}

// ---- CHR ----
// Maps the eight pattern pages from set A (registers 0-7) or set B (8-11,
// which repeat over both pattern tables).
void mapChrSet(bool setB) {
  const unsigned kb = 8u >> (mmc5.chrMode & 3);  // 8, 4, 2 or 1 KB banks
  for (unsigned slot = 0; slot < 8; slot += kb) {
    const unsigned last = (slot & (setB ? 3 : 7)) + kb - 1;
    const unsigned r = setB ? 8 + (last < 3 ? last : 3) : last;
    board::mapChr(kb, slot, mmc5.chr[r]);
  }
}

void applyChr() { mapChrSet(spritesTall() ? mmc5.fetching == 0 : mmc5.lastSetB); }

// ---- name tables ----
void applyNameTables() {
  for (uint32_t quarter = 0; quarter < 4; ++quarter) {
    switch ((mmc5.nameTables >> (2 * quarter)) & 3) {
      case 0:
      case 1:
        break;
      case 2:
        host::mapNameTable(quarter, mmc5.exramMode <= 1 ? exram : fillPage);
        break;
      default:
        host::mapNameTable(quarter, fillPage);
        break;
    }
  }
}

void applyCiram() {
  const unsigned n = mmc5.nameTables;
  host::setNameTables(n & 1, (n >> 2) & 1, (n >> 4) & 1, (n >> 6) & 1);
  applyNameTables();
}

void refillFillPage() {
  std::memset(fillPage, mmc5.fillTile, 960);
  std::memset(fillPage + 960, (mmc5.fillPalette & 3) * 0x55, 64);
}

void applyAll() {
  applyPrg();
  applyChr();
  refillFillPage();
  applyCiram();
}

// ---- the scanline counter ----
void setPending(bool up) {
  mmc5.irqPending = up;
  host::setIrqLine(up && mmc5.irqEnabled);
}

void lineStarts() {
  if (!mmc5.inFrame) {
    mmc5.inFrame = true;
    mmc5.scanline = 0;
    setPending(false);
    return;
  }
  ++mmc5.scanline;
  if (mmc5.scanline == mmc5.irqLine && mmc5.irqLine != 0) setPending(true);
}

void frameEnds() { mmc5.inFrame = false; }

bool hearsPpuBus() { return host::facts().exactTiming != 0; }

uintptr_t scanlineHook(uintptr_t line, uintptr_t mask) {
  if (hearsPpuBus()) return 0;
  mmc5.lineTile = 0;
  if (!(mask & 0x18) || line >= 240) {
    frameEnds();
    return 0;
  }
  lineStarts();
  return 0;
}

// The vertical split: the tiles on one side of column $5200 AND 31 come from
// ExRAM as a name table of their own, scrolled by $5201, with the 4 KB CHR
// bank of $5202.
bool inSplit(unsigned column) {
  if (!(mmc5.split[0] & 0x80) || mmc5.exramMode > 1) return false;
  const unsigned edge = mmc5.split[0] & 0x1F;
  return (mmc5.split[0] & 0x40) ? column >= edge : column < edge;
}

SplitTile splitTileAt(unsigned column, unsigned line) {
  const unsigned y = (mmc5.split[1] + line) % 240;
  const unsigned row = y >> 3, x = column & 31;
  const uint8_t attributes = exram[0x3C0 + (row >> 2) * 8 + (x >> 2)];
  SplitTile split;
  split.tile = exram[row * 32 + x];
  split.fineY = static_cast<uint8_t>(y & 7);
  split.palette = static_cast<uint8_t>((attributes >> (((row & 2) << 1) | (x & 2))) & 3);
  return split;
}

// The exact model's PPU bus. Three fetches of one name-table address begin
// every rendered line (the two dummy fetches that end the line before and the
// first of its own); the PPU idle between two fetches ends the frame. The fetches that follow are
// counted as the chip counts them: 128 of the background (dots 1-256), 32 of the sprites (257-320)
// and 8 of the next line's first tiles, each announced before the PPU reads.
constexpr uint16_t spriteFetches = 128;
constexpr uint16_t prefetches = 160;

void lineDetected() {
  lineStarts();
  mmc5.fetchIndex = 0;
}

// The PPU idle for more than three CPU cycles (vertical blank, rendering
// off): the frame has ended, and the fetches before it count for no line.
void noteIdle() {
  const uint64_t tick = host::ppuTick();
  if (tick - mmc5.lastFetchTick > 3 * uint64_t{host::facts().ticksPerCpuCycle}) {
    frameEnds();
    mmc5.sameNameFetches = 0;
  }
  mmc5.lastFetchTick = tick;
}

// Extended attributes: the attribute fetch that follows a tile's name-table
// fetch reads, for this one byte, a page that holds the tile's palette.
void showTilePalette(uint16_t address) {
  const uint32_t quarter = (address >> 10) & 3;
  std::memset(attributePage, (mmc5.tilePalette & 3) * 0x55, sizeof attributePage);
  host::mapNameTable(quarter, attributePage);
  mmc5.attributeShown = true;
}

void hideTilePalette() {
  mmc5.attributeShown = mmc5.patternShown = mmc5.splitting = false;
  applyCiram();
}

// A split tile's fetches read, each for its one byte, pages that hold what
// the split shows: its tile number, its palette, its pattern row.
void showSplitFetch(unsigned step, uint16_t address) {
  const SplitTile& split = mmc5.splitFetch;
  if (step == 0) {
    splitNamePage[address & 0x3FF] = split.tile;
    host::mapNameTable((address >> 10) & 3, splitNamePage);
    mmc5.attributeShown = true;
    return;
  }
  if (step == 1) {
    mmc5.tilePalette = split.palette;
    showTilePalette(address);
    return;
  }
  // The split's bank, found through pattern pages 8-11, which the PPU never shows.
  board::mapChr(4, 8, mmc5.split[2]);
  const uint8_t* bank = host::getPpuPage(8 + (split.tile >> 6));
  splitPatternPage[address & 0x3FF] = bank[(split.tile & 0x3F) * 16 + split.fineY + (step - 2) * 8];
  host::mapPatternPage((address >> 10) & 7, splitPatternPage);
  mmc5.patternShown = true;
}

void countFetch(uint16_t address) {
  const uint16_t index = mmc5.fetchIndex++;
  if (spritesTall() && index == spriteFetches) mapChrSet(false);
  if (spritesTall() && (index == 0 || index == prefetches)) mapChrSet(true);
  const bool background = index < spriteFetches || (index >= prefetches && index < prefetches + 8);
  if (!background) return;
  const unsigned step = index & 3;
  if (step == 0) {
    // The line's tiles 2-33, then the next line's 0 and 1.
    const bool next = index >= prefetches;
    const unsigned column = next ? (index - prefetches) / 4 : index / 4 + 2;
    mmc5.splitting = inSplit(column);
    if (mmc5.splitting) mmc5.splitFetch = splitTileAt(column, mmc5.scanline + (next ? 1 : 0));
  }
  if (mmc5.splitting) {
    showSplitFetch(step, address);
    return;
  }
  if (mmc5.exramMode != 1) return;
  if (step == 0 && (address & 0x3FF) < 960) {
    const uint8_t attributes = exram[address & 0x3FF];
    board::mapChr(4, (host::ppuRegisters() & 0x10) ? 4 : 0,
                  uintptr_t{mmc5.chrHigh} << 6 | (attributes & 0x3F));
    mmc5.tilePalette = attributes >> 6;
  } else if (step == 1) {
    showTilePalette(address);
  }
}

void ppuAddress(uint16_t address) {
  if (mmc5.attributeShown) hideTilePalette();
  if (mmc5.patternShown) {
    mmc5.patternShown = false;
    applyChr();
  }
  noteIdle();
  const bool name = (address & 0x3000) == 0x2000;
  if (name && address == mmc5.lastNameAddress && mmc5.sameNameFetches) {
    if (++mmc5.sameNameFetches == 3) lineDetected();
  } else {
    mmc5.lastNameAddress = address;
    mmc5.sameNameFetches = name ? 1 : 0;
  }
  if (mmc5.inFrame) countFetch(address);
}

// ---- the renderer's fetches (scanline model) ----
// Sprite fetches (offset -1, and the announcement before the sprites' rows
// are read) take set A with 8x16 sprites; background fetches set B, or with
// extended attributes their tile's own 4 KB bank and palette.
uintptr_t fetchHook(uintptr_t table, uintptr_t, intptr_t offset) {
  if (table == 2 || offset < 0) {
    if (mmc5.fetching != 1) {
      mmc5.fetching = 1;
      mapChrSet(spritesTall() ? false : mmc5.lastSetB);
    }
    return 0;
  }
  const unsigned column = mmc5.lineTile++;
  if (inSplit(column)) {
    const SplitTile split = splitTileAt(column, mmc5.scanline);
    board::mapChr(4, table * 4, mmc5.split[2]);
    mmc5.fetching = -1;
    return fetchPaletteResult | fetchTileResult | split.palette | uintptr_t{split.tile} << 16 |
           uintptr_t{split.fineY} << 24;
  }
  if (mmc5.exramMode == 1 && offset < 960) {
    const uint8_t attributes = exram[offset];
    board::mapChr(4, table * 4, uintptr_t{mmc5.chrHigh} << 6 | (attributes & 0x3F));
    mmc5.fetching = -1;
    return fetchPaletteResult | (attributes >> 6);
  }
  if (mmc5.fetching != 0) {
    mmc5.fetching = 0;
    mapChrSet(spritesTall() || mmc5.lastSetB);
  }
  return 0;
}

// ---- registers ----
void writeRegister(uint16_t address, uint8_t value) {
  if (address <= 0x5015) {
    mmc5.sound.write(address, value, host::soundLevel);
    return;
  }
  if (address >= 0x5120 && address <= 0x512B) {
    const unsigned r = address - 0x5120;
    mmc5.chr[r] = static_cast<uint16_t>(mmc5.chrHigh << 8 | value);
    mmc5.lastSetB = r >= 8;
    mmc5.fetching = -1;
    applyChr();
    return;
  }
  if (address >= 0x5114 && address <= 0x5117) {
    mmc5.prg[address - 0x5114] = value;
    applyPrg();
    return;
  }
  switch (address) {
    case 0x5100:
      mmc5.prgMode = value & 3;
      applyPrg();
      break;
    case 0x5101:
      mmc5.chrMode = value & 3;
      applyChr();
      break;
    case 0x5102:
    case 0x5103:
      mmc5.ramProtect[address - 0x5102] = value & 3;
      break;
    case 0x5104:
      mmc5.exramMode = value & 3;
      applyNameTables();
      break;
    case 0x5105:
      mmc5.nameTables = value;
      applyCiram();
      break;
    case 0x5106:
    case 0x5107:
      if (address == 0x5106)
        mmc5.fillTile = value;
      else
        mmc5.fillPalette = value & 3;
      refillFillPage();
      break;
    case 0x5113:
      mmc5.ramBank = value & 7;
      applyPrg();
      break;
    case 0x5130:
      mmc5.chrHigh = value & 3;
      break;
    case 0x5200:
    case 0x5201:
    case 0x5202:
      mmc5.split[address - 0x5200] = value;
      break;
    case 0x5203:
      mmc5.irqLine = value;
      break;
    case 0x5204:
      mmc5.irqEnabled = value & 0x80;
      setPending(mmc5.irqPending);
      break;
    case 0x5205:
    case 0x5206:
      mmc5.factors[address - 0x5205] = value;
      break;
    default:
      break;
  }
}

void write5(uintptr_t page, uintptr_t offset, uintptr_t value) {
  const uint16_t address = board::address(page, offset);
  const uint8_t byte = static_cast<uint8_t>(value);
  if (address >= 0x5C00) {
    // As a name table or attributes ExRAM takes writes only while the PPU
    // renders (0 otherwise); mode 2 is plain RAM, mode 3 read-only.
    if (mmc5.exramMode == 2)
      exram[address & 0x3FF] = byte;
    else if (mmc5.exramMode < 2)
      exram[address & 0x3FF] = mmc5.inFrame ? byte : 0;
    return;
  }
  writeRegister(address, byte);
}

uintptr_t read5(uintptr_t page, uintptr_t offset) {
  const uint16_t address = board::address(page, offset);
  if (address >= 0x5C00) return mmc5.exramMode >= 2 ? exram[address & 0x3FF] : address >> 8;
  switch (address) {
    case 0x5015:
      return mmc5.sound.status();
    case 0x5204: {
      const uint8_t status =
          static_cast<uint8_t>((mmc5.irqPending ? 0x80 : 0) | (mmc5.inFrame ? 0x40 : 0));
      setPending(false);
      return status;
    }
    case 0x5205:
      return (mmc5.factors[0] * mmc5.factors[1]) & 0xFF;
    case 0x5206:
      return (mmc5.factors[0] * mmc5.factors[1]) >> 8;
    default:
      return address >> 8;
  }
}

// Work RAM writes at $6000-$DFFF, wherever a RAM bank is mapped.
void writeCartridge(uintptr_t page, uintptr_t offset, uintptr_t value) {
  if (ramWritable() && slotIsRam(page & ~uintptr_t{1})) board::writeWorkRam(page, offset, value);
}

uint32_t cpuClock(uint32_t cycles) {
  mmc5.sound.run(cycles, host::soundLevel);
  return chipIdle;
}

// ---- state ----
void describe(StateIo& io) {
  io(mmc5.prgMode)(mmc5.chrMode)(mmc5.ramProtect)(mmc5.exramMode)(mmc5.nameTables)(mmc5.fillTile)(
      mmc5.fillPalette)(mmc5.ramBank)(mmc5.prg)(mmc5.chr)(mmc5.chrHigh)(mmc5.lastSetB)(mmc5.split)(
      mmc5.irqLine)(mmc5.irqEnabled)(mmc5.irqPending)(mmc5.inFrame)(mmc5.scanline)(mmc5.factors)(
      mmc5.lastNameAddress)(mmc5.sameNameFetches)(mmc5.lastFetchTick);
  mmc5.sound.describe(io);
}

void restore() {
  mmc5.fetching = -1;
  mmc5.attributeShown = false;
  applyAll();
  setPending(mmc5.irqPending);
  host::soundLevel(0, mmc5.sound.level());
}

using State = DescribedState<describe, restore>;

void reset(uintptr_t*, uintptr_t powerOn) {
  exram = host::boardRam("mmc5 exram", sizeof exramFallback);
  if (!exram) exram = exramFallback;
  if (powerOn) {
    mmc5 = Mmc5{};
    mmc5.sound.reset();
    std::memset(exram, 0, 1024);
  }
  host::setWriteHandler(5, write5);
  host::setReadHandler(5, read5);
  board::setWriteHandlers(6, 15, writeCartridge);
  applyAll();
}

// 64 KB of work RAM unless the header says otherwise; a battery keeps it all.
uintptr_t batteryBytes() {
  if (host::nes2()) return host::facts().prgNvramBytes;
  return 65536;
}

const BoardExtension extension{.version = BOARD_EXTENSION_VERSION,
                               .cpuClock = cpuClock,
                               .ppuAddress = ppuAddress,
                               .soundUnit = Mmc5Sound::unit,
                               .stateSize = State::size,
                               .saveState = State::save,
                               .loadState = State::load,
                               .fetchReports = fetchPalette | fetchSpriteRows | fetchTiles};

}  // namespace

extern const MapperDefinition mmc5Board{5,       reset,   nullptr,    scanlineHook, fetchHook,
                                        nullptr, nullptr, &extension, batteryBytes};
