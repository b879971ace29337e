// 9 MMC2 (PxROM) and 10 MMC4 (FxROM): CHR banks chosen by two latches that the
// PPU itself sets when it fetches tile $FD or $FE of a pattern table.
//   $A000 PRG bank: MMC2 8 KB at $8000 (the last three 8 KB banks fixed at
//         $A000-$FFFF); MMC4 16 KB at $8000 (the last 16 KB fixed at $C000)
//   $B000 4 KB CHR bank at $0000 while latch 0 holds $FD    $C000 ... while it holds $FE
//   $D000 4 KB CHR bank at $1000 while latch 1 holds $FD    $E000 ... while it holds $FE
//   $F000 mirroring: bit 0 clear vertical, set horizontal
// MMC4 boards carry 8 KB of work RAM at $6000.
//
// The latch of a pattern table changes when the PPU reads the second plane
// of tile $FD or $FE from it: $0FD8 or $0FE8 for the MMC2's latch 0 (the
// MMC4's takes any row, $0FD8-$0FDF and $0FE8-$0FEF), $1FD8-$1FDF and
// $1FE8-$1FEF for latch 1. The read that sets it still sees the old bank, so
// the change is kept pending and applied at the next access. The board hears
// the PPU's addresses in the exact model, and the $2007 accesses in the
// classic one; there the renderer's fetch hook reports tiles, not rows, and
// latch 0 of the MMC2 switches on any row of its tiles, as the MMC4's does.
#include <cstring>

#include "mappers/board.h"
#include "mappers/mapper_registry.h"

namespace {

constexpr uint8_t noPending = 0xFF;

struct LatchBoard {
  bool mmc4 = false;
  uint8_t prg = 0;
  uint8_t chr[2][2] = {};  // [pattern table][latch is $FE]
  uint8_t mirroring = 0;
  uint8_t latch[2] = {0xFE, 0xFE};
  uint8_t pendingTable = noPending;  // the table whose latch changes at the next fetch
  uint8_t pendingLatch = 0;
} chip;

void applyChr(int table) { board::mapChr4k(table * 4, chip.chr[table][chip.latch[table] == 0xFE]); }

void applyMirroring() {
  if (chip.mirroring & 1)
    host::mirrorHorizontal();
  else
    host::mirrorVertical();
}

void applyAll() {
  if (chip.mmc4) {
    host::mapPrg16k(8, chip.prg);
    host::mapPrg16k(12, board::prg16kCount() - 1);
    host::mapWram8k(6, 0);
  } else {
    const uintptr_t last = board::prg8kCount() - 1;
    host::mapPrg8k(8, chip.prg);
    host::mapPrg8k(10, last - 2);
    host::mapPrg8k(12, last - 1);
    host::mapPrg8k(14, last);
  }
  applyChr(0);
  applyChr(1);
  applyMirroring();
}

void write(uintptr_t page, uintptr_t, uintptr_t value) {
  const uint8_t byte = static_cast<uint8_t>(value);
  switch (page) {
    case 0xA:
      chip.prg = byte & 0x0F;
      if (chip.mmc4)
        host::mapPrg16k(8, chip.prg);
      else
        host::mapPrg8k(8, chip.prg);
      break;
    case 0xB:
    case 0xC:
    case 0xD:
    case 0xE: {
      const int table = page >= 0xD;
      chip.chr[table][(page & 1) ? 0 : 1] = byte & 0x1F;
      applyChr(table);
      break;
    }
    case 0xF:
      chip.mirroring = byte & 1;
      applyMirroring();
      break;
  }
}

void takePending() {
  if (chip.pendingTable == noPending) return;
  chip.latch[chip.pendingTable] = chip.pendingLatch;
  applyChr(chip.pendingTable);
  chip.pendingTable = noPending;
}

void ppuAddress(uint16_t address) {
  takePending();
  if (address >= 0x2000) return;
  const unsigned table = address >> 12;
  const unsigned tileRow = address & 0x0FF8;
  const bool anyRow = chip.mmc4 || table == 1;
  const bool rowMatches = anyRow || (address & 7) == 0;
  if (!rowMatches || (tileRow != 0x0FD8 && tileRow != 0x0FE8)) return;
  const uint8_t tile = tileRow == 0x0FD8 ? 0xFD : 0xFE;
  if (chip.latch[table] == tile) return;
  chip.pendingTable = static_cast<uint8_t>(table);
  chip.pendingLatch = tile;
}

uintptr_t fetchHook(uintptr_t table, uintptr_t tile, intptr_t) {
  takePending();
  if ((tile == 0xFD || tile == 0xFE) && chip.latch[table & 1] != tile) {
    chip.pendingTable = static_cast<uint8_t>(table & 1);
    chip.pendingLatch = static_cast<uint8_t>(tile);
  }
  return 0;
}

void reset(bool mmc4, uintptr_t powerOn) {
  if (powerOn) {
    chip = LatchBoard{};
    chip.mmc4 = mmc4;
  }
  board::setWriteHandlers(10, 15, write);
  applyAll();
}
void resetMmc2(uintptr_t*, uintptr_t powerOn) { reset(false, powerOn); }
void resetMmc4(uintptr_t*, uintptr_t powerOn) { reset(true, powerOn); }

// State bytes: 0 PRG bank, 1-4 CHR banks ($B000, $C000, $D000, $E000 values),
// 5 mirroring, 6-7 latches 0 and 1, 8 table of the pending latch change (0xFF
// none), 9 its value.
void saveState(uint8_t* bytes) {
  std::memset(bytes, 0, MAPPER_STATE_BYTES);
  bytes[0] = chip.prg;
  bytes[1] = chip.chr[0][0];
  bytes[2] = chip.chr[0][1];
  bytes[3] = chip.chr[1][0];
  bytes[4] = chip.chr[1][1];
  bytes[5] = chip.mirroring;
  bytes[6] = chip.latch[0];
  bytes[7] = chip.latch[1];
  bytes[8] = chip.pendingTable;
  bytes[9] = chip.pendingLatch;
}

uint8_t latchValue(uint8_t byte) { return byte == 0xFD ? 0xFD : 0xFE; }

void loadState(uint8_t* bytes) {
  chip.prg = bytes[0] & 0x0F;
  chip.chr[0][0] = bytes[1] & 0x1F;
  chip.chr[0][1] = bytes[2] & 0x1F;
  chip.chr[1][0] = bytes[3] & 0x1F;
  chip.chr[1][1] = bytes[4] & 0x1F;
  chip.mirroring = bytes[5] & 1;
  chip.latch[0] = latchValue(bytes[6]);
  chip.latch[1] = latchValue(bytes[7]);
  chip.pendingTable = bytes[8] <= 1 ? bytes[8] : noPending;
  // 0 until the first change was pending; kept so that the state saves the same again.
  chip.pendingLatch = bytes[9] == 0 ? 0 : latchValue(bytes[9]);
  applyAll();
}

}  // namespace

const BoardExtension extension{.version = BOARD_EXTENSION_VERSION,
                               .ppuAddress = ppuAddress,
                               .fetchReports = fetchDataAccesses};

extern const MapperDefinition mmc2Board{9,         resetMmc2, nullptr,   nullptr,
                                        fetchHook, saveState, loadState, &extension};
extern const MapperDefinition mmc4Board{10,        resetMmc4, nullptr,   nullptr,
                                        fetchHook, saveState, loadState, &extension};
