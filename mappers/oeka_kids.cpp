// 96 Oeka Kids (Bandai, with its drawing tablet): $8000-$FFFF bits 0-1 a
// 32 KB PRG bank, bit 2 which 16 KB half of its 32 KB of CHR RAM. In that
// half the pattern table at $1000 shows the fourth 4 KB, and the one at
// $0000 the 4 KB that bits 8-9 of the PPU's last name-table fetch address
// choose: each quarter of the screen draws from its own 4 KB.
#include "mappers/board_state.h"
#include "mappers/latch_board.h"

namespace {

struct OekaKids {
  uint8_t latch = 0;
  uint8_t quarter = 0;  // bits 8-9 of the last name-table fetch
} oeka;

void apply() {
  host::mapPrg32k(8, oeka.latch & 3);
  const uintptr_t half = (oeka.latch >> 2) & 1;
  host::mapChrRam4k(0, half * 4 + oeka.quarter);
  host::mapChrRam4k(4, half * 4 + 3);
  host::mirrorFromHeader();
}

void write(uintptr_t page, uintptr_t offset, uintptr_t value) {
  // The ROM under the write takes part in it.
  oeka.latch = static_cast<uint8_t>(value) & host::getCpuPage(page)[offset & 0xFFF];
  apply();
}

void nameFetched(unsigned offset) {
  const uint8_t quarter = static_cast<uint8_t>((offset >> 8) & 3);
  if (quarter == oeka.quarter) return;
  oeka.quarter = quarter;
  apply();
}

// The scanline renderer reports each tile's name-table fetch.
uintptr_t fetchHook(uintptr_t, uintptr_t, intptr_t offset) {
  if (offset >= 0 && offset < 960) nameFetched(static_cast<unsigned>(offset));
  return 0;
}

// The exact model's PPU bus: name-table fetches, not the attribute ones.
void ppuAddress(uint16_t address) {
  if ((address & 0x3000) == 0x2000 && (address & 0x3FF) < 960) nameFetched(address & 0x3FF);
}

void describe(StateIo& io) { io(oeka.latch)(oeka.quarter); }
using State = DescribedState<describe, apply>;

void reset(uintptr_t*, uintptr_t powerOn) {
  if (powerOn) oeka = OekaKids{};
  board::setWriteHandlers(8, 15, write);
  apply();
}

const BoardExtension extension{.version = BOARD_EXTENSION_VERSION, .ppuAddress = ppuAddress};

}  // namespace

extern const MapperDefinition oekaKidsBoard{.number = 96,
                                            .reset = reset,
                                            .fetchHook = fetchHook,
                                            .saveState = State::save128,
                                            .loadState = State::load128,
                                            .extension = &extension,
                                            .chrRamBytes = 32768};
